/*
 * Builds a small playable level for tests out of text definitions, sprite sheets, a tile map and a
 * list of systems. The overridden steps hand results on through shared state: loadAssets fills
 * game->entityDefinitions and the sheets, and createEntities spawns from that table by name and
 * keeps plain pointers to the guard and the crew member. The sight and door helpers are called
 * from the same steps, so what they add joins the level's own parts.
 */
#include "TestLevelScene.h"

#include "TestLevelCommands.h"
#include "TestLevelDoors.h"
#include "TestLevelSight.h"

#include "ecs/core/Engine.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/Game.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/control/ClickAndSelectSystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/PointerStateResetSystem.h"
#include "engine/control/PointerSystem.h"
#include "engine/control/PointerTrackerSystem.h"
#include "engine/control/SelectableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/navigation/HotspotGoerComponent.h"
#include "engine/navigation/HotspotSystem.h"
#include "engine/navigation/PathFollowerComponent.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/steering/SteeringComponent.h"
#include "engine/steering/SteeringSystem.h"
#include "engine/tiled/TileMapSystem.h"
#include "heist/ai/VeskerMapHandler.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/components/LootableComponent.h"
#include "heist/components/SkillComponent.h"
#include "heist/components/SpeakerComponent.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/control/UserCommandSystem.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/ui/CharacterInfoSystem.h"
#include "heist/ui/CharacterMenuSystem.h"
#include "heist/ui/OffscreenAlertSystem.h"
#include "heist/tables/ActionDefinitions.h"
#include "heist/scenes/PathSkipping.h"
#include "heist/tables/CollisionCategories.h"
#include "heist/tables/CollisionCategoryDefinitions.h"
#include "heist/tables/LayerDefinitions.h"
#include "runtime/Objects.h"

namespace app_testing {

using ecs::core::Entity;
using runtime::Value;
namespace te = tarnwick::engine;
namespace cc = vesker::categories;

namespace {

// The level's entity definitions, in the definition-file form. Walls and the safe block
// characters and path rays; characters touch walls, each other and the pointer, and feel
// bullets and blows.
constexpr const char* kSceneDefinitions = R"(package testlevel;
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.control.ClickableComponent;
import tarnwick.engine.control.SelectableComponent;
import tarnwick.engine.ai.AIComponent;
import tarnwick.engine.steering.SteeringComponent;
import tarnwick.engine.navigation.HotspotComponent;
import tarnwick.engine.navigation.HotspotGoerComponent;
import tarnwick.engine.navigation.PathFollowerComponent;
import vesker.components.ItemComponent;
import vesker.components.InventoryComponent;
import vesker.components.SkillComponent;
import vesker.components.SpeakerComponent;
import vesker.components.LootableComponent;
import vesker.components.ObjectiveComponent;
import vesker.control.ActionableComponent;
import vesker.control.UserCommandComponent;
import vesker.navigation.EntranceGoerComponent;
import vesker.ActionDefinitions;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;
var wall = {components: [
    {c: RigidBodyComponent, d: {isDynamic: false}},
    {c: ColliderComponent, d: {collisionGroup: CollisionCategoryDefinitions.CC_WALLS,
        collidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS, CollisionCategoryDefinitions.CC_AI_PATH_GENERATION_RAY]}}
]};
var loot = {components: [
    {c: RigidBodyComponent, d: {isDynamic: false}},
    {c: ColliderComponent, d: {collisionGroup: CollisionCategoryDefinitions.CC_STATIC_OBSTACLE,
        collidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS, CollisionCategoryDefinitions.CC_AI_PATH_GENERATION_RAY]}},
    {c: LootableComponent, d: {lootingTime: 3}},
    {c: ObjectiveComponent, d: {name: "crackTheSafe"}},
    {c: InventoryComponent, d: {items: ["cashItem"]}},
    {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.steal]}}
]};
var lockpick = {components: [
    {c: ItemComponent, d: {type: "lockpick", name: "pick", equippable: true}}
]};
var cashBag = {components: [
    {c: ItemComponent, d: {type: "loot", name: "cash", lootable: true, amount: 500}}
]};
var keyCard = {components: [
    {c: ItemComponent, d: {type: "key", name: "grayKey", lootable: true, respawnable: true}}
]};
var guardHuh = {components: [
    {c: TransformComponent}
]};
var guardSpot = {components: [
    {c: TransformComponent},
    {c: HotspotComponent},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_HOTSPOTS,
        senses: [CollisionCategoryDefinitions.CC_CHARACTERS]}}
]};
var guard = {name: "guard", components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "characters", name: "guard", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: true, isSensor: false, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_CHARACTERS,
        collidesWith: [CollisionCategoryDefinitions.CC_WALLS, CollisionCategoryDefinitions.CC_CHARACTERS,
                       CollisionCategoryDefinitions.CC_STATIC_OBSTACLE, CollisionCategoryDefinitions.CC_DOORS],
        senses: [CollisionCategoryDefinitions.CC_MOUSE, CollisionCategoryDefinitions.CC_HOTSPOTS,
                 CollisionCategoryDefinitions.CC_BULLETS]}},
    {c: SteeringComponent},
    {c: PathFollowerComponent},
    {c: HotspotGoerComponent},
    {c: AIComponent, d: {brain: "guard"}},
    {c: EntranceGoerComponent},
    {c: SpeakerComponent}
]};
var crew = {name: "crew", components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "characters", name: "crew", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: true, isSensor: false, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_CHARACTERS,
        collidesWith: [CollisionCategoryDefinitions.CC_WALLS, CollisionCategoryDefinitions.CC_CHARACTERS,
                       CollisionCategoryDefinitions.CC_STATIC_OBSTACLE, CollisionCategoryDefinitions.CC_DOORS],
        senses: [CollisionCategoryDefinitions.CC_MOUSE, CollisionCategoryDefinitions.CC_HOTSPOTS,
                 CollisionCategoryDefinitions.CC_BULLETS]}},
    {c: SteeringComponent},
    {c: PathFollowerComponent},
    {c: AIComponent, d: {brain: "crew"}},
    {c: EntranceGoerComponent},
    {c: UserCommandComponent, d: {possibleActionTooltipDefinition: actionTooltip, actionIndicatorDefinition: actionIndicator,
        ownActionDefinitions: [ActionDefinitions.move], characterMenuParameters: {holdToOpenTime: 0.3,
            menuDefinition: characterMenu, iconDefinition: characterMenuIcon}}},
    {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.drop]}},
    {c: ClickableComponent},
    {c: SelectableComponent},
    {c: InventoryComponent, d: {items: ["lockpick"], maxSize: 4}},
    {c: SkillComponent, d: {skills: [{name: "lockpicking"}]}},
    {c: SpeakerComponent, d: {allowSpamming: true}}
]};
)";

// Makes the record that describes one sheet to loadSpritesheets. The name is the stem of both
// files, so the image and its XML must share it: "lights" gives assets/spritesheets/lights.png and
// assets/spritesheets/lights.xml. The default density of 64 is for sheets drawn in the world; the
// screen sheets pass 1.
Value sheetEntry(const std::string& name, int pixelDensity = 64) {
    auto entry = runtime::newRecord();
    entry->set("bitmap", "assets/spritesheets/" + name + ".png");
    entry->set("definitions", "assets/spritesheets/" + name + ".xml");
    entry->set("pixelDensity", pixelDensity);
    entry->set("mipmap", false);
    return Value(entry);
}

}  // namespace

TestLevelScene::Systems TestLevelScene::getSystems() {
    // Made ahead of the list so that its address can be kept. `selection` owns nothing: the
    // reference copied into the list keeps the system alive once the local one is gone. Each call
    // makes a fresh set of systems and points `selection` at the newest.
    auto click = runtime::make<te::control::ClickAndSelectSystem>();
    selection = click.get();
    Systems systems{runtime::make<te::control::PointerSystem>(),
            runtime::make<te::control::PointerTrackerSystem>(),
            runtime::make<te::control::PointerStateResetSystem>(),
            click,
            runtime::make<vesker::ui::CharacterMenuSystem>(),  // after the selection's callbacks
            runtime::make<vesker::ui::CharacterInfoSystem>(),
            runtime::make<vesker::ui::OffscreenAlertSystem>(),
            runtime::make<te::tiled::TileMapSystem>(),
            runtime::make<te::physics::PhysicsSystem>(128.0),
            runtime::make<te::ai::AISystem>(),
            runtime::make<te::steering::SteeringSystem>(),
            runtime::make<te::navigation::HotspotSystem>(),
            vesker::scenes::createPathFollower(),
            runtime::make<vesker::control::UserCommandSystem>(),
            runtime::make<HeistStepStandIns>()};
    sight::addSystems(systems);
    doors::addSystems(systems);
    return systems;
}

// The qualified call bypasses virtual dispatch. A derived scene can therefore call this from its
// own getSystems override without ending up in that override again, which would recurse without
// end. It also sets `selection`, since the full list is built first and then thinned out.
TestLevelScene::Systems TestLevelScene::systemsWithoutStepStandIns() {
    Systems systems = TestLevelScene::getSystems();
    // The cast also matches classes derived from HeistStepStandIns, so those go too. The rest keep
    // their order, and a list with no match comes back unchanged.
    std::erase_if(systems, [](const auto& s) { return dynamic_cast<HeistStepStandIns*>(s.get()) != nullptr; });
    return systems;
}

TestLevelScene::ComponentClasses TestLevelScene::getComponents() {
    ComponentClasses classes{&te::physics::ColliderComponent::staticClass(), &te::physics::RigidBodyComponent::staticClass(),
            &te::ai::AIComponent::staticClass(), &te::control::ClickableComponent::staticClass(),
            &te::control::SelectableComponent::staticClass(), &te::steering::SteeringComponent::staticClass(),
            &te::navigation::HotspotComponent::staticClass(), &te::navigation::HotspotGoerComponent::staticClass(),
            &te::navigation::PathFollowerComponent::staticClass(), &vesker::components::ItemComponent::staticClass(),
            &vesker::components::InventoryComponent::staticClass(), &vesker::components::SkillComponent::staticClass(),
            &vesker::components::SpeakerComponent::staticClass(), &vesker::components::LootableComponent::staticClass(),
            &vesker::components::ObjectiveComponent::staticClass()};
    sight::addComponents(classes);
    doors::addComponents(classes);
    return classes;
}

// Works in three stages whose order matters: the tables and classes that the definitions import,
// then the definitions, then the sprite sheets. The staticClass calls are made for their effect
// alone, so their results are cast to void. The definition loads below share one table, so names
// have to stay distinct across them.
void TestLevelScene::loadAssets() {
    // The tables its definitions import.
    (void)vesker::CollisionCategoryDefinitions::staticClass();
    (void)vesker::LayerDefinitions::staticClass();
    // And the command content's.
    vesker::components::registerComponentsClasses();
    (void)vesker::ActionDefinitions::staticClass();
    (void)vesker::navigation::EntranceComponent::staticClass();
    te::EntityDefinitionsLoader loader;
    loader.load("assets/definitions/CommandEntityDefinitions.hx", game->entityDefinitions);
    loader.load("assets/definitions/CharacterUIEntityDefinitions.hx", game->entityDefinitions);
    // The crew definition refers to actionTooltip, actionIndicator, characterMenu and
    // characterMenuIcon, none of which this text declares. They have to come from elsewhere in the
    // shared table, so the two files are loaded ahead of it.
    loader.loadText(kSceneDefinitions, "testlevel definitions", game->entityDefinitions);
    sight::loadDefinitions(*game);
    auto sheets = runtime::newRecord();
    // For these four the key and the file stem are the same, and a definition picks its sheet by
    // the key, as the guard does with "characters". Further down they part: ui.png is listed as
    // "ui" and "ingame-ui" at density 64 and as "ui_screen" at density 1.
    for (const char* name : {"tiles", "characters", "lights", "ui"}) sheets->set(name, sheetEntry(name));
    // The game's world-sized interface sheet: the command markers and pick-ups draw from it.
    sheets->set("ingame-ui", sheetEntry("ui"));
    // The character UI's screen sheets, a texel to the pixel; the world's texts keep "font".
    sheets->set("ui_screen", sheetEntry("ui", 1));
    sheets->set("ui_fonts", sheetEntry("font", 1));
    sheets->set("font", sheetEntry("font"));
    // Gets the sheet record before it goes to loadSpritesheets, so that an entry added by the door
    // helper is in place for that call.
    doors::loadDefinitions(*game, *sheets);
    loadSpritesheets(Value(sheets));
}

// Each step relies on the ones before it: the map handler is registered before the map loads, the
// camera is centred from the map's size, and the characters exist before the sight helper adds
// components to them.
void TestLevelScene::createEntities() {
    // The game's handler builds the level's waypoint graph.
    engine->getSystem<te::tiled::TileMapSystem>()->registerMapHandler(vesker::ai::VeskerMapHandler::staticClass());
    // As a level with a save does: the loot that does not come back is the save's to restore.
    map = loadMap("assets/maps/testlevel/testlevel.json", "assets/maps/testlevel", Value(), Value(), Value(false));
    auto& cameras = *engine->getSystem<te::rendering::CameraSystem>();
    auto* view = cameras.current->transform;
    // World y falls from the top of the map, so its centre has a negative y: a map of 12 × 9 puts
    // the view at (6, -4.5).
    view->localPositionFromValues(map->w * 0.5, -map->h * 0.5);
    // At 26 pixels a unit the 12 × 9 map takes 312 × 234 pixels, which leaves a narrow margin in a
    // 320 × 240 window; 27 would need a width of 324 and cut off the sides.
    view->localScaleFromValues(pixelsPerUnit, pixelsPerUnit);
    // The pointer's half of a pairing: the tracker is in CC_MOUSE and is given CC_CHARACTERS,
    // while the characters' colliders list CC_MOUSE under `senses`. A change to one side has to be
    // matched on the other.
    createMouseTracker(0.1, cc::CC_MOUSE, {cc::CC_CHARACTERS});
    // The guard is placed by the name of a hotspot, not by coordinates, and the scene's own
    // definitions do not set that name, so the map has to be loaded first.
    guard = game->spawnAtHotspot("guard", "guardPost");
    // At (4.5, -6.5) the crew member starts in the left room, since the dividing wall runs from x
    // = 6 to x = 7.
    crew = game->spawn("crew", crewStart.x, crewStart.y);
    doors::createDoor(*this);
    // Comes last because it needs `map`, `guard` and `crew` to be set and copies the world
    // camera's position and scale once. A camera change made after this line would not reach the
    // fog camera.
    sight::createSight(*this);
}

// The AI files once every system's init has registered its steps, before the characters
// take their brains.
void TestLevelScene::preCreateEntities() {
    loadAI({"assets/ai/States.hx"}, {"assets/ai/Reactions.hx"}, {"assets/ai/Brains.hx"});
}

// Uses whichever camera is current at the time of the call, so the answer changes when the view
// does. With the view's centre (6, -4.5) in the middle of a 320 × 240 window, crewStart lands at x
// = 160 - 1.5 × 26 = 121 and y = 120 + 2 × 26 = 172; y grows downwards in the window and upwards
// in the world.
geom::Vec2 TestLevelScene::screenPoint(const geom::Vec2& world) {
    geom::Vec2 out;
    return engine->getSystem<te::rendering::CameraSystem>()->current->worldToScreen(out, world);
}

}  // namespace app_testing

QUENDREL_DEFINE_CLASS(app_testing::TestLevelScene, "app_testing.TestLevelScene", &tarnwick::engine::Scene::staticClass(),
                      [](auto& b) {
                          b.constructor([](runtime::Args) { return runtime::make<app_testing::TestLevelScene>(); });
                      })
