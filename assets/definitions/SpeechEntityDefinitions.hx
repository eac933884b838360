package definitions;

// The speech bubbles: the four pieces the speaking system builds a bubble from around a line,
// and one sample line. The pieces' sprites are in the atlas "fxUI" of the mission sheets that
// every level loads (scripts/make-speech-sprites.py), 16 pixels at 128 to the unit and drawn
// at scale 0.8, so that a middle piece is as wide as the 0.1 step at which the bubble places
// them. The bubble's left end is scaled 1.8 by the speaking system, so in the line's own frame
// a bubble is 0.18 units high (under the 0.19 between stacked lines) and gives each byte of
// text 0.18 units; the text is drawn with the levels' world font "fonts" (128 to the unit).
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import tarnwick.engine.rendering.TextAlign;
import vesker.LayerDefinitions;

// The bubble's pieces stand behind the text (lower zIndex), on the in-game interface layer.
var speechBubbleLeftEnd = {components: [
    {c: TransformComponent, d: {zIndex: 1}},
    {c: SpriteComponent, d: {sheet: "fxUI", scale: 0.8, name: "bubbleLeft", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
]};
var speechBubbleMid = {components: [
    {c: TransformComponent, d: {zIndex: 1}},
    {c: SpriteComponent, d: {sheet: "fxUI", scale: 0.8, name: "bubbleMid", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
]};
var speechBubbleRightEnd = {components: [
    {c: TransformComponent, d: {zIndex: 1}},
    {c: SpriteComponent, d: {sheet: "fxUI", scale: 0.8, name: "bubbleRight", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
]};
// The tail under the newest line, pointing down at the speaker.
var speechBubbleArrow = {components: [
    {c: TransformComponent, d: {zIndex: 2}},
    {c: SpriteComponent, d: {sheet: "fxUI", scale: 0.8, name: "bubbleArrow", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
]};
// A line as the planner's speak step hands it over: the text centred on the line's origin.
var speechHey = {components: [
    {c: TransformComponent, d: {zIndex: 3}},
    {c: PixelTextComponent, d: {text: "Hey!", align: TextAlign.center,
        fontDefinition: {sheet: "fonts", layer: LayerDefinitions.LAYER_IN_GAME_UI, tint: 0x111111}}}
]};
// What a guard says when something made him suspicious (the guards' AI script queues it).
var guardHuh = {extend: speechHey, components: [
    {c: PixelTextComponent, d: {text: "Huh?"}}
]};
