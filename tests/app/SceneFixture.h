// Scenes on the live shell: a scene whose hooks note themselves in a log and run what the
// test gives them, a system that notes its life, and a fixture with the game's layer tables
// and a scratch asset folder (the game's assets linked in) for broken content.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/rendering/layers/LayerSettings.h"
#include "runtime/Assets.h"

namespace app_testing {

// Notes its init and its removal (with the engine's entity count at that moment).
class NotingSystem : public ecs::core::System {
    QUENDREL_CLASS(NotingSystem)
public:
    static std::vector<std::string>* log;
    NotingSystem(std::string label, int priority) : label(std::move(label)), ownPriority(priority) {}
    int getSystemPriority() override { return ownPriority; }
    void init() override {
        ++inits;
        note("init");
    }
    void removeFromEngine(ecs::core::Engine& e) override {
        note("removed with " + std::to_string(e.entityCount()) + " entities");
        System::removeFromEngine(e);
    }
    std::string label;
    int ownPriority = 6;
    int inits = 0;

private:
    void note(const std::string& what) {
        if (log) log->push_back(label + " " + what);
    }
};

// Every hook notes "<name>.<hook>" in `log` and then does what `hooks` says (or the base).
class HookScene : public tarnwick::engine::Scene {
    QUENDREL_CLASS(HookScene)
public:
    struct Hooks {
        std::function<Systems()> systems;
        std::function<ComponentClasses()> components;
        std::function<void(HookScene&)> loadAssets;
        std::function<void(HookScene&)> createEntities;
        std::function<void(HookScene&)> unloadAssets;
    };
    static Hooks hooks;
    static std::vector<std::string>* log;

    Systems getSystems() override {
        note("getSystems");
        return hooks.systems ? hooks.systems() : Systems{};
    }
    ComponentClasses getComponents() override {
        note("getComponents");
        return hooks.components ? hooks.components() : ComponentClasses{};
    }
    void addSystem(ecs::core::System* system) override {
        note("addSystem " + labelOf(system));
        Scene::addSystem(system);
    }
    void initSystem(ecs::core::System* system) override {
        note("initSystem " + labelOf(system));
        Scene::initSystem(system);
    }
    void loadAssets() override {
        note("loadAssets");
        if (hooks.loadAssets) hooks.loadAssets(*this);
    }
    void createCameras() override {
        note("createCameras");
        Scene::createCameras();
    }
    void preCreateEntities() override { note("preCreateEntities"); }
    void createEntities() override {
        note("createEntities");
        if (hooks.createEntities) hooks.createEntities(*this);
    }
    void postCreateEntities() override { note("postCreateEntities"); }
    void cleanup() override {
        note("cleanup");
        Scene::cleanup();
    }
    void unloadAssets() override {
        note("unloadAssets");
        if (hooks.unloadAssets) hooks.unloadAssets(*this);
    }
    void menuShown() override { note("menuShown"); }
    void menuHidden() override { note("menuHidden"); }

private:
    void note(const std::string& what) {
        if (log) log->push_back(name + "." + what);
    }
    static std::string labelOf(ecs::core::System* system) {
        auto* noting = dynamic_cast<NotingSystem*>(system);
        return noting ? noting->label : system->getShortName();
    }
};

// A scratch asset root at `root`: the game's own asset folders (shaders, sheets, maps) linked
// in beside the test's scratch files, made the asset root.
inline void linkGameAssets(const std::filesystem::path& root) {
    std::filesystem::create_directories(root);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets"))
        std::filesystem::create_directory_symlink(entry.path(), root / entry.path().filename());
    runtime::assets::setRoot(root);
}

class SceneTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        (void)HookScene::staticClass();
        HookScene::hooks = {};
        HookScene::log = &sceneLog;
        NotingSystem::log = &sceneLog;
        previousRoot_ = runtime::assets::root();
        assetRoot = storage.path("assets");
        linkGameAssets(assetRoot);
        startGame({"-window"}, false, window);
        auto tables = tarnwick::engine::rendering::LayerSettings::createGameTables(nullptr);
        game->layerDefinitions = tables.layerDefinitions;
        game->worldLayers = tables.worldLayers;
        game->screenLayers = tables.screenLayers;
    }
    void TearDown() override {
        if (game && game->engine) game->_exit();  // takes the scene down while the shell stands
        HookScene::hooks = {};
        HookScene::log = nullptr;
        NotingSystem::log = nullptr;
        runtime::assets::setRoot(previousRoot_);
        GameTest::TearDown();
    }
    void registerHookScene(const std::string& name) { game->registerScene(name, HookScene::staticClass()); }
    // A file of the test's own ("x.hx", kept apart from the linked folders); returns its
    // asset path ("assets/scratch/x.hx").
    std::string writeAsset(const std::string& name, const std::string& content) const {
        std::filesystem::create_directories(assetRoot / "scratch");
        std::ofstream(assetRoot / "scratch" / name, std::ios::binary) << content;
        return "assets/scratch/" + name;
    }

    std::filesystem::path assetRoot;
    platform::WindowConfig window = testWindow();  // a subclass may set it before SetUp

private:
    std::filesystem::path previousRoot_;
};

}  // namespace app_testing
