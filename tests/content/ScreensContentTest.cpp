// The screens of a heist over the game's own content, driven by the real pointer and keys:
// the pause menu's entries and the ready prompt answer across the whole of their drawn
// labels; a screen that holds the game (the results, the getaway question) dims the whole
// screen, takes the clicks that miss its own buttons and keeps Escape from opening the pause
// menu over it; the objective panel leaves at once behind the ready prompt, comes back with
// the pause menu inside the screen with its headers; the help opened from the pause menu takes
// the clicks beside it; the city map's objective note is drawn over the polaroids with its
// lines on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ContentGame.h"
#include "RenderScene.h"
#include "engine/control/ClickableComponent.h"
#include "engine/game/PauseSystem.h"
#include "engine/rendering/layers/LayerSettings.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/components/UnlockComponents.h"
#include "heist/progression/ObjectiveSystem.h"
#include "heist/scenes/MapScene.h"
#include "heist/ui/VeskerEscMenuSystem.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "platform/PlatformFixture.h"
#include "runtime/Trace.h"

namespace content_testing::screens {
namespace {

using ecs::core::Entity;
using geom::Vec2;
namespace te = tarnwick::engine;

// A rectangle on the 1280 x 800 design screen.
struct Box {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    bool empty() const { return left > right; }
    bool inside(const Box& outer) const {
        return left >= outer.left && right <= outer.right && top >= outer.top && bottom <= outer.bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.left << ", " << b.top << " .. " << b.right << ", " << b.bottom << "]";
}

class ScreensContent : public ContentGame {
protected:
    ScreensContent() { windowWidth = 640, windowHeight = 400; }

    void frames(int n) {
        for (int i = 0; i < n; ++i) frameAfter(16);
    }
    void tap(SDL_Keycode code) {
        platform::testing::pushKey(SDL_KEYDOWN, code, SDL_SCANCODE_UNKNOWN);
        frames(1);
        platform::testing::pushKey(SDL_KEYUP, code, SDL_SCANCODE_UNKNOWN);
        frames(1);
    }
    te::rendering::CameraComponent& screen() { return *quendrel->engine->getSystem<te::rendering::CameraSystem>()->screen; }
    vesker::ui::VeskerHUDSystem* hud() { return quendrel->engine->getSystem<vesker::ui::VeskerHUDSystem>(); }
    vesker::ui::VeskerEscMenuSystem* menu() { return quendrel->engine->getSystem<vesker::ui::VeskerEscMenuSystem>(); }

    // Enters the level and waits for its ready prompt.
    bool enterLevel(const std::string& name) {
        if (!enterWithCrew(name)) return false;
        for (int i = 0; i < 120 && !(hud() && hud()->ready); ++i) frames(1);
        return hud() && hud()->ready;
    }

    // Moves the pointer to the design-screen point and clicks there with the left button.
    void clickAtDesign(const Vec2& design) {
        Vec2 pixel;
        screen().worldToScreen(pixel, design);
        const int x = static_cast<int>(pixel.x), y = static_cast<int>(pixel.y);
        platform::testing::pushMotion(x, y);
        frames(3);
        platform::testing::pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
        platform::testing::pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y);
        frames(2);
    }

    // Where a sprite is drawn on the screen layer: its frame about its position, scaled.
    static Box drawn(Entity& e) {
        Box b;
        auto* sprite = e.get<te::rendering::SpriteComponent>();
        auto* t = e.get<te::core::TransformComponent>();
        const auto frame = sprite ? sprite->getFrameSize() : std::nullopt;
        if (!frame || !t || !sprite->tilesheet) return b;
        const Vec2 p = t->get_position(), s = t->get_scale();
        const double k = sprite->scale * sprite->tilesheet->textureScale;
        const double hw = frame->width * k * std::abs(s.x) / 2, hh = frame->height * k * std::abs(s.y) / 2;
        return {p.x - hw, p.y - hh, p.x + hw, p.y + hh};
    }
    // Where a text's visible characters are drawn.
    static Box drawnText(te::rendering::PixelTextComponent& text) {
        Box all;
        for (const auto& c : text.characterEntities) {
            auto* sprite = c->get<te::rendering::SpriteComponent>();
            if (!sprite || !sprite->get_visible() || !sprite->get_enabled()) continue;
            const Box b = drawn(*c);
            if (b.empty()) continue;
            all = {std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
                   std::max(all.bottom, b.bottom)};
        }
        return all;
    }
    static Box drawnText(Entity& e) {
        auto* text = e.get<te::rendering::PixelTextComponent>();
        return text ? drawnText(*text) : Box();
    }

    // The layer a text's characters are drawn on (-1 before they are laid out).
    static int textLayer(te::rendering::PixelTextComponent& text) {
        for (const auto& c : text.characterEntities)
            if (auto* sprite = c->get<te::rendering::SpriteComponent>()) return sprite->layer;
        return -1;
    }
    // Replaces the entity's click callback with one that counts its calls into `hits`.
    static void recordClicks(Entity& e, std::string name, std::vector<std::string>& hits) {
        e.get<te::control::ClickableComponent>()->callback =
            runtime::Value(runtime::newFunction([&hits, name](runtime::Args) {
                hits.push_back(name);
                return runtime::Value();
            }));
    }

    static constexpr Box kScreen{0, 0, 1280, 800};
};

// Each entry answers at the left, the middle and the right of its drawn label; the pause menu
// of a heist and of the hideout, and the ready prompt before it.
class ScreensContentIn : public ScreensContent, public ::testing::WithParamInterface<std::string> {};

TEST_P(ScreensContentIn, MenuEntriesAndTheReadyPromptAnswerAcrossTheirLabels) {
    {
        const std::string scene = GetParam();
        runtime::trace::Capture capture;
        ASSERT_TRUE(enterLevel(scene)) << capture.text();
        frames(2);
        const runtime::Ref<Entity> ready = hud()->ready;
        const Box prompt = drawnText(*ready);
        ASSERT_FALSE(prompt.empty());
        clickAtDesign({prompt.left + 0.05 * (prompt.right - prompt.left), (prompt.top + prompt.bottom) / 2});
        EXPECT_FALSE(hud()->ready) << "a click on the prompt's first word starts the level";
        if (hud()->ready) hud()->readyClicked(nullptr);
        frames(2);

        tap(SDLK_ESCAPE);
        frames(2);
        ASSERT_TRUE(menu()->escMenu) << "Escape opens the pause menu";
        std::vector<std::string> hits;
        std::vector<std::pair<std::string, Box>> labels;
        for (const char* tag : {"escMenuContinue", "escMenuHelp", "escMenuReset", "escMenuFullscreen", "escMenuMusic",
                                "escMenuToTitle", "escMenuQuit"}) {
            const auto found = menu()->escMenu->getChildEntitiesByTag(tag);
            if (found.empty() || !found.front()->alive) continue;
            recordClicks(*found.front(), tag, hits);
            labels.emplace_back(tag, drawnText(*found.front()));
        }
        ASSERT_EQ(labels.size(), 7u);
        for (const auto& [tag, box] : labels) {
            ASSERT_FALSE(box.empty()) << tag;
            EXPECT_TRUE(box.inside(kScreen)) << tag << " drawn at " << box;
            for (double along : {0.05, 0.5, 0.95}) {
                hits.clear();
                clickAtDesign({box.left + along * (box.right - box.left), (box.top + box.bottom) / 2});
                EXPECT_EQ(hits, std::vector<std::string>{tag})
                    << "a click " << along << " of the way along \"" << tag << "\", drawn at " << box;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AHeistAndTheHideout, ScreensContentIn, ::testing::Values("Kiosk Snag", "Hideout"),
                         [](const auto& info) { return info.param == "Hideout" ? "Hideout" : "KioskSnag"; });

// The getaway question and the results: the backdrop covers the screen, a click that misses
// their buttons reaches nothing under them (the pause button here) and Escape opens no pause
// menu over them.
TEST_F(ScreensContent, AScreenThatHoldsTheGameCoversTheScreenAndOwnsTheClicksAndKeys) {
    runtime::trace::Capture capture;
    ASSERT_TRUE(enterLevel("Kiosk Snag")) << capture.text();
    hud()->readyClicked(nullptr);
    frames(3);
    auto* pause = quendrel->engine->getSystem<te::game::PauseSystem>();
    ASSERT_TRUE(pause && hud()->pauseButton);
    const Vec2 pauseButton = hud()->pauseButton->get<te::core::TransformComponent>()->get_position();

    // The crew still in the level: the getaway asks first.
    ASSERT_FALSE(quendrel->engine->getEntitiesByTag("goon").empty());
    hud()->getawayClicked(nullptr, false);
    frames(2);
    struct Step {
        const char* screen;
        std::function<Entity*()> backdrop;
    };
    const std::vector<Step> steps = {
        {"the getaway question",
         [&]() -> Entity* {
             auto& q = hud()->areyousure;
             if (!q || !q->alive) return nullptr;
             for (const auto& child : q->children())
                 if (child->get<te::rendering::SpriteComponent>()) return child.get();
             return nullptr;
         }},
        {"the results", [&]() -> Entity* { return hud()->resultsBg.get(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.screen);
        if (std::string(step.screen) == "the results") {
            // "Stay" answers where it is drawn and lets the level run on; then the whole crew
            // boards and drives off.
            const auto stay = hud()->areyousure->getChildEntitiesByTag("no");
            ASSERT_FALSE(stay.empty());
            const Box label = drawnText(*stay.front());
            clickAtDesign({(label.left + label.right) / 2, (label.top + label.bottom) / 2});
            frames(2);
            EXPECT_FALSE(hud()->areyousure->alive) << "\"Stay\" closes the question";
            EXPECT_FALSE(pause->isPaused);
            ASSERT_TRUE(boardCrew()) << "the whole crew aboard";
            hud()->getawayClicked(nullptr, true);
            frames(3);
        }
        Entity* backdrop = step.backdrop();
        ASSERT_TRUE(backdrop) << "a backdrop is up";
        const Box dimmed = drawn(*backdrop);
        EXPECT_TRUE(kScreen.inside(dimmed)) << "the backdrop is drawn at " << dimmed;

        const bool pausedBefore = pause->isPaused;
        const bool wasOpen = menu()->escMenu != nullptr;
        tap(SDLK_ESCAPE);
        frames(2);
        EXPECT_EQ(menu()->escMenu != nullptr, wasOpen) << "Escape opens no pause menu over it";
        if (hud()->pauseButton) {
            clickAtDesign(pauseButton);
            frames(2);
            EXPECT_EQ(pause->isPaused, pausedBefore) << "a click on the pause button under it does nothing";
        }
    }
    rendering_testing::savePixels("kiosk_results", rendering_testing::readPixels(windowWidth, windowHeight));
}

// The help picture opened from the pause menu holds the frozen heist: a click beside it (on the
// pause button, on a crew member) reaches neither; back through Escape and "Continue", the
// heist runs and the pause button answers again.
TEST_F(ScreensContent, TheHelpFromThePauseMenuTakesTheClicksBesideIt) {
    runtime::trace::Capture capture;
    ASSERT_TRUE(enterLevel("Kiosk Snag")) << capture.text();
    hud()->readyClicked(nullptr);
    frames(3);
    ASSERT_TRUE(hud()->pauseButton);
    std::vector<std::string> hits;
    recordClicks(*hud()->pauseButton, "pauseButton", hits);
    const Vec2 pauseButton = hud()->pauseButton->get<te::core::TransformComponent>()->get_position();
    // Clicks the middle of the pause menu entry's drawn label; false without the entry.
    const auto clickEntry = [&](const char* tag) {
        const auto found = menu()->escMenu ? menu()->escMenu->getChildEntitiesByTag(tag) : std::vector<Entity*>{};
        if (found.empty()) return false;
        const Box label = drawnText(*found.front());
        clickAtDesign({(label.left + label.right) / 2, (label.top + label.bottom) / 2});
        frames(2);
        return true;
    };
    tap(SDLK_ESCAPE);
    frames(2);
    ASSERT_TRUE(clickEntry("escMenuHelp")) << "the pause menu with its help";
    ASSERT_TRUE(hud()->helpShowing) << "Help shows the picture";
    clickAtDesign(pauseButton);
    clickAtDesign({60, 60});
    EXPECT_TRUE(hits.empty()) << "the pause button under the help picture took a click";
    EXPECT_TRUE(hud()->helpShowing) << "the picture stays until Escape";
    tap(SDLK_ESCAPE);
    frames(2);
    ASSERT_TRUE(menu()->escMenu) << "Escape goes back to the pause menu";
    EXPECT_FALSE(hud()->helpShowing);
    ASSERT_TRUE(clickEntry("escMenuContinue"));
    EXPECT_FALSE(menu()->escMenu) << "\"Continue\" closes the menu";
    clickAtDesign(pauseButton);
    EXPECT_EQ(hits, std::vector<std::string>{"pauseButton"}) << "the pause button answers once the help is gone";
}

// Behind the ready prompt the level stands nearly still; the panel's first slide runs on real
// time all the same, so within half a second the panel has left the screen, and the pause
// menu brings it back inside the screen, headers included.
TEST_F(ScreensContent, TheObjectivePanelLeavesAtOnceAndComesBackWithThePauseMenu) {
    runtime::trace::Capture capture;
    ASSERT_TRUE(enterLevel("Kiosk Snag")) << capture.text();
    auto* objectives = quendrel->engine->getSystem<vesker::systems::ObjectiveSystem>();
    ASSERT_TRUE(objectives);
    frames(40);
    auto parts = [&] {
        std::vector<std::pair<std::string, Entity*>> all;
        for (const auto& v : objectives->objectiveEnts->items) all.emplace_back("an objective line", v.as<Entity>());
        all.emplace_back("the objectives header", objectives->objectiveHeader.get());
        all.emplace_back("the level name", objectives->levelHeader.get());
        return all;
    };
    for (const auto& [what, e] : parts()) {
        ASSERT_TRUE(e) << what;
        const Box b = drawnText(*e);
        EXPECT_TRUE(b.empty() || b.left >= 1280) << what << " is still on the screen at " << b;
    }
    hud()->readyClicked(nullptr);
    frames(2);
    tap(SDLK_ESCAPE);
    frames(40);
    for (const auto& [what, e] : parts()) {
        const Box b = drawnText(*e);
        EXPECT_FALSE(b.empty()) << what << " shows no text";
        EXPECT_TRUE(b.inside(kScreen)) << what << " is drawn at " << b;
    }
}

// The city map: a selected polaroid grows and its objective note reaches over the neighbouring
// polaroid; the note is drawn after every polaroid and its name, and its lines stand on it.
TEST_F(ScreensContent, TheMapsObjectiveNoteLiesOverThePolaroidsWithItsLinesOnIt) {
    runtime::trace::Capture capture;
    quendrel->startNewSave();  // a new game: its first levels are on the map
    ASSERT_TRUE(enter("Map")) << capture.text();
    auto* map = dynamic_cast<vesker::scenes::MapScene*>(quendrel->currentScene.get());
    ASSERT_TRUE(map);
    for (int i = 0; i < 300 && !map->revealTargets.empty(); ++i) frames(1);
    Entity* polaroid = nullptr;
    for (const auto& shown : map->mapObjects)
        if (auto* unlock = shown->get<vesker::components::UnlockComponent>(); unlock && unlock->level == "Kiosk Snag")
            polaroid = shown.get();
    ASSERT_TRUE(polaroid) << "Kiosk Snag's polaroid";
    map->selectMap(polaroid);
    frames(30);

    const auto order = te::rendering::LayerSettings::createGameTables(nullptr).worldLayers;
    auto drawnAt = [&](int layer) { return std::find(order.begin(), order.end(), layer) - order.begin(); };
    const auto notes = polaroid->getChildEntitiesByTag("objectiveBG");
    ASSERT_FALSE(notes.empty());
    auto* note = notes.front()->get<te::rendering::SpriteComponent>();
    ASSERT_TRUE(note && note->get_enabled()) << "the selection shows the note";
    const Box card = drawn(*notes.front());
    for (const auto& other : map->mapObjects) {
        auto* photo = other->get<te::rendering::SpriteComponent>();
        EXPECT_GT(drawnAt(note->layer), drawnAt(photo->layer)) << "the note is drawn after the polaroids";
        for (Entity* name : other->getChildEntitiesByTag("levelName"))
            EXPECT_GT(drawnAt(note->layer), drawnAt(textLayer(*name->get<te::rendering::PixelTextComponent>())))
                << "and after their names";
    }
    const auto holders = polaroid->getChildEntitiesByTag("mapObjectives");
    ASSERT_FALSE(holders.empty());
    const auto lines = holders.front()->getChildEntitiesByTag("objective");
    ASSERT_FALSE(lines.empty());
    for (Entity* line : lines) {
        auto* text = line->get<te::rendering::PixelTextComponent>();
        const Box box = drawnText(*text);
        EXPECT_FALSE(box.empty()) << text->get_text() << " shows";
        EXPECT_TRUE(box.inside(card)) << text->get_text() << " drawn at " << box << ", the note at " << card;
        EXPECT_GE(drawnAt(textLayer(*text)), drawnAt(note->layer)) << text->get_text() << " is drawn on the note";
    }
}

}  // namespace
}  // namespace content_testing::screens
