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
import tarnwick.engine.control.ClickableComponent;
import vesker.components.InventoryComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;

// At half the stroked sheet's 56 pixels, as every screen text (see uiFont).
var hudFont = {
    sheet: "ui_fontGreasyStroke", layer: LayerDefinitions.LAYER_UI, scale: 0.5};
var hudSmallFont = {
    sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI};
var hudGoldFont = {
    sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI, tint: 0xF2D04A};

// --- The HUD root ------------------------------------------------------------------------------
// The HUD places its parts on every resize; the positions here are where they start.
// The controls: the root's picture (the ui sheet's "helpScreen"). It shows behind the ready
// prompt, which alone says how to go on; answering the prompt or a cinematic hides it, and the
// help button shows it again. The HUD centres it. Its one child, the backdrop, switched on by
// the HUD while the help button shows the picture, takes the clicks beside it (over the level
// and the HUD, z 50 as the pause menu's), so the frozen heist below does not get them. (A
// cinematic takes a second child away: the help screen has none.)
var helpScreen = {name: "helpScreen", components: [
    {c: TransformComponent, d: {x: 640, y: 400}},
    {c: SpriteComponent, d: {sheet: "ui", name: "helpScreen", layer: LayerDefinitions.LAYER_UI}}
], children: [
    {tag: "helpBackdrop", components: [
        {c: TransformComponent, d: {zIndex: 50}},
        {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true, layer: LayerDefinitions.LAYER_UI}},
        {c: ColliderComponent, d: {width: 1600, height: 1040, collisionGroup: CollisionCategoryDefinitions.CC_UI,
            senses: [CollisionCategoryDefinitions.CC_MOUSE]}},
        {c: ClickableComponent, d: {enabled: false}}]}
]};

var veskerHUD = {name: "veskerHUD", components: [
    {c: TransformComponent}
], children: [
    {name: "lootCounter", components: [
        {c: TransformComponent, d: {x: 20, y: 20}},
        {c: PixelTextComponent, d: {text: "$0", fontDefinition: hudFont}}
    ]},
    // A plate that says the heist is paused; shown only while paused (the level waits paused
    // behind its ready prompt, which says how to go on).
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
// Over the pause menu's backdrop (z 50), which it shows with.
var intelOverlayHeader = {components: [
    {c: TransformComponent, d: {zIndex: 60}},
    {c: PixelTextComponent, d: {text: "$intelHeader", fontDefinition: hudFont, align: TextAlign.right}}
]};
var intelOverlay = {components: [
    {c: TransformComponent, d: {zIndex: 60}},
    {c: PixelTextComponent, d: {text: "", fontDefinition: hudSmallFont, align: TextAlign.right}}
]};
var objectiveOverlayHeader = {components: [
    {c: TransformComponent, d: {zIndex: 60}},
    {c: PixelTextComponent, d: {text: "$objectivesHeader", fontDefinition: hudFont, align: TextAlign.right}}
]};
var objectiveOverlay = {components: [
    {c: TransformComponent, d: {zIndex: 60}},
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
// A button's word is centred on its click box, and the box is narrow enough that two buttons of
// one row never share a pixel.
var storeButton = {extend: uiButton, components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "", fontDefinition: hudFont, align: TextAlign.center}},
    {c: ColliderComponent, d: {width: 150, height: 44}}
]};
// Slides up from below the screen; the store sets the tween's two positions. The panel is
// 760 x 580 around the screen's centre: the title and Close along its top, the tiles in two rows
// of four (their places are in the store table), the page buttons at its sides, the total and Buy
// at the bottom right. Its middle band, between the rows, is left free for the refusal message
// the store shows at the screen's centre.
// Under the store's and the hiring screen's parts (z -10): it dims the hideout and takes the
// clicks that miss the screen's own items, so no click beside the screen reaches the crew.
var modalScreenBackdrop = {components: [
    {c: TransformComponent, d: {scaleX: 200, scaleY: 130, zIndex: -10}},
    {c: SpriteComponent, d: {sheet: "ui_screen-dimm", name: "screenDimm", alpha: 0.5, layer: LayerDefinitions.LAYER_UI}},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true, layer: LayerDefinitions.LAYER_UI}},
    {c: ColliderComponent, d: {width: 1600, height: 1040, collisionGroup: CollisionCategoryDefinitions.CC_UI,
        senses: [CollisionCategoryDefinitions.CC_MOUSE]}},
    {c: ClickableComponent}
]};
var storeScreen = {components: [
    {c: TransformComponent},
    {c: TweenerComponent, d: {component: "TransformComponent", field: "localPosition", values: [{x: 0, y: 0}, {x: 0, y: 0}],
        duration: 0.5, easing: EasingFunctions.easeOut, useUnadjustedFrameTime: true}}
], children: [
    {extend: modalScreenBackdrop},
    {components: [
        {c: TransformComponent},
        {c: SpriteComponent, d: {sheet: "ui_storeImages", name: "storeBackground", layer: LayerDefinitions.LAYER_UI}}
    ]},
    {tag: "storeTitle", components: [
        {c: TransformComponent, d: {y: -250}},
        {c: PixelTextComponent, d: {text: "$storeTitle", fontDefinition: hudFont, align: TextAlign.center}}
    ]},
    {tag: "emptyBits", components: [
        {c: TransformComponent, d: {x: -200, y: 225}},
        {c: PixelTextComponent, d: {text: "$storeEmptyBits", fontDefinition: hudSmallFont, align: TextAlign.center}}
    ]},
    {tag: "emptyBitsPg2", components: [
        {c: TransformComponent, d: {x: -200, y: 225}},
        {c: PixelTextComponent, d: {text: "$storeEmptyBitsPg2", fontDefinition: hudSmallFont, align: TextAlign.center}}
    ]},
    {tag: "totalPrice", components: [
        {c: TransformComponent, d: {x: 250, y: 195}},
        {c: PixelTextComponent, d: {text: "$0", fontDefinition: hudFont, align: TextAlign.center}},
        {c: TweenerComponent, d: {component: "TransformComponent", field: "simpleLocalScale", values: [1.3, 1], duration: 0.2}}
    ]},
    {name: "BuyStoreItems", extend: storeButton, components: [
        {c: TransformComponent, d: {x: 250, y: 240}}, {c: PixelTextComponent, d: {text: "$storeBuy"}}]},
    {name: "CloseStore", extend: storeButton, components: [
        {c: TransformComponent, d: {x: 290, y: -250}}, {c: PixelTextComponent, d: {text: "$storeClose"}}]},
    {name: "NextStorePage", extend: storeButton, components: [
        {c: TransformComponent, d: {x: 310, y: 0}}, {c: ColliderComponent, d: {width: 110}},
        {c: PixelTextComponent, d: {text: "$storeNextPage"}}]},
    {name: "PreviousStorePage", extend: storeButton, components: [
        {c: TransformComponent, d: {x: -310, y: 0}}, {c: ColliderComponent, d: {width: 110}},
        {c: PixelTextComponent, d: {text: "$storePreviousPage"}}]}
]};
// One tile of the store: the selection frame behind the item's picture, the count beside it and,
// below it, the item's name and its price (the store writes the price from its table). The click
// box covers the picture and both lines.
var storeTile = {extend: uiButton, components: [
    {c: TransformComponent},
    {c: ColliderComponent, d: {width: 150, height: 118, offsetY: 16}}
], children: [
    {tag: "storeSelected", components: [
        {c: TransformComponent},
        {c: SpriteComponent, d: {sheet: "ui_storeImages", name: "storeSelected", alpha: 0, layer: LayerDefinitions.LAYER_UI}}
    ]},
    {tag: "storeNumber", components: [
        {c: TransformComponent, d: {x: 44, y: -30}},
        {c: PixelTextComponent, d: {text: "", fontDefinition: hudGoldFont}}
    ]},
    {tag: "storePrice", components: [
        {c: TransformComponent, d: {y: 64}},
        {c: PixelTextComponent, d: {text: "", fontDefinition: hudGoldFont, align: TextAlign.center}}
    ]}
]};
// Each tile's own children, after the shared ones: its picture and its name.
var storeTileLockpick = {extend: storeTile, children: [
    {components: [{c: TransformComponent}, {c: SpriteComponent, d: {sheet: "ui_storeImages", name: "storeLockpick",
        layer: LayerDefinitions.LAYER_UI}}]},
    {components: [{c: TransformComponent, d: {y: 46}},
        {c: PixelTextComponent, d: {text: "$storeItemLockpick", fontDefinition: hudSmallFont, align: TextAlign.center}}]}
]};
var storeTilePistol = {extend: storeTile, children: [
    {components: [{c: TransformComponent}, {c: SpriteComponent, d: {sheet: "ui_storeImages", name: "storePistol",
        layer: LayerDefinitions.LAYER_UI}}]},
    {components: [{c: TransformComponent, d: {y: 46}},
        {c: PixelTextComponent, d: {text: "$storeItemPistol", fontDefinition: hudSmallFont, align: TextAlign.center}}]}
]};
var storeTileAmmo = {extend: storeTile, children: [
    {components: [{c: TransformComponent}, {c: SpriteComponent, d: {sheet: "ui_storeImages", name: "storeAmmo",
        layer: LayerDefinitions.LAYER_UI}}]},
    {components: [{c: TransformComponent, d: {y: 46}},
        {c: PixelTextComponent, d: {text: "$storeItemAmmo", fontDefinition: hudSmallFont, align: TextAlign.center}}]}
]};
var storeTileBat = {extend: storeTile, children: [
    {components: [{c: TransformComponent}, {c: SpriteComponent, d: {sheet: "ui_storeImages", name: "storeBat",
        layer: LayerDefinitions.LAYER_UI}}]},
    {components: [{c: TransformComponent, d: {y: 46}},
        {c: PixelTextComponent, d: {text: "$storeItemBat", fontDefinition: hudSmallFont, align: TextAlign.center}}]}
]};
var storeTileDrill = {extend: storeTile, children: [
    {components: [{c: TransformComponent}, {c: SpriteComponent, d: {sheet: "ui_storeImages", name: "storeDrill",
        layer: LayerDefinitions.LAYER_UI}}]},
    {components: [{c: TransformComponent, d: {y: 46}},
        {c: PixelTextComponent, d: {text: "$storeItemDrill", fontDefinition: hudSmallFont, align: TextAlign.center}}]}
]};
var storeTileShotgun = {extend: storeTile, children: [
    {components: [{c: TransformComponent}, {c: SpriteComponent, d: {sheet: "ui_storeImages", name: "storeShotgun",
        layer: LayerDefinitions.LAYER_UI}}]},
    {components: [{c: TransformComponent, d: {y: 46}},
        {c: PixelTextComponent, d: {text: "$storeItemShotgun", fontDefinition: hudSmallFont, align: TextAlign.center}}]}
]};
var storeTileUniform = {extend: storeTile, children: [
    {components: [{c: TransformComponent}, {c: SpriteComponent, d: {sheet: "ui_storeImages", name: "storeDisguise",
        layer: LayerDefinitions.LAYER_UI}}]},
    {components: [{c: TransformComponent, d: {y: 46}},
        {c: PixelTextComponent, d: {text: "$storeItemUniform", fontDefinition: hudSmallFont, align: TextAlign.center}}]}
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
// Slides up from below the screen; the hiring system sets the tween's two positions and stands
// the three cards at y -100, 60 and 220. The panel behind them reaches from above the first card
// to below the two buttons, and ends above the HUD's bottom row.
var hireScreen = {components: [
    {c: TransformComponent},
    {c: TweenerComponent, d: {component: "TransformComponent", field: "localPosition", values: [{x: 0, y: 0}, {x: 0, y: 0}],
        duration: 0.5, easing: EasingFunctions.easeOut, useUnadjustedFrameTime: true}}
], children: [
    {extend: modalScreenBackdrop},
    {components: [
        {c: TransformComponent, d: {y: 85}},
        {c: SpriteComponent, d: {sheet: "ui_storeImages", name: "hireBackground", layer: LayerDefinitions.LAYER_UI}}
    ]},
    {name: "AcceptHire", extend: storeButton, components: [
        {c: TransformComponent, d: {x: 250, y: 302}}, {c: ColliderComponent, d: {width: 220, height: 36}},
        {c: PixelTextComponent, d: {text: "$hireAccept"}}]},
    {name: "CancelHire", extend: storeButton, components: [
        {c: TransformComponent, d: {x: -250, y: 302}}, {c: ColliderComponent, d: {height: 36}},
        {c: PixelTextComponent, d: {text: "$hireCancel"}}]}
]};
var hireStar = {components: [
    {c: TransformComponent, d: {scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "ui", name: "ui-waypoint-mid", alpha: 0.25, layer: LayerDefinitions.LAYER_UI}}
]};
var hireStars = {components: [
    {c: TransformComponent}
]};
// One candidate, a row 820 wide: portrait at the left; name and, below it, the quote (wrapped)
// (wrapped onto a second line, downward) and the kit's icons; the three rows of stars; the price
// at the right. Everything lies between y -25 and 60 of the card, so the refusal message at the
// screen's centre falls between the first two cards; the click box and the selection frame cover
// that band, and the click boxes of the cards and the buttons below them never meet.
var charInfo = {extend: uiButton, components: [
    {c: TransformComponent},
    {c: ColliderComponent, d: {width: 820, height: 90, offsetY: 17}}
], children: [
    {name: "goonMugShot", components: [
        {c: TransformComponent, d: {x: -350, y: 20}},
        {c: SpriteComponent, d: {sheet: "ui_faces", name: "mugshot", layer: LayerDefinitions.LAYER_UI}}
    ]},
    {name: "goonName", components: [
        {c: TransformComponent, d: {x: -290, y: -10}},
        {c: PixelTextComponent, d: {text: "", fontDefinition: hudFont}}
    ]},
    {name: "goonPrice", components: [
        {c: TransformComponent, d: {x: 315, y: -10}},
        {c: PixelTextComponent, d: {text: "", fontDefinition: hudFont, align: TextAlign.center}}
    ]},
    {name: "goonQuote", components: [
        {c: TransformComponent, d: {x: -290, y: 20}},
        {c: PixelTextComponent, d: {text: "", fontDefinition: hudSmallFont, textWrapping: 360, lineHeight: -17}}
    ]},
    {tag: "goonStats", components: [{c: TransformComponent, d: {x: 180, y: 17}}], children: [
        {tag: "goonAccuracy", extend: hireStars, components: [{c: TransformComponent, d: {y: -16}}], children: [
            {tag: "goonAccuracyStar1", extend: hireStar, components: [{c: TransformComponent, d: {x: 0}}]},
            {tag: "goonAccuracyStar2", extend: hireStar, components: [{c: TransformComponent, d: {x: 20}}]},
            {tag: "goonAccuracyStar3", extend: hireStar, components: [{c: TransformComponent, d: {x: 40}}]}
        ]},
        {tag: "goonHealth", extend: hireStars, components: [{c: TransformComponent, d: {y: 0}}], children: [
            {tag: "goonHealthStar1", extend: hireStar, components: [{c: TransformComponent, d: {x: 0}}]},
            {tag: "goonHealthStar2", extend: hireStar, components: [{c: TransformComponent, d: {x: 20}}]},
            {tag: "goonHealthStar3", extend: hireStar, components: [{c: TransformComponent, d: {x: 40}}]}
        ]},
        {tag: "goonSpeed", extend: hireStars, components: [{c: TransformComponent, d: {y: 16}}], children: [
            {tag: "goonSpeedStar1", extend: hireStar, components: [{c: TransformComponent, d: {x: 0}}]},
            {tag: "goonSpeedStar2", extend: hireStar, components: [{c: TransformComponent, d: {x: 20}}]},
            {tag: "goonSpeedStar3", extend: hireStar, components: [{c: TransformComponent, d: {x: 40}}]}
        ]}
    ]}
]};
// The first icon's place; the hiring system puts each next one 40 to the right.
var hireItemIcon = {components: [
    {c: TransformComponent, d: {x: -282, y: 52, scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "ui", name: "ui-menu-item-action-use", layer: LayerDefinitions.LAYER_UI}}
]};
// A chosen card is framed in gold; a card the player turned down, faintly.
var hireSelected = {name: "HireSelected", components: [
    {c: TransformComponent, d: {y: 17}},
    {c: SpriteComponent, d: {sheet: "ui_storeImages", name: "hireSelected", layer: LayerDefinitions.LAYER_UI}}
]};
var hireDeselected = {name: "HireDeselected", components: [
    {c: TransformComponent, d: {y: 17}},
    {c: SpriteComponent, d: {sheet: "ui_storeImages", name: "hireSelected", alpha: 0.2, layer: LayerDefinitions.LAYER_UI}}
]};

// --- The score scene's roll-up -----------------------------------------------------------------
// The roll-up takes each line out of the engine until its turn, which detaches it from the
// container: each line's own position is where it shows, in the upper part of the virtual
// screen. A line is its value, written from x 660 on, and its label, a child that ends at x 620:
// a table of two columns about the screen's middle, label and value coming in together. The first
// view looks at the crew, so they stand at the middle of the screen or, with the view held at the
// map's edge, below it: the lines stay above them.
var scoreLabelFont = {
    sheet: "ui_fontGreasyStroke", tint: 0xe1b96c, scale: 0.4, layer: LayerDefinitions.LAYER_UI};
var scoreLine = {components: [
    {c: TransformComponent, d: {x: 660}},
    {c: PixelTextComponent, d: {text: "", spacing: -2, fontDefinition: hudFont}}
]};
var scoreLabel = {components: [
    {c: TransformComponent, d: {x: -40, y: 2}},
    {c: PixelTextComponent, d: {text: "", align: TextAlign.right, spacing: -2, fontDefinition: scoreLabelFont}}
]};
var finalScoreContainer = {name: "finalScoreContainer", components: [
    {c: TransformComponent}
], children: [
    {tag: "heistsScore", extend: scoreLine, components: [{c: TransformComponent, d: {y: 105}}], children: [
        {extend: scoreLabel, components: [{c: PixelTextComponent, d: {text: "Money taken"}}]}]},
    {tag: "knoxScore", extend: scoreLine, components: [{c: TransformComponent, d: {y: 145}}], children: [
        {extend: scoreLabel, components: [{c: PixelTextComponent, d: {text: "Fort Knox haul"}}]}]},
    {tag: "playtime", extend: scoreLine, components: [{c: TransformComponent, d: {y: 185}}], children: [
        {extend: scoreLabel, components: [{c: PixelTextComponent, d: {text: "Time played"}}]}]},
    {tag: "discover", extend: scoreLine, components: [{c: TransformComponent, d: {y: 225}}], children: [
        {extend: scoreLabel, components: [{c: PixelTextComponent, d: {text: "Discovered"}}]}]},
    {tag: "greens", extend: scoreLine, components: [{c: TransformComponent, d: {y: 265}}], children: [
        {extend: scoreLabel, components: [{c: PixelTextComponent, d: {text: "Survivors"}}]}]}
]};
