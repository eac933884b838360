package definitions;

// The screens of assets/cinematics.json: a panel and lines of text on the screen layer, shown
// one set after another before a level starts, and the help screen that closes the first
// level's set (the HUD finds it by its name; its second child is the hint that a key closes
// it, which the first cinematic takes away).
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import tarnwick.engine.rendering.TextAlign;
import vesker.LayerDefinitions;

var cinematicFont = {
    sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI};
// A panel of the given size in screen pixels (the fx atlas holds 128 pixels per unit).
var cinematicPanel = {components: [
    {c: TransformComponent, d: {scaleX: 960, scaleY: 240}},
    {c: SpriteComponent, d: {sheet: "fx", name: "panel", layer: LayerDefinitions.LAYER_UI}}
]};
var cinematicLine = {components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "", fontDefinition: cinematicFont, align: TextAlign.center}}
]};

var cinematicMinimartTitle = {components: [{c: TransformComponent}], children: [
    {extend: cinematicPanel},
    {extend: cinematicLine, components: [{c: PixelTextComponent, d: {text: "$cinematicMinimartTitle"}}]}
]};
var cinematicMinimartCaption = {components: [{c: TransformComponent}], children: [
    {extend: cinematicPanel, components: [{c: TransformComponent, d: {scaleY: 120}}]},
    {extend: cinematicLine, components: [{c: PixelTextComponent, d: {text: "$cinematicMinimartCaption"}}]}
]};
var cinematicMinimartBriefing = {components: [{c: TransformComponent}], children: [
    {extend: cinematicPanel, components: [{c: TransformComponent, d: {scaleX: 1120, scaleY: 480}}]},
    {extend: cinematicLine, components: [{c: PixelTextComponent, d: {text: "$cinematicMinimartBriefing"}}]}
]};
var cinematicVanTitle = {components: [{c: TransformComponent}], children: [
    {extend: cinematicPanel},
    {extend: cinematicLine, components: [{c: PixelTextComponent, d: {text: "$cinematicVanTitle"}}]}
]};
var cinematicVanBriefing = {components: [{c: TransformComponent}], children: [
    {extend: cinematicPanel, components: [{c: TransformComponent, d: {scaleX: 1120, scaleY: 480}}]},
    {extend: cinematicLine, components: [{c: PixelTextComponent, d: {text: "$cinematicVanBriefing"}}]}
]};
var helpScreen = {name: "helpScreen", components: [{c: TransformComponent}], children: [
    {extend: cinematicPanel, components: [{c: TransformComponent, d: {scaleX: 1120, scaleY: 640}}]},
    {extend: cinematicLine, components: [{c: TransformComponent, d: {y: -30}},
        {c: PixelTextComponent, d: {text: "$helpPressAKey"}}]},
    {extend: cinematicLine, components: [{c: TransformComponent, d: {y: 40}},
        {c: PixelTextComponent, d: {text: "$helpSelect"}}]},
    {extend: cinematicLine, components: [{c: TransformComponent, d: {y: 10}},
        {c: PixelTextComponent, d: {text: "$helpAct"}}]}
]};
