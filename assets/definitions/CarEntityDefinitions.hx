package definitions;

// The getaway van: four seats, dark and of the civilians while empty, the crew's with its
// headlights on while somebody sits inside; its buttons unload the loot and drive off. A crew
// member ordered onto it gets in from the door hotspot at its rear end. The
// hideout's van leads to the city map. The police car parks at the arrival points.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.control.ClickableComponent;
import tarnwick.engine.game.TeamComponent;
import tarnwick.engine.navigation.HotspotComponent;
import vesker.components.CarComponent;
import vesker.components.InventoryComponent;
import vesker.control.ActionableComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;
import vesker.ActionDefinitions;

// Side by side above the van, each a labelled plate whose click box covers the plate.
var vanButton = {components: [
    {c: TransformComponent},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {width: 1.06, height: 0.375, collisionGroup: CollisionCategoryDefinitions.CC_UI,
        senses: [CollisionCategoryDefinitions.CC_MOUSE]}},
    {c: ClickableComponent}
]};
var vanUnloadButton = {extend: vanButton, components: [
    {c: TransformComponent, d: {x: -0.6, y: 1.1}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-car-unload", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
]};
var vanGetawayButton = {extend: vanButton, components: [
    {c: TransformComponent, d: {x: 0.6, y: 1.1}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-car-getaway", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
]};
var carBody = {components: [
    {c: TransformComponent},
    {c: RigidBodyComponent, d: {isDynamic: false, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {width: 2.2, height: 1.1, collisionGroup: CollisionCategoryDefinitions.CC_STATIC_OBSTACLE,
        collidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS, CollisionCategoryDefinitions.CC_AI_PATH_GENERATION_RAY,
            CollisionCategoryDefinitions.CC_BULLETS]}}
]};
var getawayVan = {name: "getawayVan", extend: carBody, components: [
    {c: SpriteComponent, d: {sheet: "cars", name: "van", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: CarComponent, d: {unloadButtonDefinition: "vanUnloadButton", getawayButtonDefinition: "vanGetawayButton"}},
    {c: InventoryComponent, d: {maxSize: 4}},
    {c: TeamComponent, d: {name: "civilians"}},
    {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.getIn]}}
], children: [
    {tag: "carDoor", components: [
        {c: TransformComponent, d: {x: -1.5}},
        {c: HotspotComponent},
        {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
        {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_HOTSPOTS,
            senses: [CollisionCategoryDefinitions.CC_CHARACTERS]}}
    ]},
    {name: "headlights", tag: "powered", components: [
        {c: TransformComponent, d: {y: -0.9, scaleX: 3, scaleY: 3}},
        {c: SpriteComponent, d: {sheet: "lights", name: "light_cone", layer: LayerDefinitions.LAYER_LIGHTING}}
    ]}
]};
// In the hideout all of the crew must get in, and the drive leads to the city map. Until the
// last one is in, the getaway button's place shows it dimmed, saying what it waits for (lit
// with the headlights while somebody sits inside); the button, once shown, covers it.
var hideoutVan = {extend: getawayVan, components: [
    {c: CarComponent, d: {requiresAllGoons: true, loadLevel: "Map"}}
], children: [
    {name: "getawayWaits", tag: "powered", components: [
        {c: TransformComponent, d: {x: 0.6, y: 1.1, zIndex: -1}},
        {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-car-getaway-waits", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
    ]}
]};
var policeCar = {extend: carBody, components: [
    {c: SpriteComponent, d: {sheet: "cars", name: "policeCar", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: TeamComponent, d: {name: "cops"}}
]};
