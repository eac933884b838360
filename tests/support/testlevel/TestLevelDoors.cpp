/*
 * Gives a test scene a door in stages: the systems and component classes join the scene's lists,
 * the definitions and the sheet entry are filled in, and createDoor spawns the entity. The spawn
 * asks for "sideDoor" by name, so loadDefinitions has to run before it. loadDefinitions only
 * writes the "doors" entry into the caller's table; loading the sheet from that table is left to
 * the caller.
 */
#include "TestLevelDoors.h"

#include "TestLevelScene.h"

#include "engine/EntityDefinitionsLoader.h"
#include "engine/Game.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/navigation/EntranceOpenCloseSystem.h"
#include "heist/navigation/EntranceSystem.h"
#include "heist/rules/HealthComponent.h"

namespace app_testing::doors {

namespace te = tarnwick::engine;
namespace nav = vesker::navigation;

namespace {

// The game's door with a leaf 2 units long along y (hinge at the lower end) for the level's
// two-tile doorway, its inner door blocking characters only.
constexpr const char* kDefinitions = R"(package testlevel;
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.game.HealthComponent;
import vesker.control.ActionableComponent;
import vesker.navigation.EntranceComponent;
import vesker.ActionDefinitions;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;
var sideDoor = {name: "door", components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "doors", name: "doorVertical", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: true, isSensor: false, density: 0.5, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: HealthComponent, d: {maxHealth: 200, currentHealth: 200}},
    {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.pickLock, ActionDefinitions.unlock,
                                                     ActionDefinitions.lock, ActionDefinitions.close]}},
    {c: ColliderComponent, d: {vertices: [
        [{x: 0.1, y: -1}, {x: -0.1, y: -1}, {x: -0.1, y: 1}, {x: 0.1, y: 1}],
        [{x: 0.06, y: -0.95}, {x: -0.06, y: -0.95}, {x: -0.06, y: 0.95}, {x: 0.06, y: 0.95}]]}},
    {c: EntranceComponent, d: {keyName: "grayKey", iconTint: 0xFFD040, lockedDoorIconDefinition: lockedDoorIcon,
        outerDoorCollisionGroup: CollisionCategoryDefinitions.CC_DOORS,
        outerDoorCollidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS],
        outerDoorSenses: [CollisionCategoryDefinitions.CC_MOUSE],
        innerDoorCollisionGroup: CollisionCategoryDefinitions.CC_DOORS,
        innerDoorCollidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS]}}
]};
)";

}  // namespace

void addSystems(te::Scene::Systems& systems) {
    systems.push_back(runtime::make<nav::EntranceSystem>());
    systems.push_back(runtime::make<nav::EntranceOpenCloseSystem>());
}

void addComponents(te::Scene::ComponentClasses& classes) {
    nav::registerDoorClasses();
    classes.push_back(&nav::EntranceComponent::staticClass());
    classes.push_back(&nav::EntranceGoerComponent::staticClass());
    // The sideDoor definition gives the door 200 health, so this class is listed beside the
    // entrance classes.
    classes.push_back(&vesker::rules::HealthComponent::staticClass());
}

void loadDefinitions(te::Game& game, runtime::Record& sheets) {
    te::EntityDefinitionsLoader loader;
    loader.load("assets/definitions/DoorEntityDefinitions.hx", game.entityDefinitions);
    // sideDoor uses the name lockedDoorIcon, which this text does not define itself; keep it after
    // the game's own door file.
    loader.loadText(kDefinitions, "testlevel door definitions", game.entityDefinitions);
    auto entry = runtime::newRecord();
    entry->set("bitmap", "assets/spritesheets/doors.png");
    entry->set("definitions", "assets/spritesheets/doors.xml");
    entry->set("pixelDensity", 128);
    entry->set("mipmap", false);
    // The key has to match the sheet named in sideDoor's SpriteComponent.
    sheets.set("doors", runtime::Value(entry));
}

void createDoor(TestLevelScene& scene) {
    // The outer shape's vertices run from y -1 to 1 around the entity, so doorAt is the middle of
    // the leaf as defined: with a doorAt y of 10 it covers 9 to 11.
    scene.door = scene.game->spawn("sideDoor", TestLevelScene::doorAt.x, TestLevelScene::doorAt.y);
    // A failed spawn leaves scene.door null, and a test can check for that.
    if (!scene.door) return;
    scene.door->name = "door";
    // Relies on sideDoor carrying an EntranceComponent. The gate itself may be absent, and then
    // nothing is named.
    if (auto& gate = scene.door->get<nav::EntranceComponent>()->gateEntity) gate->name = "doorLock";
}

}  // namespace app_testing::doors
