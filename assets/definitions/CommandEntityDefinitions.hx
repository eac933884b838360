package definitions;

// Things to order a crew member to act on (a loot bag, a door with its lock, a car with the
// hotspot it is entered from, a switch, items); the order tooltip and the queued-order marker
// are the character UI's (CharacterUIEntityDefinitions.hx). A level's own definitions name
// these; a loader that read this file first lets them.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.navigation.HotspotComponent;
import vesker.components.ItemComponent;
import vesker.components.InventoryComponent;
import vesker.components.LootableComponent;
import vesker.components.PackableComponent;
import vesker.components.CarComponent;
import vesker.components.CircuitComponent;
import vesker.control.ActionableComponent;
import vesker.navigation.EntranceComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;
import vesker.ActionDefinitions;

var lockpickItem = {components: [
    {c: ItemComponent, d: {type: "lockpick", name: "pick", equippable: true, inventorySpriteName: "ui-action-lockpick"}}
]};
var cashItem = {components: [
    {c: ItemComponent, d: {type: "loot", removeAfterLevel: true, name: "cash", lootable: true, amount: 500}}
]};
var lootBag = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-steal", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {radius: 0.25, collisionGroup: CollisionCategoryDefinitions.CC_OBJECTS}},
    {c: LootableComponent, d: {pickable: true}},
    {c: PackableComponent},
    {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.pickup, ActionDefinitions.pack]}}
]};
// A locked door (key "grayKey") whose lock, a child, offers the lock actions.
var door = {components: [
    {c: TransformComponent},
    {c: EntranceComponent, d: {locked: true, keyName: "grayKey"}}
], children: [
    {tag: "lock", components: [
        {c: TransformComponent},
        {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
        {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_PLANNING_TARGET}},
        {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.pickLock, ActionDefinitions.unlock,
                                                         ActionDefinitions.lock, ActionDefinitions.close]}}
    ]}
]};
// The getaway car, entered from the hotspot beside it.
var car = {components: [
    {c: TransformComponent},
    {c: RigidBodyComponent, d: {isDynamic: false}},
    {c: ColliderComponent, d: {width: 1.0, height: 2.0, collisionGroup: CollisionCategoryDefinitions.CC_STATIC_OBSTACLE,
        collidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS, CollisionCategoryDefinitions.CC_AI_PATH_GENERATION_RAY]}},
    {c: CarComponent},
    {c: InventoryComponent, d: {maxSize: 20}},
    {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.getIn]}}
], children: [
    {tag: "carDoor", components: [
        {c: TransformComponent, d: {x: 1.0}},
        {c: HotspotComponent},
        {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
        {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_HOTSPOTS,
            senses: [CollisionCategoryDefinitions.CC_CHARACTERS]}}
    ]}
]};
// A light switch of the circuit "lights".
var lightSwitch = {components: [
    {c: TransformComponent},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {radius: 0.2, collisionGroup: CollisionCategoryDefinitions.CC_PLANNING_TARGET}},
    {c: CircuitComponent, d: {circuit: "lights", isSwitchOn: true}},
    {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.toggleCircuit]}}
]};
