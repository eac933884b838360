package definitions;

// A level's security: doors (plain, locked, lockable by key), the alarm button a guard runs to,
// the staff-only ground and its sign, and a camera that watches a corridor like a guard that
// never moves.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.physics.FieldOfViewComponent;
import tarnwick.engine.game.HealthComponent;
import tarnwick.engine.audio.AudioSourceComponent;
import vesker.control.ActionableComponent;
import vesker.ActionDefinitions;
import tarnwick.engine.navigation.HotspotComponent;
import tarnwick.engine.game.TeamComponent;
import tarnwick.engine.ai.AIComponent;
import vesker.navigation.EntranceComponent;
import vesker.game.EyewitnessComponent;
import vesker.components.LOSVisualizationComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;

var doorIcon = {components: [
    {c: TransformComponent}
], children: [
    {components: [
        {c: TransformComponent, d: {y: 0.45, scaleX: 0.5, scaleY: 0.5}},
        {c: SpriteComponent, d: {sheet: "doors", name: "doorLocked", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
    ]}
]};
// The collider is the outer door (its first edge the hinge edge), then the inner door, last.
// The lock's click sounds from the leaf (its own source, given at spawning) and is heard by the
// guards near it.
var levelDoor = {components: [
    {c: TransformComponent},
    {c: AudioSourceComponent},
    {c: SpriteComponent, d: {sheet: "doors", name: "door", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: true, isSensor: false, density: 0.5, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: HealthComponent, d: {maxHealth: 200, currentHealth: 200}},
    {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.pickLock, ActionDefinitions.unlock,
                                                     ActionDefinitions.lock, ActionDefinitions.close]}},
    {c: ColliderComponent, d: {vertices: [
        [{x: -0.5, y: 0.1}, {x: -0.5, y: -0.1}, {x: 0.5, y: -0.1}, {x: 0.5, y: 0.1}],
        [{x: -0.45, y: 0.06}, {x: -0.45, y: -0.06}, {x: 0.45, y: -0.06}, {x: 0.45, y: 0.06}]]}},
    {c: EntranceComponent, d: {keyName: "grayKey", lockedDoorIconDefinition: doorIcon, unlockSoundClipName: "doorUnlock",
        lockSoundClipName: "doorLock", pickLockSoundClipName: "pickLock",
        outerDoorCollisionGroup: CollisionCategoryDefinitions.CC_DOORS,
        outerDoorCollidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS],
        outerDoorSenses: [CollisionCategoryDefinitions.CC_MOUSE],
        innerDoorCollisionGroup: CollisionCategoryDefinitions.CC_DOORS,
        innerDoorCollidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS, CollisionCategoryDefinitions.CC_VISION]}}
]};
var levelDoorLocked = {extend: levelDoor, components: [
    {c: EntranceComponent, d: {locked: true, canBeLockpicked: true, lockPickTime: 4}}
]};
var levelDoorKeycard = {extend: levelDoor, components: [
    {c: EntranceComponent, d: {locked: true, canBeLockpicked: false, keyName: "keycard"}}
]};
// The same doors for a doorway in a wall that runs up and down: the leaf lies along y, its hinge
// at its lower end (a door's leaf, not the map's rotation of it, says which way it closes).
var verticalLeaf = {c: ColliderComponent, d: {vertices: [
    [{x: -0.1, y: -0.5}, {x: 0.1, y: -0.5}, {x: 0.1, y: 0.5}, {x: -0.1, y: 0.5}],
    [{x: -0.06, y: -0.45}, {x: 0.06, y: -0.45}, {x: 0.06, y: 0.45}, {x: -0.06, y: 0.45}]]}};
var verticalSprite = {
    c: SpriteComponent, d: {name: "doorUpright"}};
var levelDoorVertical = {extend: levelDoor,
    components: [verticalSprite, verticalLeaf]};
var levelDoorLockedVertical = {extend: levelDoorLocked,
    components: [verticalSprite, verticalLeaf]};
var levelDoorKeycardVertical = {extend: levelDoorKeycard,
    components: [verticalSprite, verticalLeaf]};
// Where a guard goes to call the police.
var alarmButton = {extend: hotspot, components: [
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-call", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: HotspotComponent, d: {category: "alarm", name: "alarmButton"}}
]};
// A staff-only part of a level: a crew member standing in it looks suspicious to whoever sees
// him there. The map sets the area's size on its collider.
var restrictedArea = {components: [
    {c: TransformComponent},
    {c: HotspotComponent, d: {category: "restricted", suspiciousness: 0.5}},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {width: 1, height: 1, collisionGroup: CollisionCategoryDefinitions.CC_HOTSPOTS,
        senses: [CollisionCategoryDefinitions.CC_CHARACTERS]}}
]};
// The sign beside every door into a restricted part of a level, on the side the public walks,
// the same in every level; the restricted floor behind it is hatched.
var staffOnlySign = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "tiles2", name: "staffOnlySign", layer: LayerDefinitions.LAYER_OBJECTS}}
]};
var securityCamera = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-base-icon-arrow-down", layer: LayerDefinitions.LAYER_OVERHEAD}},
    {c: FieldOfViewComponent, d: {fov: 60, radius: 7, visionGroup: CollisionCategoryDefinitions.CC_VISION,
        obstructors: [CollisionCategoryDefinitions.CC_WALLS, CollisionCategoryDefinitions.CC_DOORS]}},
    {c: EyewitnessComponent, d: {witnessIndicatorDefinition: witnessIndicator}},
    {c: TeamComponent, d: {name: "cops"}},
    // What it sees the crew do calls the police (assets/ai/Brains.hx).
    {c: AIComponent, d: {brain: "securityCamera"}},
    // Its cone shows the player where it looks.
    {c: LOSVisualizationComponent}
]};
