// The test level with the heist HUD on the live shell (keys and clicks through the real event
// pump, the manual clock), an analytics folder of its own, and the helpers the HUD's tests
// share: spawning from the HUD's definitions, loot, boarding a car, the reported labels.
#pragma once

#include <SDL.h>
#include <fstream>
#include <sstream>
#include "RenderScene.h"
#include "TestLevelFixture.h"
#include "TestLevelHud.h"
#include "ecs/core/Engine.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/SelectableComponent.h"
#include "engine/game/CinematicSystem.h"
#include "engine/game/PauseSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/mechanics/AlarmSystem.h"
#include "heist/progression/SaveSystem.h"
#include "heist/rules/DamageComponents.h"
#include "heist/ui/Analytics.h"
#include "heist/ui/VeskerEscMenuSystem.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/SafeCall.h"
#include "runtime/Trace.h"

namespace app_testing {


using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using vesker::ui::Analytics;
using vesker::ui::VeskerHUDSystem;
namespace te = tarnwick::engine;
namespace hc = vesker::components;

inline constexpr const char* kAction = "app_testing.TestLevelHudScene";

class TestLevelHudTest : public TestLevelTest {
protected:
    void SetUp() override {
        makeGame = [](te::Game::Options options) {
            return Ref<te::Game>(runtime::make<StateGame>(std::move(options)));
        };
        TestLevelTest::SetUp();
        game->registerScene("TestLevelHud", TestLevelHudScene::staticClass());
        analyticsFolder = storage.path("analytics");
        std::filesystem::create_directories(analyticsFolder);
        Analytics::reset();
        Analytics::configure({true, analyticsFolder.string(), 1 << 20, "visitor"});
    }
    void TearDown() override {
        TestLevelTest::TearDown();
        Analytics::reset();
    }
    void startLevel() {
        game->start("TestLevelHud");
        ASSERT_EQ(game->currentScene->name, "TestLevelHud") << capture.text();
        ASSERT_TRUE(hud()) << capture.text();
        adoptLevelCrew();
    }
    TestLevelHudScene& hudLevel() { return static_cast<TestLevelHudScene&>(*game->currentScene); }
    // The car and the crew member the level starts with.
    void adoptLevelCrew() {
        car = hudLevel().getawayCar;
        crew = hudLevel().crewMate;
    }
    StateGame& state() const { return static_cast<StateGame&>(*game); }
    VeskerHUDSystem* hud() const { return game->engine->getSystem<VeskerHUDSystem>(); }
    te::game::PauseSystem* pause() const { return game->engine->getSystem<te::game::PauseSystem>(); }
    vesker::systems::AlarmSystem* alarm() const {
        return game->engine->getSystem<vesker::systems::AlarmSystem>();
    }
    void tap(SDL_Keycode code) {
        pushKey(code, true);
        frames(1);
        pushKey(code, false);
        frames(1);
    }
    // Past the first frame and the prompt, the level running with a getaway car and a crew
    // member of the HUD's data.
    void startRunning() {
        startLevel();
        frames(1);
        tap(SDLK_a);
        frames(1);
    }
    // The same on the screen camera of a level (the design size), set before the prompt is
    // accepted, as the pictures need it.
    void startRunningOnTheDesignScreen() {
        startLevel();
        useDesignSize();
        hud()->stageResize(0, 0);
        frames(1);
        tap(SDLK_a);
        frames(1);
    }
    // The event labels reported so far, in order.
    std::vector<std::string> labels() const {
        Analytics::flush();
        std::vector<std::string> out;
        std::ifstream in(analyticsFolder / Analytics::kFileName);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> fields;
            std::stringstream s(line);
            for (std::string f; std::getline(s, f, '\t');) fields.push_back(f);
            if (fields.size() == 5 && fields[0] == "event" && fields[1] == "play" && fields[2] == kAction)
                out.push_back(fields[3]);
        }
        return out;
    }
    static int count(const std::vector<std::string>& labels, const std::string& label) {
        return static_cast<int>(std::count(labels.begin(), labels.end(), label));
    }
    Entity* spawn(const char* definition) {
        Ref<Entity> e = Entity::create(game->entityDefinitions->get(definition));
        game->engine->addEntity(e.get());
        return e.get();
    }
    Ref<Entity> cash(int amount) {
        Ref<Entity> bag = Entity::create(game->entityDefinitions->get("cashBag"));
        bag->get<hc::ItemComponent>()->amount = amount;
        return bag;
    }
    static hc::InventoryComponent* inventory(Entity* e) { return e->get<hc::InventoryComponent>(); }
    // Puts a crew member (or any entity) into the car, as boarding does.
    static void board(Entity* car, Entity* who) { inventory(car)->items->push(Value(Ref<Entity>(who))); }
    std::string counter() const { return hud()->lootCounterText->get_text(); }
    static void click(Entity* e) {
        const Value args[1] = {Value(Ref<Entity>(e))};
        const Value callback = e->get<te::control::ClickableComponent>()->callback;  // as the pointer does
        runtime::callSafely(callback, args, "test click");
    }
    te::rendering::CameraComponent& screen() const {
        return *game->engine->getSystem<te::rendering::CameraSystem>()->screen;
    }
    // A level's screen camera: screen projection (origin at the top left, y down) and the
    // design size, fitted to the window.
    void useDesignSize() {
        screen().screenProjection = true;
        screen().set_virtualWidth(1280);
        screen().set_virtualHeight(800);
        screen().resize(game->w, game->h);
    }

    // The top and bottom of a text's shown characters on the screen camera, each character
    // checked to stand inside the 1280 x 800 design screen.
    static std::pair<double, double> extentOnTheDesignScreen(te::rendering::PixelTextComponent& t) {
        double top = 1e9, bottom = -1e9;
        for (const auto& c : t.characterEntities) {
            auto* sprite = c->get<te::rendering::SpriteComponent>();
            if (!sprite || !sprite->get_visible() || !sprite->tilesheet) continue;
            const geom::Vec2 p = c->get<te::core::TransformComponent>()->get_position();
            const double half = sprite->getFrameSize()->height * sprite->scale * sprite->tilesheet->textureScale * 0.5;
            EXPECT_TRUE(p.x > 0 && p.x < 1280 && p.y - half >= 0 && p.y + half <= 800) << t.get_text();
            top = std::min(top, p.y - half);
            bottom = std::max(bottom, p.y + half);
        }
        return {top, bottom};
    }
    // The texts, top to bottom, stand on the design screen and none overlaps the next.
    static void expectApartTopToBottom(const std::vector<te::rendering::PixelTextComponent*>& texts) {
        double above = -1e9;
        for (te::rendering::PixelTextComponent* t : texts) {
            ASSERT_TRUE(t);
            const auto [top, bottom] = extentOnTheDesignScreen(*t);
            EXPECT_GT(top, above) << t->get_text() << " overlaps the text above it";
            above = bottom;
        }
    }

    runtime::trace::Capture capture;
    std::filesystem::path analyticsFolder;
    Entity* car = nullptr;
    Entity* crew = nullptr;
};

}  // namespace app_testing
