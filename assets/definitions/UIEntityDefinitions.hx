package definitions;

// The screens outside play: the title menu with its load-game list, the loading texts, the
// maker's logo, the pause menu, the getaway question, the level's ready prompt and reset
// button, the refusal messages of the store and hiring, and the save icon. Everything here is
// drawn by the screen camera (LAYER_UI), in virtual pixels; entries are texts in the
// interface fonts, so they need no pictures of their own.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.core.TweenerComponent;
import tarnwick.engine.core.EasingFunctions;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import tarnwick.engine.rendering.TextAlign;
import tarnwick.engine.rendering.ScrollViewParentComponent;
import tarnwick.engine.control.ClickableComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;

// The font of every screen text; each text entity takes a copy, so a dimmed entry tints its own.
// The stroked font's sheet is drawn at 56 pixels, for the results' lines that the HUD sizes
// from it; the screens draw it at half (28 pixels).
var uiFont = {
    sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI, scale: 0.5};
var uiSmallFont = {
    sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI};

// A button: the pointer is over it while its sensor box touches the pointer's; the box is in
// the entity's own units (screen pixels here) and grows with a hover animation. Its body is on
// the screen layer, so it lives in the screen physics space with the screen pointer.
var uiButton = {
    components: [
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true, layer: LayerDefinitions.LAYER_UI}},
    {c: ColliderComponent, d: {width: 220, height: 40, collisionGroup: CollisionCategoryDefinitions.CC_UI,
        senses: [CollisionCategoryDefinitions.CC_MOUSE]}},
    {c: ClickableComponent, d: {animateOnHover: true}}
]};

// --- Anchors and the version -------------------------------------------------------------------
var screenAnchor = {components: [
    {c: TransformComponent}
]};
// Above the screens' backdrops, which come into the engine after it.
var titleVersion = {components: [
    {c: TransformComponent, d: {x: 12, y: -12, zIndex: 1}},
    {c: PixelTextComponent, d: {text: "$titleVersion", fontDefinition: uiSmallFont}}
]};

// --- The title menu ----------------------------------------------------------------------------
var titleScreen = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ui_title", name: "titleScreen", layer: LayerDefinitions.LAYER_UI}}
]};
// A menu entry: a button whose text grows while the pointer is over it. The text is centred
// across the entity, so the button's sensor box (centred on it too) covers what is drawn.
var titleMenuEntry = {extend: uiButton, components: [
    {c: TransformComponent, d: {x: 0, y: 60}},
    {c: PixelTextComponent, d: {text: "", fontDefinition: uiFont, align: TextAlign.center}}
]};
var titleMenuNew = {extend: titleMenuEntry, components: [
    {c: TransformComponent, d: {y: 40}},
    {c: PixelTextComponent, d: {text: "$titleMenuNew"}}
]};
var titleMenuContinue = {extend: titleMenuEntry, components: [
    {c: TransformComponent, d: {y: 90}},
    {c: PixelTextComponent, d: {text: "$titleMenuContinue"}}
]};
var titleMenuLoad = {extend: titleMenuEntry, components: [
    {c: TransformComponent, d: {y: 140}},
    {c: PixelTextComponent, d: {text: "$titleMenuLoad"}}
]};
var titleMenuExit = {extend: titleMenuEntry, components: [
    {c: TransformComponent, d: {y: 190}},
    {c: PixelTextComponent, d: {text: "$titleMenuExit"}}
]};

// --- The load-game screen ----------------------------------------------------------------------
// The dimmers are an 8 x 8 black picture scaled past the 1280 x 800 screen from their centre
// (a collider keeps its own size: the transform's scale draws the picture only).
var titleMenuLoadGameBG = {components: [
    {c: TransformComponent, d: {scaleX: 200, scaleY: 130}},
    {c: SpriteComponent, d: {sheet: "ui_screen-dimm", name: "screenDimm", alpha: 0.93, layer: LayerDefinitions.LAYER_UI}}
]};
// The rows stand one under the other inside a scrolling list, in the screen's left half; the
// chosen save's details stand in the right half, clear of the longest row. The list is a
// window 300 pixels high, centred on its place, whose sensor box (over the rows) lets the
// pointer scroll it; the rows stack down from its top edge, 40 pixels apart.
var titleMenuLoadGameList = {extend: uiButton, components: [
    {c: TransformComponent, d: {x: -540, y: 30}},
    {c: ColliderComponent, d: {width: 540, height: 300, offsetX: 262}},
    {c: ClickableComponent, d: {animateOnHover: false}},
    {c: ScrollViewParentComponent, d: {childHeight: 40}}
]};
// The row's name is left-aligned from its place: the click box reaches to its right, over the
// longest level name with its date. A row lies above its list, so a click on it is the row's.
var titleMenuLoadGameElement = {extend: uiButton, components: [
    {c: TransformComponent, d: {zIndex: 1}},
    {c: ColliderComponent, d: {width: 540, offsetX: 262}}
], children: [
    {tag: "loadGameName", components: [
        {c: TransformComponent},
        {c: PixelTextComponent, d: {text: "", fontDefinition: uiFont}}
    ]}
]};
// The chosen save: its crew in a column, one slot every 50 pixels from 130 above the panel's
// place (so the first stands level with the list's first row), and the date and the money to
// the right of the crew.
var titleMenuLoadGameDetails = {components: [
    {c: TransformComponent, d: {x: 60, y: 10}}
], children: [
    {tag: "loadGameDetailsDate", components: [
        {c: TransformComponent, d: {x: 260, y: -130}},
        {c: PixelTextComponent, d: {text: "", fontDefinition: uiSmallFont}}
    ]},
    {tag: "loadGameDetailsLoot", components: [
        {c: TransformComponent, d: {x: 260, y: -95}},
        {c: PixelTextComponent, d: {text: "", fontDefinition: uiFont}}
    ]}
]};
// One crew member of a save: the portrait, shrunk to fit the 50-pixel slot, and the name beside it.
var loadGameDetailsGoon = {components: [
    {c: TransformComponent}
], children: [
    {tag: "goonMugShot", components: [
        {c: TransformComponent, d: {scaleX: 0.7, scaleY: 0.7}},
        {c: SpriteComponent, d: {sheet: "ui_faces", name: "mugshot", layer: LayerDefinitions.LAYER_UI}}
    ]},
    {tag: "goonName", components: [
        {c: TransformComponent, d: {x: 32}},
        {c: PixelTextComponent, d: {text: "", fontDefinition: uiSmallFont}}
    ]}
]};
// Below the band the title's picture draws behind the menu's entries (which ends 222 below the
// centre), so that its rim does not run through the two buttons.
var titleMenuLoadGameAccept = {extend: titleMenuEntry, components: [
    {c: TransformComponent, d: {x: 160, y: 245}},
    {c: PixelTextComponent, d: {text: "$titleMenuLoadGameAccept"}}
]};
var titleMenuLoadGameBack = {extend: titleMenuEntry, components: [
    {c: TransformComponent, d: {x: -160, y: 245}},
    {c: PixelTextComponent, d: {text: "$titleMenuLoadGameBack"}}
]};

// --- Loading -----------------------------------------------------------------------------------
var howToPlay = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "howToPlay", name: "howToPlay", layer: LayerDefinitions.LAYER_UI}}
]};
// Placed at the bottom-right corner of the screen; it pulses while the next scene loads.
var loading = {components: [
    {c: TransformComponent, d: {x: -120, y: -40}},
    {c: PixelTextComponent, d: {text: "$loading", fontDefinition: uiFont, align: TextAlign.right}},
    {c: TweenerComponent, d: {component: "PixelTextComponent", field: "alpha", values: [1, 0.4, 1], duration: 1.2,
        repeat: true}}
]};
// The maker's logo, faded in.
var twLogoBoot = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ui_title", name: "twLogo", layer: LayerDefinitions.LAYER_UI}},
    {c: TweenerComponent, d: {component: "SpriteComponent", field: "alpha", values: [0, 1], duration: 1}}
]};
var earlyAccessBanner = {components: [
    {c: TransformComponent, d: {y: -200}},
    {c: PixelTextComponent, d: {text: "$earlyAccess", fontDefinition: uiSmallFont}}
]};

// --- The pause menu ----------------------------------------------------------------------------
// The labels start at the entry's place and run right, so the click box does too: from 10
// left of the place to 390 right of it, past the longest label.
var escMenuEntry = {extend: uiButton, components: [
    {c: TransformComponent, d: {zIndex: 60}},
    {c: PixelTextComponent, d: {text: "", fontDefinition: uiFont}},
    {c: ColliderComponent, d: {width: 400, height: 40, offsetX: 190}}
]};
// The backdrop of a screen that holds the game (the pause menu, the getaway question, the
// results): it dims the whole screen about its centre and takes every click that misses the
// screen's own entries. Screen parts stand at z 0; the backdrop at z 50 covers them, and what
// shows over it (entries, results, the objective panel) stands at z 60.
var escMenuBGGradientLowerZ = {components: [
    {c: TransformComponent, d: {scaleX: 200, scaleY: 130, zIndex: 50}},
    {c: SpriteComponent, d: {sheet: "ui_screen-dimm", name: "screenDimm", alpha: 0.8, layer: LayerDefinitions.LAYER_UI}},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true, layer: LayerDefinitions.LAYER_UI}},
    {c: ColliderComponent, d: {width: 1600, height: 1040, collisionGroup: CollisionCategoryDefinitions.CC_UI,
        senses: [CollisionCategoryDefinitions.CC_MOUSE]}},
    {c: ClickableComponent}
]};
// The menu stands at the screen's left (x 100), so its dimmer is moved to the screen's centre.
var escMenu = {components: [
    {c: TransformComponent}
], children: [
    {extend: escMenuBGGradientLowerZ, components: [{c: TransformComponent, d: {x: 540}}]},
    {tag: "escMenuContinue", extend: escMenuEntry, components: [
        {c: TransformComponent, d: {y: -150}}, {c: PixelTextComponent, d: {text: "$escMenuContinue"}}]},
    {tag: "escMenuHelp", extend: escMenuEntry, components: [
        {c: TransformComponent, d: {y: -100}}, {c: PixelTextComponent, d: {text: "$escMenuHelp"}}]},
    {tag: "escMenuReset", extend: escMenuEntry, components: [
        {c: TransformComponent, d: {y: -50}}, {c: PixelTextComponent, d: {text: "$escMenuReset"}}]},
    {tag: "escMenuFullscreen", extend: escMenuEntry, components: [
        {c: TransformComponent, d: {y: 0}}, {c: PixelTextComponent, d: {text: "$escMenuFullscreen"}}]},
    {tag: "escMenuMusic", extend: escMenuEntry, components: [
        {c: TransformComponent, d: {y: 50}}, {c: PixelTextComponent, d: {text: "$escMenuMusic"}}]},
    {tag: "escMenuToTitle", extend: escMenuEntry, components: [
        {c: TransformComponent, d: {y: 100}}, {c: PixelTextComponent, d: {text: "$escMenuToTitle"}}]},
    {tag: "escMenuQuit", extend: escMenuEntry, components: [
        {c: TransformComponent, d: {y: 150}}, {c: PixelTextComponent, d: {text: "$escMenuQuit"}}]},
    {tag: "escMenuCheatHalloween", extend: escMenuEntry, components: [
        {c: TransformComponent, d: {y: 200}}], children: [
        {tag: "escMenuCheatHalloweenText", components: [
            {c: TransformComponent, d: {zIndex: 60}},
            {c: PixelTextComponent, d: {text: "$escMenuCheatHalloween", fontDefinition: uiSmallFont}},
            {c: TweenerComponent, d: {component: "TransformComponent", field: "simpleLocalScale", values: [1.3, 1],
                duration: 0.3, easing: EasingFunctions.easeOut}}
        ]}
    ]}
]};

// --- The getaway question ----------------------------------------------------------------------
// In the middle of the 1280 x 800 screen: the HUD adds it without placing it.
var areyousure = {components: [
    {c: TransformComponent, d: {x: 640, y: 400}}
], children: [
    {extend: escMenuBGGradientLowerZ},
    {tag: "textfield", components: [
        {c: TransformComponent, d: {y: -60, zIndex: 60}},
        {c: PixelTextComponent, d: {text: "", fontDefinition: uiFont, align: TextAlign.center}}
    ]},
    {tag: "textfieldSmall", components: [
        {c: TransformComponent, d: {y: -20, zIndex: 60}},
        {c: PixelTextComponent, d: {text: "", fontDefinition: uiSmallFont, align: TextAlign.center}}
    ]},
    {tag: "yes", extend: escMenuEntry, components: [{c: TransformComponent, d: {x: -80, y: 40}},
        {c: PixelTextComponent, d: {align: TextAlign.center}}, {c: ColliderComponent, d: {width: 150, offsetX: 0}}]},
    {tag: "no", extend: escMenuEntry, components: [{c: TransformComponent, d: {x: 80, y: 40}},
        {c: PixelTextComponent, d: {align: TextAlign.center}}, {c: ColliderComponent, d: {width: 150, offsetX: 0}}]}
]};

// --- The level's prompts -----------------------------------------------------------------------
// Right-aligned at its place, so its click area lies to the left of it; drawn over the
// objectives' picture, which rests in the same corner until the level starts.
var ready = {extend: uiButton, components: [
    {c: TransformComponent, d: {zIndex: 5}},
    {c: PixelTextComponent, d: {text: "$ready", fontDefinition: uiFont, align: TextAlign.right}},
    {c: ColliderComponent, d: {width: 680, height: 40, offsetX: -330}},
    {c: TweenerComponent, d: {component: "TransformComponent", field: "simpleLocalScale", values: [1, 1.1, 1],
        duration: 1.5, repeat: true}}
]};
var resetButton = {extend: uiButton, components: [
    {c: TransformComponent, d: {zIndex: 60}},
    {c: ColliderComponent, d: {width: 420}},
    {c: PixelTextComponent, d: {text: "$resetButton", fontDefinition: uiFont}}
]};

// --- Refusals: a message that pops up and goes -------------------------------------------------
// Centred on its place (the screen's centre) on a panel of its own, over the screen it answers.
// It pops up, stays a moment and shrinks away, so it never lingers over what the player does next.
var UIOutOfCash = {components: [
    {c: TransformComponent, d: {zIndex: 20}},
    {c: PixelTextComponent, d: {text: "$UIOutOfCash", fontDefinition: uiFont, align: TextAlign.center}},
    {c: TweenerComponent, d: {component: "TransformComponent", field: "simpleLocalScale", values: [1.3, 1, 1, 1, 1, 0],
        duration: 0.3, easing: EasingFunctions.easeOut, useUnadjustedFrameTime: true}}
], children: [
    {components: [
        {c: TransformComponent, d: {zIndex: 19}},
        {c: SpriteComponent, d: {sheet: "ui_storeImages", name: "messagePanel", layer: LayerDefinitions.LAYER_UI}}
    ]}
]};
var UITooManyGoons = {extend: UIOutOfCash, components: [
    {c: PixelTextComponent, d: {text: "$UITooManyGoons"}}
]};

// The disk sign shown while the game writes a save.
var saveIcon = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ui", name: "ui-action-drop", layer: LayerDefinitions.LAYER_UI}},
    {c: TweenerComponent, d: {component: "SpriteComponent", field: "alpha", values: [1, 0], duration: 1.5}}
]};
