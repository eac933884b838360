package definitions;

// The character UI's elements: the action ring around a crew member (the menu, one action
// icon, the empty-slot icon), the labels above a character, an off-screen alert's base arrow
// and icon, a crew member's order tooltip, queued-order marker and selection ring, and the
// mark a person leaves where the crew lost sight of them. The action ring and the
// labels live in screen space (layer LAYER_UI, pixels, y down) on the sheets "ui" and
// "ui_fonts" (both one texel to the pixel), each on a kinematic body with a one-pixel collider
// that touches nothing, so the physics system puts it where its character is drawn after
// every step. The alert's
// parts, the tooltip, the markers and the selection ring are world sprites of the in-game UI layer.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import tarnwick.engine.rendering.TextAlign;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.control.ClickableComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;

var characterMenu = {components: [
    {c: TransformComponent},
    {c: RigidBodyComponent, d: {isKinematic: true, isSensor: true, layer: LayerDefinitions.LAYER_UI}},
    {c: ColliderComponent, d: {radius: 1, collisionGroup: CollisionCategoryDefinitions.CC_UI,
        senses: [CollisionCategoryDefinitions.CC_MOUSE]}},
    {c: ClickableComponent}
]};
// A ring icon: its background shows the hover state (0.85 and grey until hovered), the icon
// child the action, the tooltip rows its verb and target above it.
var characterMenuIcon = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ui", name: "ui-action-use", layer: LayerDefinitions.LAYER_UI,
        alpha: 0.85, tint: 0x8D8985}},
    {c: RigidBodyComponent, d: {isDynamic: false, layer: LayerDefinitions.LAYER_UI}},
    {c: ColliderComponent, d: {radius: 16, collisionGroup: CollisionCategoryDefinitions.CC_UI,
        senses: [CollisionCategoryDefinitions.CC_MOUSE]}},
    {c: ClickableComponent}
], children: [
    {tag: "characterMenuIcon", components: [
        {c: TransformComponent, d: {zIndex: 1, scaleX: 0.7, scaleY: 0.7}},
        {c: SpriteComponent, d: {sheet: "ui", name: "ui-menu-item-action-use", layer: LayerDefinitions.LAYER_UI}}
    ]},
    {tag: "characterMenuIconTooltipRow1", components: [
        {c: TransformComponent, d: {y: -46, zIndex: 2}},
        {c: PixelTextComponent, d: {fontDefinition: {sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI},
            align: TextAlign.center, enabled: false}}
    ]},
    {tag: "characterMenuIconTooltipRow2", components: [
        {c: TransformComponent, d: {y: -34, zIndex: 2}},
        {c: PixelTextComponent, d: {fontDefinition: {sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI, tint: 0xC8C8C8},
            align: TextAlign.center, enabled: false}}
    ]},
    {tag: "characterMenuIconQuickKey", components: [
        {c: TransformComponent, d: {x: -16, y: -18, zIndex: 2}},
        {c: PixelTextComponent, d: {fontDefinition: {sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI, tint: 0xFFE066},
            enabled: false}}
    ]},
    {tag: "characterMenuIconAmount", components: [
        {c: TransformComponent, d: {x: 6, y: 4, zIndex: 2}},
        {c: PixelTextComponent, d: {fontDefinition: {sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI}, enabled: false}}
    ]}
]};
// A slot without a group: no click handlers, so a press on it closes the ring.
var emptyCharacterMenuIcon = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ui", name: "ui-action-drop", layer: LayerDefinitions.LAYER_UI, alpha: 0.5}}
]};

// Above the character: the name and the loot counter (while selected) in the info parent, the
// quick key at the left, the item row below. The name stands one word a row (the surname under
// the first name, rows going down), so it is no wider than its longest word and the names of
// two people side by side stay apart.
var characterInfo = {components: [
    {c: TransformComponent},
    {c: RigidBodyComponent, d: {isKinematic: true, isSensor: true, layer: LayerDefinitions.LAYER_UI}},
    {c: ColliderComponent, d: {radius: 1}}
], children: [
    {tag: "infoParent", components: [{c: TransformComponent, d: {y: -90}}], children: [
        {tag: "infoName", components: [
            {c: TransformComponent},
            {c: PixelTextComponent, d: {fontDefinition: {sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI}, align: TextAlign.center,
                textWrapping: 1, lineHeight: -17}}
        ]},
        {tag: "infoLootCounter", components: [
            {c: TransformComponent, d: {y: 38}},
            {c: PixelTextComponent, d: {fontDefinition: {sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI, tint: 0x7CE07C},
                align: TextAlign.center}}
        ]}
    ]},
    {tag: "infoQuickKey", components: [
        {c: TransformComponent, d: {x: -34, y: -20}},
        {c: PixelTextComponent, d: {fontDefinition: {sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI, tint: 0xFFE066}}}
    ]},
    {tag: "itemRow", components: [
        {c: TransformComponent, d: {x: -4, y: 24}},
        {c: SpriteComponent, d: {sheet: "ui", name: "ui-action-drop", layer: LayerDefinitions.LAYER_UI, alpha: 0.4}}
    ]},
    {tag: "itemIcon", components: [
        {c: TransformComponent, d: {x: -8, y: 24, scaleX: 0.4, scaleY: 0.4}},
        {c: SpriteComponent, d: {sheet: "ui", name: "ui-action-use", layer: LayerDefinitions.LAYER_UI}}
    ]},
    {tag: "itemIcon", components: [
        {c: TransformComponent, d: {x: -8, y: 24, scaleX: 0.4, scaleY: 0.4}},
        {c: SpriteComponent, d: {sheet: "ui", name: "ui-action-use", layer: LayerDefinitions.LAYER_UI}}
    ]},
    {tag: "itemIcon", components: [
        {c: TransformComponent, d: {x: -8, y: 24, scaleX: 0.4, scaleY: 0.4}},
        {c: SpriteComponent, d: {sheet: "ui", name: "ui-action-use", layer: LayerDefinitions.LAYER_UI}}
    ]},
    {tag: "itemAmmoCount", components: [
        {c: TransformComponent, d: {x: -10, y: 34}},
        {c: PixelTextComponent, d: {fontDefinition: {sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI}}}
    ]},
    {tag: "itemAmmoCount", components: [
        {c: TransformComponent, d: {x: 5, y: 34}},
        {c: PixelTextComponent, d: {fontDefinition: {sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI}}}
    ]},
    {tag: "itemAmmoCount", components: [
        {c: TransformComponent, d: {x: 20, y: 34}},
        {c: PixelTextComponent, d: {fontDefinition: {sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI}}}
    ]}
]};

// An off-screen alert's base: an arrow that turns with the alert entity (the sprite points
// down, the alert faces along its y axis, hence the half turn, and it stands ahead of the
// icon); the icon stays upright.
var offscreenAlertBase = {components: [
    {c: TransformComponent, d: {rotation: 3.1415927, y: 0.3}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-base-icon-arrow-down", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
]};
var offscreenAlertIcon = {components: [
    {c: TransformComponent, d: {zIndex: 1, scaleX: 0.6, scaleY: 0.6}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-base-icon-incognito", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
]};

// Follows the pointer, or sits on the target of a snapping action; its icon shows the action,
// centred where the order would be carried out (the pointer's tip, or the target).
var actionTooltip = {components: [{c: TransformComponent}], children: [
    {tag: "actionTooltipIcon", components: [
        {c: TransformComponent},
        {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-menu-item-action-move", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
    ]}
]};
// Around a crew member's feet: bright while selected, faint otherwise. The crew's order
// system knows it by its tag.
var selectionIndicator = {tag: "selectionIndicator", components: [
    {c: TransformComponent, d: {zIndex: -1}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-selection-ring", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
]};
// Left where a person of the level was last seen by the crew, pointing the way it faced; it
// goes when the crew sees that person again.
var lastSeenMarker = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-last-seen", layer: LayerDefinitions.LAYER_IN_GAME_UI, alpha: 0.8}}
]};
// The people the crew sees or loses: drawn while somebody of the crew sees them. The skeleton
// hands its alpha to every picture of the body each frame, so a clear skeleton hides them all
// (and with them the person's sight cone) while the person goes on moving and acting; what the
// person carries or shows above itself, its labels on the screen too, is switched off with it.
var crewSightTarget = {
    visualMarkerDefinition: lastSeenMarker, enableComponentsWhenVisible: ["SpriteComponent", "CharacterInfoComponent"],
    componentParamsWhenVisible: {SpriterComponent: {alpha: 1}},
    componentParamsWhenInvisible: {SpriterComponent: {alpha: 0}}};

// Where a queued order is carried out; its arrow shows the facing dragged after a move.
var actionIndicator = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-waypoint-mid", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
], children: [
    {tag: "actionIndicatorRotation", components: [
        {c: TransformComponent},
        {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-base-icon-arrow-down", layer: LayerDefinitions.LAYER_IN_GAME_UI, visible: false}}
    ]}
]};
