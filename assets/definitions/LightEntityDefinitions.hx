package definitions;

// Lights: pictures on the lighting layer, drawn by the lighting camera into the light texture
// that the level lays over the world. A round lamp, a cone (a torch or a headlight) and a
// dim room light that the maps place. The atlas names its frames "light_round" and
// "light_cone": the sprite "light", whose animations are "round" and "cone".
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.rendering.LightSourceComponent;
import vesker.LayerDefinitions;

var lightRound = {components: [
    {c: TransformComponent, d: {scaleX: 4, scaleY: 4}},
    {c: SpriteComponent, d: {sheet: "lights", name: "light", defaultAnimationName: "round", layer: LayerDefinitions.LAYER_LIGHTING}},
    {c: LightSourceComponent}
]};
var lightCone = {components: [
    {c: TransformComponent, d: {scaleX: 3, scaleY: 3}},
    {c: SpriteComponent, d: {sheet: "lights", name: "light", defaultAnimationName: "cone", layer: LayerDefinitions.LAYER_LIGHTING}},
    {c: LightSourceComponent}
]};
var lightRoom = {extend: lightRound, components: [
    {c: TransformComponent, d: {scaleX: 8, scaleY: 8}},
    {c: SpriteComponent, d: {alpha: 0.6}}
]};
