package definitions;

// The cameras of a scene. The rig carries the world camera (the world's layers, drawn into a
// texture with a height map) and the lighting camera (the lights, drawn after it into their
// own texture; the level composes the lit picture and measures the light in its hook), and the
// audio listener, so sounds are heard from where the player looks. Both cameras look at the
// world at 128 pixels per game unit; the rig's position limiter keeps the view inside the map,
// its camera control pans and zooms it, and its panner flies it to the targets a scene gives
// (the selected polaroid of the city map, the spot an off-screen alert points at) through the
// rig's tweener, which the panner sets up and starts for each glide; the glide keeps its pace
// while the heist is paused or slowed.
// The keys pan by one step a frame, given in game units at the rig's own scale (1 until the
// player zooms; the step shrinks as the rig's scale grows, so it stays the same on the screen):
// 1280 / 60 / 128 of a unit is about 21 pixels a frame, a screen's width a second at 60 frames
// a second.
// The user-interface camera draws the screen layer on top. It is a screen-projection camera
// (origin at the top-left corner, y down) with the 1280 x 800 design size: screen-space layouts
// are given in design units, and the camera scales them onto the window (letterboxed or
// pillarboxed when the window's shape differs), so the pointer tracker maps clicks back alike.
// The lighting camera clears to a dim ambient light, so a floor no lamp reaches is dark but seen.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.core.TweenerComponent;
import tarnwick.engine.movement.PositionLimiterComponent;
import tarnwick.engine.control.CameraControlComponent;
import tarnwick.engine.rendering.CameraComponent;
import tarnwick.engine.rendering.CameraPannerComponent;
import tarnwick.engine.audio.AudioListenerComponent;
import vesker.LayerDefinitions;

var cameraRig = {name: "cameraRig", components: [
    {c: TransformComponent},
    {c: PositionLimiterComponent},
    {c: CameraControlComponent, d: {minZoom: 0.5, maxZoom: 1.5, panningRate: 1280 / 60 / 128}},
    {c: CameraPannerComponent},
    {c: TweenerComponent, d: {enabled: false, useUnadjustedFrameTime: true}}
], children: [
    {tag: "worldCamera", components: [
        {c: TransformComponent, d: {scaleX: 128, scaleY: 128}},
        {c: CameraComponent, d: {depth: 0, clear: true, renderLayers: [LayerDefinitions.LAYER_BG, LayerDefinitions.LAYER_FLOOR,
            LayerDefinitions.LAYER_FLOOR_OBJECTS, LayerDefinitions.LAYER_LOS, LayerDefinitions.LAYER_OBJECTS,
            LayerDefinitions.LAYER_GOONS, LayerDefinitions.LAYER_OVERHEAD, LayerDefinitions.LAYER_IN_GAME_UI]}}
    ]},
    {tag: "lightingCamera", components: [
        {c: TransformComponent, d: {scaleX: 128, scaleY: 128}},
        {c: CameraComponent, d: {depth: 1, clear: true, backgroundColor: 0x8C8C9C, renderToTexture: true,
            renderLayers: [LayerDefinitions.LAYER_LIGHTING]}}
    ]},
    {tag: "audioListener", components: [
        {c: TransformComponent},
        {c: AudioListenerComponent}
    ]}
]};
var uiCamera = {components: [
    {c: TransformComponent},
    {c: CameraComponent, d: {depth: 2, clear: false, screenProjection: true, virtualWidth: 1280, virtualHeight: 800,
        renderLayers: [LayerDefinitions.LAYER_UI]}}
]};
