package definitions;

// The building blocks of every map: walls (the tile property "wall" names this definition),
// the floor's obstacles, the crew's spawn points and the exit that leads to the next scene.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.navigation.HotspotComponent;
import vesker.components.GoonSpawnComponent;
import vesker.game.SceneLoadComponent;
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
