package definitions;

// The screens of assets/cinematics.json: a panel and lines of text on the screen layer, shown
// one set after another before a level starts, centred on the 1280 x 800 screen. The
// controls close the first level's set ("cinematicHelp"); the HUD keeps its own help screen.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import tarnwick.engine.rendering.TextAlign;
import vesker.LayerDefinitions;

// The stroked font is drawn at 56 pixels: at half its size here, as the other screens draw it.
var cinematicFont = {
    sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI, scale: 0.5};
// A panel; its scale is four times its size in screen pixels (the fx atlas's 32-pixel panel
// is drawn at 128 pixels per unit).
var cinematicPanel = {components: [
    {c: TransformComponent, d: {scaleX: 3840, scaleY: 960}},
    {c: SpriteComponent, d: {sheet: "fx", name: "panel", layer: LayerDefinitions.LAYER_UI}}
]};
var cinematicLine = {components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "", fontDefinition: cinematicFont, align: TextAlign.center}}
]};

// The title and its caption are one set, shown together: the title above, the caption below.
var cinematicMinimartTitle = {components: [{c: TransformComponent, d: {x: 640, y: 330}}], children: [
    {extend: cinematicPanel},
    {extend: cinematicLine, components: [{c: PixelTextComponent, d: {text: "$cinematicMinimartTitle"}}]}
]};
var cinematicMinimartCaption = {components: [{c: TransformComponent, d: {x: 640, y: 520}}], children: [
    {extend: cinematicPanel, components: [{c: TransformComponent, d: {scaleY: 480}}]},
    {extend: cinematicLine, components: [{c: PixelTextComponent, d: {text: "$cinematicMinimartCaption"}}]}
]};
var cinematicMinimartBriefing = {components: [{c: TransformComponent, d: {x: 640, y: 400}}], children: [
    {extend: cinematicPanel, components: [{c: TransformComponent, d: {scaleX: 4480, scaleY: 1920}}]},
    {extend: cinematicLine, components: [{c: PixelTextComponent, d: {text: "$cinematicMinimartBriefing"}}]}
]};
var cinematicVanTitle = {components: [{c: TransformComponent, d: {x: 640, y: 400}}], children: [
    {extend: cinematicPanel},
    {extend: cinematicLine, components: [{c: PixelTextComponent, d: {text: "$cinematicVanTitle"}}]}
]};
var cinematicVanBriefing = {components: [{c: TransformComponent, d: {x: 640, y: 400}}], children: [
    {extend: cinematicPanel, components: [{c: TransformComponent, d: {scaleX: 4480, scaleY: 1920}}]},
    {extend: cinematicLine, components: [{c: PixelTextComponent, d: {text: "$cinematicVanBriefing"}}]}
]};
var cinematicHelp = {components: [
    {c: TransformComponent, d: {x: 640, y: 400}},
    {c: SpriteComponent, d: {sheet: "ui", name: "helpScreen", layer: LayerDefinitions.LAYER_UI}}
]};
