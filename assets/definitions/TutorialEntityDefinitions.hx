package definitions;

// The tutorials' hints, texts on the world that the maps place beside what they explain, and
// the jail's button that skips the tutorial straight to the city map (the HUD finds it by its
// tag "skipToMap").
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import tarnwick.engine.rendering.TextAlign;
import tarnwick.engine.physics.ColliderComponent;
import vesker.LayerDefinitions;

// The hint's font is measured in pixels: the transform brings it to game units (128 a unit).
var tutorialHint = {components: [
    {c: TransformComponent, d: {scaleX: 0.0078125, scaleY: 0.0078125}},
    {c: PixelTextComponent, d: {text: "", fontDefinition: {sheet: "fontHand", layer: LayerDefinitions.LAYER_IN_GAME_UI}}}
]};
var tutorialHintSelect = {
    extend: tutorialHint, components: [{c: PixelTextComponent, d: {text: "$tutorialSelect"}}]};
var tutorialHintMove = {
    extend: tutorialHint, components: [{c: PixelTextComponent, d: {text: "$tutorialMove"}}]};
var tutorialHintDoor = {
    extend: tutorialHint, components: [{c: PixelTextComponent, d: {text: "$tutorialDoor"}}]};
var tutorialHintLoot = {
    extend: tutorialHint, components: [{c: PixelTextComponent, d: {text: "$tutorialLoot"}}]};
var tutorialHintCar = {
    extend: tutorialHint, components: [{c: PixelTextComponent, d: {text: "$tutorialCar"}}]};
var skipTutorial = {extend: uiButton, tag: "skipToMap", components: [
    {c: TransformComponent, d: {x: 700, y: 40}},
    {c: PixelTextComponent, d: {text: "$skipTutorial", align: TextAlign.center, fontDefinition: {sheet: "ui_fontGreasyStroke",
        layer: LayerDefinitions.LAYER_UI, scale: 0.5}}},
    {c: ColliderComponent, d: {width: 360}},
]};
