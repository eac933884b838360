package definitions;

// The heist's screen furniture: the HUD root with its loot counter, pause sign and button and the
// help screen; the demo's logo; the objective panel's texts; the hideout's store and
// hiring screens with their tiles, cards and markers, and the buttons that open them; and the
// score scene's roll-up. All on the screen layer, in virtual pixels.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.core.TweenerComponent;
import tarnwick.engine.core.EasingFunctions;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import tarnwick.engine.rendering.TextAlign;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import vesker.components.InventoryComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;

var hudFont = {
    sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI};
var hudSmallFont = {
    sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI};

// --- The HUD root ------------------------------------------------------------------------------
// The HUD places its parts on every resize; the positions here are where they start.
// The controls: the root's picture (the ui sheet's "helpScreen") and, as its second child, the
// hint that a key goes on, below it (the first child only holds that place). It shows behind the
// ready prompt; answering the prompt or a cinematic hides it all, and a cinematic takes the hint
// away; the help button shows the picture again. The HUD centres it.
var helpScreen = {name: "helpScreen", components: [
    {c: TransformComponent, d: {x: 640, y: 400}},
    {c: SpriteComponent, d: {sheet: "ui", name: "helpScreen", layer: LayerDefinitions.LAYER_UI}}
], children: [
    {tag: "helpAnchor", components: [{c: TransformComponent}]},
    {tag: "helpHint", components: [{c: TransformComponent, d: {y: 200}},
        {c: PixelTextComponent, d: {text: "$helpPressAKey", fontDefinition: hudFont, align: TextAlign.center}}]}
]};

var veskerHUD = {name: "veskerHUD", components: [
    {c: TransformComponent}
], children: [
    {name: "lootCounter", components: [
        {c: TransformComponent, d: {x: 20, y: 20}},
        {c: PixelTextComponent, d: {text: "$0", fontDefinition: hudFont}}
    ]},
    // A plate that says the heist is paused and how to go on; shown only while paused.
    {name: "pauseIndicator", components: [
        {c: TransformComponent, d: {x: 400, y: 60}},
        {c: SpriteComponent, d: {sheet: "ui", name: "ui-pause-indicator", layer: LayerDefinitions.LAYER_UI, visible: false}}
    ]},
    // Two bars while the heist runs, a play arrow while it is paused; the click box is the button.
    {name: "pauseButton", extend: uiButton, components: [
        {c: TransformComponent, d: {x: 760, y: 20}},
        {c: SpriteComponent, d: {sheet: "ui", name: "pauseButton", defaultAnimationName: "pause", layer: LayerDefinitions.LAYER_UI}},
        {c: ColliderComponent, d: {width: 56, height: 56}}
    ]},
    {extend: helpScreen}
]};
var quendrelOverlayLogo = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ui_title", name: "logo", alpha: 0.6, layer: LayerDefinitions.LAYER_UI}}
]};

// --- The objective panel -----------------------------------------------------------------------
var intelOverlayHeader = {components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "$intelHeader", fontDefinition: hudFont, align: TextAlign.right}}
]};
var intelOverlay = {components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "", fontDefinition: hudSmallFont, align: TextAlign.right}}
]};
var objectiveOverlayHeader = {components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "$objectivesHeader", fontDefinition: hudFont, align: TextAlign.right}}
]};
var objectiveOverlay = {components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "", fontDefinition: hudSmallFont, align: TextAlign.right}}
]};

// --- The hideout's buttons ---------------------------------------------------------------------
// Side by side at the top of the screen, clear of the store's and the hiring screen's panels and
// of the HUD's bottom row; each word centred on its own click box, the two boxes 60 apart.
var hideoutHire = {extend: uiButton, name: "hideoutHire", components: [
    {c: TransformComponent, d: {x: 780, y: 40}},
    {c: PixelTextComponent, d: {text: "$hideoutHire", align: TextAlign.center, fontDefinition: hudFont}}
]};
var hideoutStore = {extend: uiButton, name: "hideoutStore", components: [
    {c: TransformComponent, d: {x: 500, y: 40}},
    {c: PixelTextComponent, d: {text: "$hideoutStore", align: TextAlign.center, fontDefinition: hudFont}}
]};

// --- The store ---------------------------------------------------------------------------------
var storeButton = {extend: uiButton, components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "", fontDefinition: hudFont}}
]};
// Slides up from below the screen; the store sets the tween's two positions.
var storeScreen = {components: [
    {c: TransformComponent},
    {c: TweenerComponent, d: {component: "TransformComponent", field: "localPosition", values: [{x: 0, y: 0}, {x: 0, y: 0}],
        duration: 0.5, easing: EasingFunctions.easeOut, useUnadjustedFrameTime: true}}
], children: [
    {components: [
        {c: TransformComponent},
        {c: SpriteComponent, d: {sheet: "ui_storeImages", name: "storeBackground", layer: LayerDefinitions.LAYER_UI}}
    ]},
    {tag: "storeTitle", components: [
        {c: TransformComponent, d: {y: -230}},
        {c: PixelTextComponent, d: {text: "$storeTitle", fontDefinition: hudFont}}
    ]},
    {tag: "emptyBits", components: [
        {c: TransformComponent, d: {y: 200}},
        {c: PixelTextComponent, d: {text: "$storeEmptyBits", fontDefinition: hudSmallFont}}
    ]},
    {tag: "emptyBitsPg2", components: [
        {c: TransformComponent, d: {y: 200}},
        {c: PixelTextComponent, d: {text: "$storeEmptyBitsPg2", fontDefinition: hudSmallFont}}
    ]},
    {tag: "totalPrice", components: [
        {c: TransformComponent, d: {x: 200, y: 230}},
        {c: PixelTextComponent, d: {text: "$0", fontDefinition: hudFont}},
        {c: TweenerComponent, d: {component: "TransformComponent", field: "simpleLocalScale", values: [1.3, 1], duration: 0.2}}
    ]},
    {name: "BuyStoreItems", extend: storeButton, components: [
        {c: TransformComponent, d: {x: 200, y: 270}}, {c: PixelTextComponent, d: {text: "$storeBuy"}}]},
    {name: "CloseStore", extend: storeButton, components: [
        {c: TransformComponent, d: {x: 280, y: -250}}, {c: PixelTextComponent, d: {text: "$storeClose"}}]},
    {name: "NextStorePage", extend: storeButton, components: [
        {c: TransformComponent, d: {x: 300, y: 0}}, {c: PixelTextComponent, d: {text: "$storeNextPage"}}]},
    {name: "PreviousStorePage", extend: storeButton, components: [
        {c: TransformComponent, d: {x: -300, y: 0}}, {c: PixelTextComponent, d: {text: "$storePreviousPage"}}]}
]};
// One tile of the store: the item's picture, the selection marker and the count.
var storeTile = {extend: uiButton, components: [
    {c: TransformComponent}
], children: [
    {tag: "storeSelected", components: [
        {c: TransformComponent},
        {c: SpriteComponent, d: {sheet: "ui", name: "ui-waypoint-mid", alpha: 0, layer: LayerDefinitions.LAYER_UI}}
    ]},
    {tag: "storeNumber", components: [
        {c: TransformComponent, d: {x: 30, y: 30}},
        {c: PixelTextComponent, d: {text: "", fontDefinition: hudSmallFont, align: TextAlign.right}}
    ]}
]};
var storeTileLockpick = {extend: storeTile, children: [
    {components: [{c: TransformComponent}, {c: SpriteComponent, d: {sheet: "ui", name: "ui-menu-item-action-lockpick",
        layer: LayerDefinitions.LAYER_UI}}]}
]};
var storeTilePistol = {extend: storeTile, children: [
    {components: [{c: TransformComponent}, {c: SpriteComponent, d: {sheet: "ui", name: "ui-menu-item-action-shoot",
        layer: LayerDefinitions.LAYER_UI}}]}
]};
var storeTileAmmo = {extend: storeTile, children: [
    {components: [{c: TransformComponent}, {c: SpriteComponent, d: {sheet: "ui", name: "ui-action-pickup-nocenter",
        layer: LayerDefinitions.LAYER_UI}}]}
]};
var storeTileBat = {extend: storeTile, children: [
    {components: [{c: TransformComponent}, {c: SpriteComponent, d: {sheet: "ui", name: "ui-menu-item-action-melee",
        layer: LayerDefinitions.LAYER_UI}}]}
]};
var storeTileDrill = {extend: storeTile, children: [
    {components: [{c: TransformComponent}, {c: SpriteComponent, d: {sheet: "ui", name: "ui-menu-item-action-drill",
        layer: LayerDefinitions.LAYER_UI}}]}
]};
var storeTileShotgun = {extend: storeTile, children: [
    {components: [{c: TransformComponent}, {c: SpriteComponent, d: {sheet: "ui", name: "ui-menu-item-action-shoot",
        tint: 0xD0A060, layer: LayerDefinitions.LAYER_UI}}]}
]};
var storeTileUniform = {extend: storeTile, children: [
    {components: [{c: TransformComponent}, {c: SpriteComponent, d: {sheet: "ui", name: "ui-base-icon-incognito",
        layer: LayerDefinitions.LAYER_UI}}]}
]};
// The box the bought items come in, beside the hideout's door; a crew member takes from it.
var storeLootBox = {components: [
    {c: TransformComponent, d: {x: 8, y: -8}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-menu-item-action-bag", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: false}},
    {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_STATIC_OBSTACLE,
        collidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS]}},
    {c: InventoryComponent, d: {maxSize: 20}}
]};

// --- Hiring ------------------------------------------------------------------------------------
var hireScreen = {components: [
    {c: TransformComponent},
    {c: TweenerComponent, d: {component: "TransformComponent", field: "localPosition", values: [{x: 0, y: 0}, {x: 0, y: 0}],
        duration: 0.5, easing: EasingFunctions.easeOut, useUnadjustedFrameTime: true}}
], children: [
    {components: [
        {c: TransformComponent},
        {c: SpriteComponent, d: {sheet: "ui_storeImages", name: "hireBackground", layer: LayerDefinitions.LAYER_UI}}
    ]},
    {name: "AcceptHire", extend: storeButton, components: [
        {c: TransformComponent, d: {x: 200, y: 300}}, {c: PixelTextComponent, d: {text: "$hireAccept"}}]},
    {name: "CancelHire", extend: storeButton, components: [
        {c: TransformComponent, d: {x: -200, y: 300}}, {c: PixelTextComponent, d: {text: "$hireCancel"}}]}
]};
var hireStar = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ui", name: "ui-waypoint-mid", alpha: 0.25, layer: LayerDefinitions.LAYER_UI}}
]};
var hireStars = {components: [
    {c: TransformComponent}
]};
// One candidate: portrait, name, price, quote, three rows of three stars.
var charInfo = {extend: uiButton, components: [
    {c: TransformComponent}
], children: [
    {name: "goonMugShot", components: [
        {c: TransformComponent, d: {x: -220}},
        {c: SpriteComponent, d: {sheet: "ui_faces", name: "mugshot", layer: LayerDefinitions.LAYER_UI}}
    ]},
    {name: "goonName", components: [
        {c: TransformComponent, d: {x: -160, y: -40}},
        {c: PixelTextComponent, d: {text: "", fontDefinition: hudFont}}
    ]},
    {name: "goonPrice", components: [
        {c: TransformComponent, d: {x: 200, y: -40}},
        {c: PixelTextComponent, d: {text: "", fontDefinition: hudFont}}
    ]},
    {name: "goonQuote", components: [
        {c: TransformComponent, d: {x: -160, y: 40}},
        {c: PixelTextComponent, d: {text: "", fontDefinition: hudSmallFont, align: TextAlign.right}}
    ]},
    {tag: "goonStats", components: [{c: TransformComponent, d: {x: 120}}], children: [
        {tag: "goonAccuracy", extend: hireStars, components: [{c: TransformComponent, d: {y: -20}}], children: [
            {tag: "goonAccuracyStar1", extend: hireStar, components: [{c: TransformComponent, d: {x: 0}}]},
            {tag: "goonAccuracyStar2", extend: hireStar, components: [{c: TransformComponent, d: {x: 20}}]},
            {tag: "goonAccuracyStar3", extend: hireStar, components: [{c: TransformComponent, d: {x: 40}}]}
        ]},
        {tag: "goonHealth", extend: hireStars, components: [{c: TransformComponent, d: {y: 0}}], children: [
            {tag: "goonHealthStar1", extend: hireStar, components: [{c: TransformComponent, d: {x: 0}}]},
            {tag: "goonHealthStar2", extend: hireStar, components: [{c: TransformComponent, d: {x: 20}}]},
            {tag: "goonHealthStar3", extend: hireStar, components: [{c: TransformComponent, d: {x: 40}}]}
        ]},
        {tag: "goonSpeed", extend: hireStars, components: [{c: TransformComponent, d: {y: 20}}], children: [
            {tag: "goonSpeedStar1", extend: hireStar, components: [{c: TransformComponent, d: {x: 0}}]},
            {tag: "goonSpeedStar2", extend: hireStar, components: [{c: TransformComponent, d: {x: 20}}]},
            {tag: "goonSpeedStar3", extend: hireStar, components: [{c: TransformComponent, d: {x: 40}}]}
        ]}
    ]}
]};
var hireItemIcon = {components: [
    {c: TransformComponent, d: {x: -160, y: 10, scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "ui", name: "ui-menu-item-action-use", layer: LayerDefinitions.LAYER_UI}}
]};
var hireSelected = {name: "HireSelected", components: [
    {c: TransformComponent, d: {x: 260}},
    {c: SpriteComponent, d: {sheet: "ui", name: "ui-waypoint-mid", layer: LayerDefinitions.LAYER_UI}}
]};
var hireDeselected = {name: "HireDeselected", components: [
    {c: TransformComponent, d: {x: 260}},
    {c: SpriteComponent, d: {sheet: "ui", name: "ui-waypoint-mid", alpha: 0.25, layer: LayerDefinitions.LAYER_UI}}
]};

// --- The score scene's roll-up -----------------------------------------------------------------
// The roll-up takes each line out of the engine until its turn, which detaches it from the
// container: each line's own position is where it shows, centred on the virtual screen.
var scoreLine = {components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "", align: TextAlign.center, fontDefinition: hudFont}}
]};
var finalScoreContainer = {name: "finalScoreContainer", components: [
    {c: TransformComponent}
], children: [
    {tag: "heistsScore", extend: scoreLine, components: [{c: TransformComponent, d: {x: 640, y: 260}}]},
    {tag: "knoxScore", extend: scoreLine, components: [{c: TransformComponent, d: {x: 640, y: 330}}]},
    {tag: "playtime", extend: scoreLine, components: [{c: TransformComponent, d: {x: 640, y: 400}}]},
    {tag: "discover", extend: scoreLine, components: [{c: TransformComponent, d: {x: 640, y: 470}}]},
    {tag: "greens", extend: scoreLine, components: [{c: TransformComponent, d: {x: 640, y: 540}}]}
]};
