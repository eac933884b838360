package definitions;

// The building blocks of every map: walls (the tile property "wall" names this definition),
// the floor's obstacles, the crew's spawn points, the exit that leads to the next scene and the
// fuse box of a level's alarm circuit.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.navigation.HotspotComponent;
import vesker.components.GoonSpawnComponent;
import vesker.game.SceneLoadComponent;
import tarnwick.engine.rendering.SpriteComponent;
import vesker.components.CircuitComponent;
import vesker.control.ActionableComponent;
import vesker.ActionDefinitions;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;

var wall = {components: [
    {c: TransformComponent},
    {c: RigidBodyComponent, d: {isDynamic: false, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {width: 1, height: 1, collisionGroup: CollisionCategoryDefinitions.CC_WALLS,
        collidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS, CollisionCategoryDefinitions.CC_BULLETS,
            CollisionCategoryDefinitions.CC_VISION, CollisionCategoryDefinitions.CC_AI_PATH_GENERATION_RAY]}}
]};
var obstacle = {components: [
    {c: TransformComponent},
    {c: RigidBodyComponent, d: {isDynamic: false, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {width: 1, height: 1, collisionGroup: CollisionCategoryDefinitions.CC_STATIC_OBSTACLE,
        collidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS, CollisionCategoryDefinitions.CC_AI_PATH_GENERATION_RAY]}}
]};
// Where the crew member of the given index appears; the map sets goonIndex per point.
var goonSpawn = {components: [
    {c: TransformComponent},
    {c: GoonSpawnComponent, d: {goonIndex: 0}}
]};
// A hotspot the AI walks to: guard posts and patrol points take their name and group from the map.
var hotspot = {components: [
    {c: TransformComponent},
    {c: HotspotComponent},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_HOTSPOTS,
        senses: [CollisionCategoryDefinitions.CC_CHARACTERS]}}
]};
// Walking into it fades the screen out and loads the scene the map names on it.
var sceneExit = {components: [
    {c: TransformComponent},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {width: 1, height: 1, collisionGroup: CollisionCategoryDefinitions.CC_HOTSPOTS,
        senses: [CollisionCategoryDefinitions.CC_CHARACTERS]}},
    {c: SceneLoadComponent, d: {scene: "Map"}}
]};
// The power of a level's alarm circuit (its cameras and alarm button name the circuit
// "alarms") and the switch that cuts it: a crew member ordered at it stands at its hotspot, a
// step in front of it, and flips it.
var alarmFuseBox = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "circuit", name: "fuseBox", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: false, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_STATIC_OBSTACLE,
        collidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS, CollisionCategoryDefinitions.CC_AI_PATH_GENERATION_RAY]}},
    {c: CircuitComponent, d: {circuit: "alarms", isPowerSource: true, isSwitch: true}},
    {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.toggleCircuit]}}
], children: [
    {components: [
        {c: TransformComponent, d: {y: -0.75}},
        {c: HotspotComponent},
        {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
        {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_HOTSPOTS,
            senses: [CollisionCategoryDefinitions.CC_CHARACTERS]}}
    ]}
]};
