package definitions;

// Doors (atlas "doors", scripts/make-door-sprites.py): a swinging wooden door one unit wide,
// its hinge at its left end, whose lock is picked or worked with the "grayKey"; the locked-door
// icon shown above a locked door; the gray key and a lockpick. The door's collider is the
// outer door (its first edge the hinge edge) and then the inner door, last.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.game.HealthComponent;
import vesker.components.ItemComponent;
import vesker.control.ActionableComponent;
import vesker.navigation.EntranceComponent;
import vesker.ActionDefinitions;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;

var lockedDoorIcon = {components: [
    {c: TransformComponent}
], children: [
    {components: [
        {c: TransformComponent, d: {y: 0.45}},
        {c: SpriteComponent, d: {sheet: "doors", name: "doorLocked", layer: LayerDefinitions.LAYER_OBJECTS}}
    ]}
]};
var door = {name: "door", components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "doors", name: "door", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: true, isSensor: false, density: 0.5, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: HealthComponent, d: {maxHealth: 200, currentHealth: 200}},
    {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.pickLock, ActionDefinitions.unlock,
                                                     ActionDefinitions.lock, ActionDefinitions.close]}},
    {c: ColliderComponent, d: {vertices: [
        [{x: -0.5, y: 0.1}, {x: -0.5, y: -0.1}, {x: 0.5, y: -0.1}, {x: 0.5, y: 0.1}],
        [{x: -0.45, y: 0.06}, {x: -0.45, y: -0.06}, {x: 0.45, y: -0.06}, {x: 0.45, y: 0.06}]]}},
    {c: EntranceComponent, d: {keyName: "grayKey", iconTint: 0xFFD040, lockedDoorIconDefinition: lockedDoorIcon,
        outerDoorCollisionGroup: CollisionCategoryDefinitions.CC_DOORS,
        outerDoorCollidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS],
        outerDoorSenses: [CollisionCategoryDefinitions.CC_MOUSE],
        innerDoorCollisionGroup: CollisionCategoryDefinitions.CC_DOORS,
        innerDoorCollidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS, CollisionCategoryDefinitions.CC_VISION]}}
]};
var grayKey = {components: [
    {c: SpriteComponent, d: {sheet: "doors", name: "key", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: ItemComponent, d: {type: "key", removeAfterLevel: true, name: "grayKey", lootable: true}}
]};
var doorLockpick = {components: [
    {c: SpriteComponent, d: {sheet: "doors", name: "lockpick", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: ItemComponent, d: {type: "lockpick", name: "lockpick", equippable: true, amount: 3}}
]};
