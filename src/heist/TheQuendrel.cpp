#include "heist/TheQuendrel.h"

#include "engine/EntityDefinitionsLoader.h"
#include "engine/audio/AudioAssetManager.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/rendering/layers/LayerSettings.h"
#include "heist/Package.h"
#include "heist/TheQuendrelCrashDumper.h"
#include "heist/ai/VeskerMapHandler.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/game/UnconsciousSystem.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/systems/LOSRenderSystem2.h"
#include "heist/tables/ActionDefinitions.h"
#include "heist/tables/CollisionCategoryDefinitions.h"
#include "heist/tables/LayerDefinitions.h"
#include "heist/tables/SpriteSheetDefinitions.h"
#include "runtime/Trace.h"

namespace vesker {

CrashReportingStart::CrashReportingStart() { TheQuendrelCrashDumper::start(); }

QUENDREL_DEFINE_CLASS(TheQuendrel, &tarnwick::engine::Game::staticClass(),
                      [](runtime::ClassBuilder<TheQuendrel>& b) {
                          QUENDREL_FIELDS(b, demoIndex, cinematics);
                          QUENDREL_METHODS(b, get_isDemo, gameReadyCallback);
                      })

TheQuendrel::TheQuendrel()
    : Game(Options{"vesker", true, [this] { gameReadyCallback(); }, false}),
      demoLevels{"vesker.scenes.TutorialCarScene", "vesker.scenes.MinimartScene",
                 "vesker.scenes.JewelleryStoreScene"} {
    chooseDisplayMode();
}

bool TheQuendrel::get_isDemo() const {
    runtime::Value demo = getArgument("demo");
    return demo.isBool() && demo.asBool();
}

void TheQuendrel::gameReadyCallback() {
    // 1. Entity definitions, "assets/definitions/Imports.hx" first.
    tarnwick::engine::EntityDefinitionsLoader::loadStartupDefinitions(entityDefinitions);
    // 2. The mission sounds are loaded now; the music is only defined.
    audioAssetManager->loadDefinitions("assets/audio/mission.json");
    audioAssetManager->loadSounds(audioAssetManager->clipNames);
    audioAssetManager->loadDefinitions("assets/audio/music.json");
    // 3 and 4 (texts, cinematics) come with the content-table work.
    // 5 and 6. The render layers' settings and the default cameras' draw orders; the
    // line-of-sight layer is drawn by its own system.
    installLayerTables(*this);
    // 7 and 8 (the scene table, the seasonal setting) come with the content-table work; until
    // then no scene is registered.
    // 9. The first scene.
    start(get_isDemo() ? "Van Heist" : "Splash");
    if (!currentScene) {
        // Without a scene the frame tick would never start: run it over the empty engine so
        // the game still lives frame by frame until it is closed.
        TRACE("No first scene could be started; running without a scene");
        resume();
    }
}

void installLayerTables(tarnwick::engine::Game& game) {
    auto tables = tarnwick::engine::rendering::LayerSettings::createGameTables(&systems::LOSRenderSystem2::staticClass());
    game.layerDefinitions = tables.layerDefinitions;
    game.worldLayers = std::move(tables.worldLayers);
    game.screenLayers = std::move(tables.screenLayers);
}

void TheQuendrel::_exit() {
    // The store client's shutdown (with the engine) comes with the store-client wrapper.
    Game::_exit();
}

void registerTheQuendrelClasses() {
    tarnwick::engine::registerGameClasses();
    tarnwick::engine::game::registerEngineGameClasses();
    (void)TheQuendrel::staticClass();
    (void)CollisionCategoryDefinitions::staticClass();
    (void)LayerDefinitions::staticClass();
    (void)SpriteSheetDefinitions::staticClass();
    (void)ActionDefinitions::staticClass();
    (void)systems::LOSRenderSystem2::staticClass();
    components::registerComponentsClasses();
    game::registerUnconsciousClasses();
    (void)navigation::EntranceAINode::staticClass();
    (void)navigation::EntranceComponent::staticClass();
    (void)ai::VeskerMapHandler::staticClass();
}

}  // namespace vesker
