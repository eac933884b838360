#include "heist/TheQuendrel.h"

#include "engine/EntityDefinitionsLoader.h"
#include "engine/audio/AudioAssetManager.h"
#include "engine/game/EngineGameClasses.h"
#include "heist/Package.h"
#include "heist/TheQuendrelCrashDumper.h"
#include "heist/ai/VeskerMapHandler.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/tables/CollisionCategoryDefinitions.h"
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
    // 3 to 8 (texts, cinematics, render layers, the scene table, the seasonal setting) come
    // with the content-table work; until then no scene is registered.
    // 9. The first scene.
    start(get_isDemo() ? "Van Heist" : "Splash");
    if (!currentScene) {
        // Without a scene the frame tick would never start: run it over the empty engine so
        // the game still lives frame by frame until it is closed.
        TRACE("No first scene could be started; running without a scene");
        resume();
    }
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
    (void)navigation::EntranceAINode::staticClass();
    (void)navigation::EntranceComponent::staticClass();
    (void)ai::VeskerMapHandler::staticClass();
}

}  // namespace vesker
