// The last heist as a player plays it, over the game's own content and through the real input
// path: a save with "Fort Knox" unlocked by the main class's unlock operations; the hideout's
// crew into the van; the city map, "Fort Knox" selected and started; the ready prompt, and the
// level with its haul worth 1,000,000, its crew and its car; with the fortress's guards taken
// off and its doors unlocked, the haul in the vault picked up and carried into the car, the
// getaway, and "Score" rolling its five lines in, each with its label, read in a 640 x 400
// window; Escape opens the pause menu over it, whose "Back to title" leads to the title with
// Continue lit. Pictures of the map, the level's start, the haul taken, the finished score and
// its pause menu are saved as "final_*" under the build folder.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "PlatformFixture.h"
#include "RenderScene.h"
#include "SceneFixture.h"
#include "ScreenCheck.h"
#include "ecs/core/Engine.h"
#include "engine/PersistedData.h"
#include "engine/ai/AIComponent.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/KeyboardSelectionSystem.h"
#include "engine/control/SelectableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/TeamComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/TheQuendrel.h"
#include "heist/components/CarComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/UnlockComponents.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/navigation/EntranceSystem.h"
#include "heist/progression/EndScoreSystem.h"
#include "heist/scenes/LevelBase.h"
#include "heist/scenes/MapScene.h"
#include "heist/scenes/SplashScene.h"
#include "heist/ui/VeskerEscMenuSystem.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/Json.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"

namespace vesker {
namespace {

using ecs::core::Entity;
using runtime::Value;
namespace te = tarnwick::engine;

constexpr int kWidth = 640, kHeight = 400;

// The main class over the game's own assets (linked into a scratch root, saves in scratch
// storage), a date outside the Halloween days and a seeded random source.
class FinalHeistTest : public app_testing::GameTest {
protected:
    void SetUp() override {
        app_testing::GameTest::SetUp();
        registerTheQuendrelClasses();
        te::PersistedData::setDateSource([] { return app_testing::dateAt(2024, 6, 9, 12, 0, 0); });
        runtime::setRandomSeed(49);
        previousRoot_ = runtime::assets::root();
        app_testing::linkGameAssets(storage.path("assets"));
        startApplication({"-window"}, app_testing::testWindow(kWidth, kHeight));
        ::testing::internal::CaptureStdout();  // the GPU report
        quendrel = runtime::make<TheQuendrel>();
        ::testing::internal::GetCapturedStdout();
        // The frames run unseen but for those the pictures are taken of (savePicture).
        app_testing::showPictures(*app, false);
    }
    void TearDown() override {
        if (quendrel && quendrel->engine) quendrel->_exit();  // takes the scene down while the shell stands
        quendrel = nullptr;
        runtime::assets::setRoot(previousRoot_);
        te::PersistedData::setDateSource({});
        app_testing::GameTest::TearDown();
    }

    std::string sceneName() const { return quendrel->currentScene ? quendrel->currentScene->name : "(none)"; }
    ecs::core::Engine& engine() { return *quendrel->engine; }

    // One frame of 1/60 s; a change of scene is noted.
    void frame() {
        frameAfter(16);
        if (scenes.empty() || scenes.back() != sceneName()) scenes.push_back(sceneName());
    }
    // Runs frames until `done` holds; false (and a failure naming the step and the scene)
    // after `limit` frames.
    bool waitFor(const std::string& step, const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        if (done()) return true;
        ADD_FAILURE() << "step \"" << step << "\" timed out in the scene " << sceneName();
        return false;
    }
    bool waitForScene(const std::string& name, int limit = 120) {
        return waitFor("enter " + name, [&] { return sceneName() == name; }, limit);
    }

    // The pixel where the entity shows: entities on a screen layer through the interface
    // camera, the rest through the world camera.
    bool onScreenLayer(Entity* e) {
        auto* body = e->get<te::physics::RigidBodyComponent>();
        const std::vector<int>& screen = *quendrel->get_screenLayers();
        return body && std::find(screen.begin(), screen.end(), body->layer) != screen.end();
    }
    geom::Vec2 screenPointOf(Entity* e) {
        auto* cameras = engine().getSystem<te::rendering::CameraSystem>();
        geom::Vec2 out;
        return (onScreenLayer(e) ? cameras->screen : cameras->current)
                ->worldToScreen(out, e->get<te::core::TransformComponent>()->get_position());
    }
    // Holds the arrow keys that pan the world camera until the entity is in the middle half of
    // the window.
    void bringIntoView(Entity* e) {
        SDL_Keycode held = 0;
        const auto hold = [&](SDL_Keycode key) {
            if (key == held) return;
            if (held) platform::testing::pushKey(SDL_KEYUP, held, SDL_GetScancodeFromKey(held));
            if (key) platform::testing::pushKey(SDL_KEYDOWN, key, SDL_GetScancodeFromKey(key));
            held = key;
        };
        for (int i = 0; i < 600; ++i) {
            const geom::Vec2 p = screenPointOf(e);
            const SDL_Keycode key = p.x < kWidth / 4        ? SDLK_LEFT
                                    : p.x > kWidth * 3 / 4  ? SDLK_RIGHT
                                    : p.y < kHeight / 4     ? SDLK_UP
                                    : p.y > kHeight * 3 / 4 ? SDLK_DOWN
                                                            : 0;
            hold(key);
            if (!key) break;
            frame();
        }
        hold(0);
        frame();
    }
    // Moves the pointer over the entity, lets the trackers follow, then presses and releases.
    void clickOn(Entity* e, Uint8 button = SDL_BUTTON_LEFT) {
        ASSERT_TRUE(e);
        if (!onScreenLayer(e)) bringIntoView(e);
        const geom::Vec2 p = screenPointOf(e);
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        platform::testing::pushMotion(x, y);
        for (int i = 0; i < 3; ++i) frame();
        platform::testing::pushButton(SDL_MOUSEBUTTONDOWN, button, x, y);
        frame();
        platform::testing::pushButton(SDL_MOUSEBUTTONUP, button, x, y);
        frame();
    }
    void pressKey(SDL_Keycode key) {
        platform::testing::pushKey(SDL_KEYDOWN, key, SDL_GetScancodeFromKey(key));
        frame();
        platform::testing::pushKey(SDL_KEYUP, key, SDL_GetScancodeFromKey(key));
        frame();
    }
    // Selects the crew member on the digit key `n` (1 for the first) alone.
    void selectCrewMember(int n) { pressKey(SDLK_0 + n); }

    std::vector<Entity*> crew() {
        std::vector<Entity*> out;
        for (Entity* e = engine().entities().head; e; e = e->next)
            if (auto* team = e->get<te::game::TeamComponent>(); team && team->name == "goons" && e->get<components::InventoryComponent>() &&
                                                                !e->get<components::CarComponent>())
                out.push_back(e);
        return out;
    }
    Entity* car() {
        for (Entity* e = engine().entities().head; e; e = e->next)
            if (e->get<components::CarComponent>()) return e;
        return nullptr;
    }
    // Every crew member of the level walks to the car and gets in; true once the car holds
    // them all and shows its getaway button.
    bool boardTheCar(const std::string& step, int limit = 1200) {
        Entity* van = car();
        const std::vector<Entity*> members = crew();
        if (!van || members.empty()) {
            ADD_FAILURE() << step << ": " << members.size() << " crew members, car " << (van ? "found" : "missing");
            return false;
        }
        for (std::size_t i = 0; i < members.size(); ++i) {
            selectCrewMember(static_cast<int>(i) + 1);
            clickOn(van, SDL_BUTTON_RIGHT);
        }
        auto& vehicle = *van->get<components::CarComponent>();
        // The button first: until it is up, no frame walks every entity for the crew left outside.
        const bool boarded = waitFor(step, [&] { return vehicle.getawayButton && crew().empty(); }, limit);
        if (!boarded)
            ADD_FAILURE() << "the car at " << describe(van) << (vehicle.powered ? ", powered" : "") << ", "
                          << van->get<components::InventoryComponent>()->items->length() << " aboard"
                          << (vehicle.unloadButton ? ", an unload button" : "") << "; the crew: " << describeCrew();
        return boarded;
    }
    std::string describe(Entity* e) {
        const geom::Vec2 at = e->get<te::core::TransformComponent>()->get_position(), pixel = screenPointOf(e);
        auto* selectable = e->get<te::control::SelectableComponent>();
        std::string out = "(" + std::to_string(at.x) + ", " + std::to_string(at.y) + ") at the pixel (" +
                          std::to_string(pixel.x) + ", " + std::to_string(pixel.y) + ")" +
                          (selectable && selectable->selected ? ", selected" : "");
        if (auto* keys = engine().getSystem<te::control::KeyboardSelectionSystem>())
            out += ", key " + std::to_string(keys->getQuickKeyForEntity(e));
        if (auto* ai = e->get<te::ai::AIComponent>()) {
            out += ", in the state " + ai->currentStateName.value_or("(none)") + ", plan";
            for (const auto& step : ai->currentPlan ? ai->currentPlan->steps : decltype(ai->currentPlan->steps){})
                out += " " + std::string(step->getClass()->shortName());
        }
        return out;
    }
    std::string describeCrew() {
        std::string out;
        for (Entity* member : crew()) out += describe(member) + "; ";
        return out;
    }

    Value savedValue(const std::string& key) {
        const std::optional<std::string> file = storage.read("vesker_" + quendrel->currentSave->dataName + ".dat.json");
        const std::optional<Value> data = file ? runtime::json::parse(*file) : std::nullopt;
        return data ? runtime::getField(*data, key) : Value();
    }
    // The picture of one more frame, drawn.
    void savePicture(const std::string& name) {
        app_testing::showPictures(*app, true);
        frame();
        rendering_testing::savePixels(name, rendering_testing::readPixels(kWidth, kHeight));
        app_testing::showPictures(*app, false);
    }

    runtime::Ref<TheQuendrel> quendrel;
    std::vector<std::string> scenes;

private:
    std::filesystem::path previousRoot_;
};

TEST_F(FinalHeistTest, FortKnoxFromTheHideoutAndTheMapToTheScore) {
    runtime::trace::Capture capture;
    quendrel->startNewSave();
    quendrel->unlockLevel("Fort Knox", quendrel->entityDefinitions->get("fortKnoxPhoto"));
    ASSERT_EQ(runtime::json::stringify(quendrel->getUnlocked("Fort Knox")),
              R"({"entity":"fortKnoxPhoto","isUnlocked":true,"isRevealed":false})");
    const double lootBefore = runtime::toNumber(savedValue("loot"));

    // The hideout: the story crew into the van, whose getaway opens the map.
    quendrel->loadScene("Hideout");
    ASSERT_TRUE(waitForScene("Hideout")) << capture.text();
    ASSERT_TRUE(boardTheCar("the crew into the hideout's van")) << capture.text();
    clickOn(car()->get<components::CarComponent>()->getawayButton.get());
    ASSERT_TRUE(waitForScene("Map")) << capture.text();

    // The map reveals its new polaroids, then "Fort Knox" is selected and started.
    auto& map = dynamic_cast<scenes::MapScene&>(*quendrel->currentScene);
    ASSERT_TRUE(waitFor("the map's reveal", [&] { return map.revealTargets.empty(); }, 900)) << capture.text();
    Entity* knox = nullptr;
    for (const auto& polaroid : map.mapObjects)
        if (polaroid->get<components::UnlockComponent>()->level == "Fort Knox") knox = polaroid.get();
    ASSERT_TRUE(knox) << "a polaroid for Fort Knox";
    clickOn(knox);
    for (int i = 0; i < 30; ++i) frame();  // the camera pans to it
    savePicture("final_map");
    clickOn(knox);
    ASSERT_TRUE(waitForScene("Fort Knox")) << capture.text();

    // The level's start: the ready prompt, then the haul and the crew.
    for (int i = 0; i < 10; ++i) frame();
    savePicture("final_level_start");
    auto* hud = engine().getSystem<ui::VeskerHUDSystem>();
    ASSERT_TRUE(hud && hud->ready) << "the ready prompt";
    pressKey(SDLK_RETURN);
    ASSERT_FALSE(hud->ready && hud->ready->alive) << "the prompt is answered";
    Entity* haul = engine().getEntityByName("knoxHaul");
    ASSERT_TRUE(haul) << capture.text();
    // The fortress's guards and locks are the levels' checks' matter: here they are taken off
    // and the doors to the vault unlocked, and the crew walks in as if it had got past them.
    {
        std::vector<Entity*> people;
        std::vector<navigation::EntranceComponent*> doors;
        for (Entity* e = engine().entities().head; e; e = e->next) {
            auto* team = e->get<te::game::TeamComponent>();
            if (team && (team->name == "cops" || team->name == "civilians") && e->has<te::steering::SteeringComponent>())
                people.push_back(e);
            if (auto* door = e->get<navigation::EntranceComponent>(); door && door->locked) doors.push_back(door);
        }
        for (auto* door : doors) engine().getSystem<navigation::EntranceSystem>()->unlockEntrance(*door, nullptr);
        for (Entity* e : people) engine().removeEntity(e);
        frame();
    }
    EXPECT_EQ(haul->get<components::ItemComponent>()->amount, 1000000);
    ASSERT_FALSE(crew().empty()) << "the crew from the hideout's van spawns";
    ASSERT_TRUE(car()) << "the getaway car";

    // The first crew member, chosen by its digit key, alone.
    selectCrewMember(1);
    const auto selected = [](Entity* e) { return e->get<te::control::SelectableComponent>()->selected; };
    const std::vector<Entity*> members = crew();
    ASSERT_EQ(members.size(), 2u) << describeCrew();
    EXPECT_TRUE(selected(members[0]) && !selected(members[1])) << describeCrew();

    // The haul: a right-click on it orders the selected crew member to pick it up.
    const runtime::Ref<Entity> held(haul);  // looked at after it leaves the engine
    clickOn(haul, SDL_BUTTON_RIGHT);
    ASSERT_TRUE(waitFor("the haul picked up", [&] { return !held->alive; }, 60 * 90)) << describeCrew() << capture.text();
    EXPECT_TRUE(members[0]->get<components::InventoryComponent>()->hasItemWithName("knoxHaul")) << describeCrew();
    savePicture("final_loot_taken");

    // Everyone aboard with the haul, then the getaway: no results, "Score" at once.
    // The walk back from the vault to the street is long.
    ASSERT_TRUE(boardTheCar("the crew and the haul into the car", 60 * 90)) << capture.text();
    EXPECT_EQ(hud->currentLoot, 1000000);
    clickOn(car()->get<components::CarComponent>()->getawayButton.get());
    ASSERT_TRUE(waitForScene("Score")) << capture.text();

    // The five lines roll in, one after the other, each counted up to its value.
    auto* roll = engine().getSystem<systems::EndScoreSystem>();
    ASSERT_TRUE(roll);
    // The score scene holds still behind its ready prompt, like every level; a key answers it.
    for (int i = 0; i < 10; ++i) frame();
    savePicture("final_score_ready");
    auto* scoreHud = engine().getSystem<ui::VeskerHUDSystem>();
    ASSERT_TRUE(scoreHud && scoreHud->ready && scoreHud->ready->alive) << "the score's ready prompt";
    pressKey(SDLK_RETURN);
    ASSERT_FALSE(scoreHud->ready && scoreHud->ready->alive) << "the score's prompt is answered";
    ASSERT_TRUE(waitFor("the score's five lines", [&] { return roll->currentState > systems::EndScoreSystem::GreensState; },
                        1500))
        << "state " << roll->currentState;
    savePicture("final_score");
    // At this window's size the first view puts the crew in the middle of the screen: the
    // lines stand clear of them, and the screen follows the player's-eye rules.
    {
        auto* cameras = engine().getSystem<te::rendering::CameraSystem>();
        auto* level = dynamic_cast<scenes::LevelBase*>(quendrel->currentScene.get());
        ASSERT_TRUE(cameras && cameras->screen && level && level->worldCameraComponent);
        app_testing::ScreenCheck check(engine(), *cameras->screen, *quendrel->get_screenLayers(), kWidth, kHeight,
                                       [](geom::Vec2) {});
        std::vector<app_testing::ScreenFinding> findings = check.checkDrawn();
        const std::vector<Entity*> lines{roll->heistScore.get(), roll->knoxScore.get(), roll->playTime.get(),
                                         roll->discovery.get(), roll->greens.get()};
        for (auto& f : check.checkClearOf(lines, crew(), *level->worldCameraComponent)) findings.push_back(std::move(f));
        for (const auto& f : findings)
            ADD_FAILURE() << "the score: " << f.entity << " breaks the rule \"" << app_testing::ruleName(f.rule)
                          << "\": " << f.detail;
    }
    const auto lineText = [](const runtime::Ref<Entity>& line) {
        auto* text = line ? line->get<te::rendering::PixelTextComponent>() : nullptr;
        return line && line->alive && text ? text->get_text() : std::string("(hidden)");
    };
    EXPECT_EQ(lineText(roll->heistScore), "$" + runtime::numberToString(runtime::toNumber(savedValue("accumulatedLoot"))));
    EXPECT_EQ(lineText(roll->knoxScore), "$1M");
    EXPECT_EQ(lineText(roll->playTime), systems::EndScoreSystem::timeText(runtime::toNumber(savedValue("playTime"))));
    EXPECT_TRUE(lineText(roll->discovery).ends_with("%")) << lineText(roll->discovery);
    EXPECT_EQ(lineText(roll->greens), "Both survived!");
    // Each line with its label, both drawn large enough to read in this small window.
    {
        auto* cameras = engine().getSystem<te::rendering::CameraSystem>();
        app_testing::ScreenCheck check(engine(), *cameras->screen, *quendrel->get_screenLayers(), kWidth, kHeight,
                                       [](geom::Vec2) {});
        const auto drawn = check.drawnTexts();
        const std::pair<const runtime::Ref<Entity>*, const char*> labelled[] = {
            {&roll->heistScore, "Money taken"}, {&roll->knoxScore, "Fort Knox haul"}, {&roll->playTime, "Time played"},
            {&roll->discovery, "Discovered"}, {&roll->greens, "Survivors"}};
        for (const auto& [line, label] : labelled) {
            SCOPED_TRACE(label);
            ASSERT_TRUE(*line);
            Entity* caption = nullptr;  // the line's child text (its other children are its characters)
            for (const auto& child : (*line)->children())
                if (!caption && child->get<te::rendering::PixelTextComponent>()) caption = child.get();
            ASSERT_TRUE(caption) << "a label beside the line";
            EXPECT_EQ(caption->get<te::rendering::PixelTextComponent>()->get_text(), label);
            for (Entity* part : {line->get(), caption}) {
                const auto it = std::find_if(drawn.begin(), drawn.end(), [&](const auto& d) { return d.entity == part; });
                ASSERT_NE(it, drawn.end()) << "drawn";
                for (const auto& glyph : it->glyphs) EXPECT_GE(glyph.height(), 12) << "a glyph of " << label << " is too small";
            }
        }
    }

    // The final heist's getaway writes the survivors at once and passes no results, so the
    // save's money does not grow.
    EXPECT_EQ(scenes, (std::vector<std::string>{"Hideout", "Map", "Fort Knox", "Score"}));
    EXPECT_EQ(runtime::toString(savedValue("greens")), "Both survived!");
    EXPECT_EQ(runtime::toNumber(savedValue("loot")), lootBefore);
    EXPECT_TRUE(savedValue("accumulatedLoot").isNull());
    std::string errors;
    for (const auto& line : capture.lines())
        if (line.message.find("ERROR") != std::string::npos) errors += line.message + "\n";
    EXPECT_EQ(errors, "");

    // The way out: Escape opens the pause menu over the score, whose "Back to title" lands on
    // the title with Continue lit.
    pressKey(SDLK_ESCAPE);
    auto* menu = engine().getSystem<ui::VeskerEscMenuSystem>();
    ASSERT_TRUE(menu && menu->escMenu && menu->escMenu->alive) << "Escape opens the pause menu over the score";
    for (int i = 0; i < 20; ++i) frame();
    savePicture("final_score_pause_menu");
    Entity* toTitle = nullptr;
    for (Entity* e : menu->escMenu->getChildEntitiesByTag(std::string("escMenuToTitle"))) toTitle = e;
    ASSERT_TRUE(toTitle);
    clickOn(toTitle);
    ASSERT_TRUE(waitForScene("Splash")) << capture.text();
    const auto continueEntry = [&]() -> Entity* {
        auto* title = dynamic_cast<scenes::SplashScene*>(quendrel->currentScene.get());
        return title && title->continueGame && title->continueGame->alive ? title->continueGame.get() : nullptr;
    };
    ASSERT_TRUE(waitFor("the title's menu", [&] { return continueEntry() != nullptr; }, 420));
    Entity* cont = continueEntry();
    auto* clickable = cont->get<te::control::ClickableComponent>();
    EXPECT_TRUE(clickable && !clickable->callback.isNull()) << "Continue answers a click";
    EXPECT_EQ(cont->get<te::rendering::PixelTextComponent>()->get_alpha(), 1.0) << "Continue is lit";
}

}  // namespace
}  // namespace vesker
