// The test level with the heist HUD, as a level scene sets it up: the texts, the tactical pause, the
// save, the police call, the HUD and its definitions ("veskerHUD" with the money counter, the
// pause indicator and button and the help screen; "ready", "loading", "areyousure",
// "quendrelOverlayLogo"), a getaway car and a crew member of the team "goons" to put in it.
// A scene of its own, so the level's other tests run without the ready prompt holding it.
#pragma once

#include "TestLevelScene.h"
#include "engine/Game.h"
#include "engine/services/GameState.h"
#include "heist/ui/VeskerHUDSystem.h"

namespace app_testing {

class TestLevelHudScene : public TestLevelScene, public vesker::systems::LevelInfo {
    QUENDREL_CLASS(TestLevelHudScene)
public:
    Systems getSystems() override;
    ComponentClasses getComponents() override;
    void loadAssets() override;
    // The level's own, plus a getaway car and a crew member of the team "goons" beside it,
    // so the heist neither fails nor ends until a test says so.
    void createEntities() override;
    runtime::Value get_levelInfo() const override { return info; }

    ecs::core::Entity* getawayCar = nullptr;
    ecs::core::Entity* crewMate = nullptr;

    // The level's "info.json" as the results read it ("loot", "name"); a test sets it.
    static inline runtime::Value info;
};

// The same level as the hideout: the HUD shows the whole money and never fails the heist.
class TestLevelHideoutScene : public TestLevelHudScene, public vesker::systems::ProgressLevel {
    QUENDREL_CLASS(TestLevelHideoutScene)
public:
    bool isHideout() const override { return true; }
};

// The same level without the HUD, as the map scene has the pause menu alone.
class TestLevelMenuOnlyScene : public TestLevelHudScene {
    QUENDREL_CLASS(TestLevelMenuOnlyScene)
public:
    Systems getSystems() override;
};

// The same level as the car tutorial (its pass recorded in the save) and as the final heist.
class TestLevelTutorialCarScene : public TestLevelHudScene, public vesker::systems::ProgressLevel {
    QUENDREL_CLASS(TestLevelTutorialCarScene)
public:
    bool isTutorialCarHeist() const override { return true; }
};
class TestLevelFinalHeistScene : public TestLevelHudScene, public vesker::systems::ProgressLevel {
    QUENDREL_CLASS(TestLevelFinalHeistScene)
public:
    bool isFinalHeist() const override { return true; }
};

// The shell with the game state the HUD and the pause menu ask of the main class: demo mode
// and its playlist, and the unlock, demo and seasonal calls noted in order.
class StateGame : public tarnwick::engine::Game, public tarnwick::engine::GameState {
public:
    using Game::Game;
    tarnwick::engine::GameState* get_gameState() override { return this; }
    bool get_isDemo() const override { return demo; }
    const std::vector<std::string>& get_demoLevels() const override { return demoLevels; }
    int get_demoIndex() const override { return demoIndex; }
    void loadNextDemoScene() override { calls.push_back("loadNextDemoScene"); }
    void resetDemo() override { calls.push_back("resetDemo"); }
    void unlockLevel(std::string_view name, const runtime::Value&) override {
        calls.push_back("unlockLevel " + std::string(name));
    }
    void unlockTarget(std::string_view name, const runtime::Value&) override {
        calls.push_back("unlockTarget " + std::string(name));
    }
    void unlockItem(std::string_view name, const runtime::Value&) override {
        calls.push_back("unlockItem " + std::string(name));
    }
    void toggleHalloween() override {
        halloween = !halloween;
        calls.push_back("toggleHalloween");
    }
    runtime::Value getSetting(std::string_view key) const override {
        return key == "halloween" ? runtime::Value(halloween) : Game::getSetting(key);
    }

    bool demo = false;
    std::vector<std::string> demoLevels;
    int demoIndex = 0;
    bool halloween = false;
    std::vector<std::string> calls;
};

}  // namespace app_testing
