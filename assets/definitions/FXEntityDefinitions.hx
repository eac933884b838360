package definitions;

// Short effects: blood on the floor, a bullet's hit, a muzzle flash, a spent shell and a puff
// of smoke. Each one removes itself after its lifetime.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.core.TweenerComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.game.TimerDestroyerComponent;
import vesker.LayerDefinitions;

var bloodSplat = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "fx", name: "blood", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: TimerDestroyerComponent, d: {lifetime: 30}}
]};
var bulletHit = {components: [
    {c: TransformComponent, d: {scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "fx", name: "blow", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: TimerDestroyerComponent, d: {lifetime: 0.15}}
]};
var gunFlash = {components: [
    {c: TransformComponent, d: {scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "lights", name: "light_cone", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: TimerDestroyerComponent, d: {lifetime: 0.05}}
]};
var shellCasing = {components: [
    {c: TransformComponent, d: {scaleX: 0.3, scaleY: 0.3}},
    {c: SpriteComponent, d: {sheet: "fx", name: "bullet", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: TimerDestroyerComponent, d: {lifetime: 3}}
]};
var smokePuff = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "fx", name: "panel", alpha: 0.5, layer: LayerDefinitions.LAYER_OVERHEAD}},
    {c: TweenerComponent, d: {component: "SpriteComponent", field: "alpha", values: [0.5, 0], duration: 1}},
    {c: TimerDestroyerComponent, d: {lifetime: 1}}
]};
