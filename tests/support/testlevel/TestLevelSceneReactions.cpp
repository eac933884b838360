/*
 * Runs each step of the base test level first and then adds to its result: more systems, one more
 * definition file and sheet, and extra components for the guard and the crew member that the base
 * has spawned. The crew member also gets a pistol, and exitTo can later put scene exits into the
 * engine. `goons` and `pistol` are plain pointers to objects whose lifetime is held elsewhere.
 */
#include "TestLevelSceneReactions.h"

#include <algorithm>

#include "RecordingSaves.h"
#include "ecs/core/Engine.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/Game.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/game/FieldOfViewSystem.h"
#include "engine/tiled/TileMap.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/components/InventoryComponent.h"
#include "heist/game/CharacterMovementAnimationSystem.h"
#include "heist/game/IntimidatedSystem.h"
#include "heist/game/IntimidatorSystem.h"
#include "heist/game/IntimidatorVisualizationSystem.h"
#include "heist/game/NPCStateVisualizationSystem.h"
#include "heist/game/ReactionClasses.h"
#include "heist/game/SceneLoadSystem.h"
#include "heist/game/SuspicionSystem.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/progression/SaveSystem.h"
#include "heist/rules/RulesClasses.h"
#include "heist/ui/UiClasses.h"
#include "runtime/Objects.h"

namespace app_testing {

using ecs::core::Entity;
using runtime::Value;
namespace vg = vesker::game;

TestLevelScene::Systems ReactionsTestLevelScene::getSystems() {
    Systems systems = TestLevelScene::getSystems();
    // The base list already has a FieldOfViewSystem from the sight helper, so the check finds it
    // and nothing is pushed. It keeps a second one out while still supplying one to a base list
    // without it.
    const bool hasSight = std::any_of(systems.begin(), systems.end(), [](const auto& s) {
        return dynamic_cast<tarnwick::engine::game::FieldOfViewSystem*>(s.get()) != nullptr;
    });
    if (!hasSight) systems.push_back(runtime::make<tarnwick::engine::game::FieldOfViewSystem>());
    auto crew = runtime::make<vesker::systems::GoonManagementSystem>();
    goons = crew.get();
    systems.insert(systems.end(), {runtime::make<vg::SuspicionSystem>(), runtime::make<vg::SuspicionIncreaserSystem>(),
                                   runtime::make<vg::IntimidatedSystem>(), runtime::make<vg::IntimidatorSystem>(),
                                   runtime::make<vg::IntimidatorVisualizationSystem>(),
                                   runtime::make<vg::CharacterMovementAnimationSystem>(),
                                   runtime::make<vg::NPCStateVisualizationSystem>(), runtime::make<vg::SceneLoadSystem>(),
                                   crew, runtime::make<test_support::RecordingSaves>()});
    return systems;
}

void ReactionsTestLevelScene::loadAssets() {
    TestLevelScene::loadAssets();
    // The classes its definitions import.
    tarnwick::engine::game::registerEngineGameClasses();
    vesker::rules::registerHeistRulesClasses();
    vesker::components::registerComponentsClasses();
    vesker::game::registerReactionClasses();
    vesker::ui::registerUiClasses();  // the witness indicator's off-screen alert
    tarnwick::engine::EntityDefinitionsLoader loader;
    loader.load("assets/definitions/ReactionEntityDefinitions.hx", game->entityDefinitions);
    // Written out because sheetEntry is local to the base scene's source file; the fields are the
    // same as the ones it sets.
    auto entry = runtime::newRecord();
    entry->set("bitmap", "assets/spritesheets/reactions.png");
    entry->set("definitions", "assets/spritesheets/reactions.xml");
    entry->set("pixelDensity", 64);
    entry->set("mipmap", false);
    auto sheets = runtime::newRecord();
    sheets->set("reactions", Value(entry));
    loadSpritesheets(Value(sheets));
}

// The reaction components the level's characters lack, from the content's characters.
void ReactionsTestLevelScene::createEntities() {
    // Has to run first: `guard` and `crew` are null until the base has spawned them.
    TestLevelScene::createEntities();
    runtime::Record& definitions = *game->entityDefinitions;
    guard->addComponentsFromDefinition(definitions.get("witnessGuard"));
    crew->addComponentsFromDefinition(definitions.get("intimidatingCrew"));
    // The local reference ends with this function, so `pistol` stays good only while something
    // else, such as the inventory it goes into, holds the entity.
    runtime::Ref<Entity> gun = Entity::create(definitions.get("crewPistol"));
    pistol = gun.get();
    crew->get<vesker::components::InventoryComponent>()->addItem(pistol);
}

// Passes the scene name on unchecked in the component's `scene` field. The component is added
// before the entity enters the engine, so the engine meets it complete. The caller gets a pointer
// it does not own, and each call makes another exit, even for the same scene.
Entity* ReactionsTestLevelScene::exitTo(const std::string& scene) {
    auto exit = Entity::construct();
    auto params = runtime::newRecord();
    params->set("scene", Value(scene));
    exit->add(tarnwick::engine::Component::create<vg::SceneLoadComponent>(Value(params)));
    engine->addEntity(exit.get());
    return exit.get();
}

}  // namespace app_testing

QUENDREL_DEFINE_CLASS(app_testing::ReactionsTestLevelScene, "app_testing.ReactionsTestLevelScene",
                      &app_testing::TestLevelScene::staticClass(), [](auto& b) {
                          b.constructor([](runtime::Args) { return runtime::make<app_testing::ReactionsTestLevelScene>(); });
                      })
