package definitions;

// The city map: its picture, the way back to the hideout, one polaroid per level that the map
// can show, and the objective line a polaroid lists. The map is a world scene at 128 pixels
// per unit; a polaroid's tween runs from its hidden start below the map to its place, and the
// scene puts the level's own photo ("polaroid" + the map folder) on its sprite.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.core.TweenerComponent;
import tarnwick.engine.core.EasingFunctions;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import tarnwick.engine.rendering.TextAlign;
import tarnwick.engine.control.ClickableComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import vesker.components.UnlockComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;

// The city map: tiles of six units a side laid edge to edge, four rows of five (x -9 to 15,
// y 9 down to -9), the river through the third row. They cover what the map's camera shows
// anywhere within its limits at its farthest zoom; each tile is small enough that the view's
// culling margin keeps it drawn while any of it is in view.
var mapBlocksTile = {c: SpriteComponent,
    d: {sheet: "map", name: "mapBlocks", layer: LayerDefinitions.LAYER_BG}};
var mapRiverTile = {c: SpriteComponent,
    d: {sheet: "map", name: "mapRiver", layer: LayerDefinitions.LAYER_BG}};
var mapBackground = {components: [
    {c: TransformComponent}
], children: [
    {components: [{c: TransformComponent, d: {x: -9, y: 9}}, mapBlocksTile]},
    {components: [{c: TransformComponent, d: {x: -3, y: 9}}, mapBlocksTile]},
    {components: [{c: TransformComponent, d: {x: 3, y: 9}}, mapBlocksTile]},
    {components: [{c: TransformComponent, d: {x: 9, y: 9}}, mapBlocksTile]},
    {components: [{c: TransformComponent, d: {x: 15, y: 9}}, mapBlocksTile]},
    {components: [{c: TransformComponent, d: {x: -9, y: 3}}, mapBlocksTile]},
    {components: [{c: TransformComponent, d: {x: -3, y: 3}}, mapBlocksTile]},
    {components: [{c: TransformComponent, d: {x: 3, y: 3}}, mapBlocksTile]},
    {components: [{c: TransformComponent, d: {x: 9, y: 3}}, mapBlocksTile]},
    {components: [{c: TransformComponent, d: {x: 15, y: 3}}, mapBlocksTile]},
    {components: [{c: TransformComponent, d: {x: -9, y: -3}}, mapRiverTile]},
    {components: [{c: TransformComponent, d: {x: -3, y: -3}}, mapRiverTile]},
    {components: [{c: TransformComponent, d: {x: 3, y: -3}}, mapRiverTile]},
    {components: [{c: TransformComponent, d: {x: 9, y: -3}}, mapRiverTile]},
    {components: [{c: TransformComponent, d: {x: 15, y: -3}}, mapRiverTile]},
    {components: [{c: TransformComponent, d: {x: -9, y: -9}}, mapBlocksTile]},
    {components: [{c: TransformComponent, d: {x: -3, y: -9}}, mapBlocksTile]},
    {components: [{c: TransformComponent, d: {x: 3, y: -9}}, mapBlocksTile]},
    {components: [{c: TransformComponent, d: {x: 9, y: -9}}, mapBlocksTile]},
    {components: [{c: TransformComponent, d: {x: 15, y: -9}}, mapBlocksTile]}
]};
// A screen button; the results screen also shows it, reading "Continue" after the last heist.
var backToHideout = {extend: uiButton, components: [
    {c: TransformComponent, d: {x: 100, y: 40}},
    {c: PixelTextComponent, d: {text: "$backToHideout", fontDefinition: {sheet: "ui_fontGreasyStroke",
        layer: LayerDefinitions.LAYER_UI, scale: 0.5}}},
    {c: ColliderComponent, d: {width: 520, height: 48, offset: {x: 160, y: 0}}},
]};
// The selected polaroid grows and its note reaches over the neighbouring polaroid and its name:
// the note is drawn over the polaroids (overhead) and its lines over the note.
var mapPolaroidObjective = {tag: "objective", components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "", fontDefinition: {sheet: "fontTypewriter", layer: LayerDefinitions.LAYER_IN_GAME_UI}}}
]};

// A polaroid: the photo, the level's name under it, and its objectives on a note beside it. Its
// tweener is the map's own (the reveal, then the selection's growth), so it has no hover
// animation, which would reverse and restart that tweener while the pointer rests over it. It
// starts switched off: the map switches on one reveal at a time, and a polaroid revealed on an
// earlier visit stands at its place.
var mapPolaroid = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-waypoint-mid", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: TweenerComponent, d: {component: "TransformComponent", field: "localPosition", duration: 0.8,
        easing: EasingFunctions.easeOut, values: [{x: 0, y: 12}, {x: 0, y: 0}], enabled: false}},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {width: 1.4, height: 1.6, collisionGroup: CollisionCategoryDefinitions.CC_UI,
        senses: [CollisionCategoryDefinitions.CC_MOUSE]}},
    {c: ClickableComponent},
    {c: UnlockComponent}
], children: [
    // The name is pale paper on a dark shadow two pixels down and right, so it reads over
    // every block of the city, light or dark.
    {tag: "levelName", components: [
        {c: TransformComponent, d: {x: 0.015625, y: -0.635625, scaleX: 0.0078125, scaleY: 0.0078125}},
        {c: PixelTextComponent, d: {text: "", align: TextAlign.center,
            fontDefinition: {sheet: "fontHand", tint: 0x181818, layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}}}
    ]},
    {tag: "levelName", components: [
        {c: TransformComponent, d: {y: -0.62, scaleX: 0.0078125, scaleY: 0.0078125}},
        {c: PixelTextComponent, d: {text: "", align: TextAlign.center,
            fontDefinition: {sheet: "fontHand", tint: 0xF4F0E0, layer: LayerDefinitions.LAYER_OBJECTS}}}
    ]},
    // The note (260 x 140 pixels) stands right of the photo; the lines start inside its top left.
    {tag: "objectiveBG", components: [
        {c: TransformComponent, d: {x: 1.62}},
        {c: SpriteComponent, d: {sheet: "map", name: "objectiveNote", layer: LayerDefinitions.LAYER_OVERHEAD, enabled: false}}
    ]},
    {tag: "mapObjectives", components: [
        {c: TransformComponent, d: {x: 0.72, y: 0.35}}
    ]}
]};
var kioskPhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: -6, y: 12}, {x: -6, y: -5}]}},
    {c: UnlockComponent, d: {level: "Kiosk Snag"}}
]};
var barPhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: -3, y: 12}, {x: -3, y: -5}]}},
    {c: UnlockComponent, d: {level: "Bar"}}
]};
var minimartPhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: 0, y: 12}, {x: 0, y: -5}]}},
    {c: UnlockComponent, d: {level: "Minimart"}}
]};
var jewelryStorePhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: 3, y: 12}, {x: 3, y: -5}]}},
    {c: UnlockComponent, d: {level: "Jewelry Store"}}
]};
var warehousePhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: 6, y: 12}, {x: 6, y: -5}]}},
    {c: UnlockComponent, d: {level: "Warehouse"}}
]};
var horseplayPhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: -6, y: 12}, {x: -6, y: -2}]}},
    {c: UnlockComponent, d: {level: "Horseplay"}}
]};
var artGalleryPhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: -3, y: 12}, {x: -3, y: -2}]}},
    {c: UnlockComponent, d: {level: "Art Gallery"}}
]};
var centralBBBankPhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: 0, y: 12}, {x: 0, y: -2}]}},
    {c: UnlockComponent, d: {level: "Central BB Bank"}}
]};
var policeImpoundPhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: 3, y: 12}, {x: 3, y: -2}]}},
    {c: UnlockComponent, d: {level: "Police Impound"}}
]};
var superFlyPhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: 6, y: 12}, {x: 6, y: -2}]}},
    {c: UnlockComponent, d: {level: "Super Fly"}}
]};
var dinerPhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: -6, y: 12}, {x: -6, y: 1}]}},
    {c: UnlockComponent, d: {level: "Diner"}}
]};
var arcadePhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: -3, y: 12}, {x: -3, y: 1}]}},
    {c: UnlockComponent, d: {level: "Arcade"}}
]};
var pierPhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: 0, y: 12}, {x: 0, y: 1}]}},
    {c: UnlockComponent, d: {level: "Pier"}}
]};
var officePhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: 3, y: 12}, {x: 3, y: 1}]}},
    {c: UnlockComponent, d: {level: "Office"}}
]};
var policeStationPhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: 6, y: 12}, {x: 6, y: 1}]}},
    {c: UnlockComponent, d: {level: "Police Station"}}
]};
var whiteHousePhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: -6, y: 12}, {x: -6, y: 4}]}},
    {c: UnlockComponent, d: {level: "Pres. Palace"}}
]};
var casinoPhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: -3, y: 12}, {x: -3, y: 4}]}},
    {c: UnlockComponent, d: {level: "Casino"}}
]};
var fortAccessPhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: 0, y: 12}, {x: 0, y: 4}]}},
    {c: UnlockComponent, d: {level: "Fort Access"}}
]};
var fortKnoxPhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: 3, y: 12}, {x: 3, y: 4}]}},
    {c: UnlockComponent, d: {level: "Fort Knox"}}
]};
var hardwareStorePhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: 6, y: 12}, {x: 6, y: 4}]}},
    {c: UnlockComponent, d: {level: "Hardware Store"}}
]};
var suspiciousAlleyPhoto = {extend: mapPolaroid, components: [
    {c: TweenerComponent, d: {values: [{x: -6, y: 12}, {x: -6, y: 7}]}},
    {c: UnlockComponent, d: {level: "Suspicious Alley"}}
]};
