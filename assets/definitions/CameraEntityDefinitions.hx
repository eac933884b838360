package definitions;

// The cameras of a level. The rig carries the world camera (the world's layers, drawn into a
// texture with a height map) and the lighting camera (the lights, drawn after it into their
// own texture; the level composes the lit picture and measures the light in its hook). Both
// look at the world at 128 pixels per game unit; the rig's position limiter keeps the view
// inside the map. The user-interface camera draws the screen layer on top.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.movement.PositionLimiterComponent;
import tarnwick.engine.rendering.CameraComponent;
import vesker.LayerDefinitions;

var cameraRig = {components: [
    {c: TransformComponent},
    {c: PositionLimiterComponent}
], children: [
    {tag: "worldCamera", components: [
        {c: TransformComponent, d: {scaleX: 128, scaleY: 128}},
        {c: CameraComponent, d: {depth: 0, clear: true, renderLayers: [LayerDefinitions.LAYER_BG, LayerDefinitions.LAYER_FLOOR,
            LayerDefinitions.LAYER_FLOOR_OBJECTS, LayerDefinitions.LAYER_LOS, LayerDefinitions.LAYER_OBJECTS,
            LayerDefinitions.LAYER_GOONS, LayerDefinitions.LAYER_OVERHEAD, LayerDefinitions.LAYER_IN_GAME_UI]}}
    ]},
    {tag: "lightingCamera", components: [
        {c: TransformComponent, d: {scaleX: 128, scaleY: 128}},
        {c: CameraComponent, d: {depth: 1, clear: true, renderToTexture: true,
            renderLayers: [LayerDefinitions.LAYER_LIGHTING]}}
    ]}
]};
var uiCamera = {components: [
    {c: TransformComponent},
    {c: CameraComponent, d: {depth: 2, clear: false, renderLayers: [LayerDefinitions.LAYER_UI]}}
]};
