package definitions;

// Memos: notes lying in a level that a crew member picks up; opening one shows its picture
// over the screen (it grows in while the level stands still, and a click closes it).
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.core.TweenerComponent;
import tarnwick.engine.core.EasingFunctions;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import tarnwick.engine.rendering.TextAlign;
import tarnwick.engine.control.ClickableComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.components.ItemComponent;
import vesker.components.MemoComponent;
import vesker.components.LootableComponent;
import vesker.components.UnlockComponent;
import vesker.LayerDefinitions;

// The picture is a child of the screen camera, so it stands in the middle of the 1280 x 800
// screen. Its click box is the whole picture. It takes no hover animation: the only tween is its
// grow-in, which the hover wiring would switch off (leaving the picture at no width).
var memoPicture = {components: [
    {c: TransformComponent, d: {x: 640, y: 400, scaleX: 0, scaleY: 1}},
    {c: SpriteComponent, d: {sheet: "ui_memo", name: "memo", layer: LayerDefinitions.LAYER_UI}},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true, layer: LayerDefinitions.LAYER_UI}},
    {c: ColliderComponent, d: {width: 320, height: 400, collisionGroup: CollisionCategoryDefinitions.CC_UI,
        senses: [CollisionCategoryDefinitions.CC_MOUSE]}},
    {c: ClickableComponent},
    {c: TweenerComponent, d: {component: "TransformComponent", field: "scaleX", values: [0, 1], duration: 0.4,
        easing: EasingFunctions.easeOut, useUnadjustedFrameTime: true}}
], children: [
    {components: [
        {c: TransformComponent, d: {y: 170}},
        {c: PixelTextComponent, d: {text: "$memoClose", align: TextAlign.center,
            fontDefinition: {sheet: "ui_fonts", tint: 0x202020, layer: LayerDefinitions.LAYER_UI}}}
    ]}
]};
var memoBase = {components: [
    {c: TransformComponent, d: {scaleX: 0.4, scaleY: 0.4}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-base-icon-incognito", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: LootableComponent, d: {pickable: true, lootingTime: 0}},
    {c: ItemComponent, d: {type: "memo", name: "memo", lootable: true, inventorySpriteName: "ui-base-icon-incognito"}},
    {c: MemoComponent, d: {screenEntity: memoPicture}}
]};
var memoSafeCode = {
    extend: memoBase, components: [{c: ItemComponent, d: {name: "memoSafeCode"}}]};
var memoGuardRota = {
    extend: memoBase, components: [{c: ItemComponent, d: {name: "memoGuardRota"}}]};

// The campaign's unlocks: what a heist holds for the jobs after it (docs/campaign.md). A crew
// member who gets away holding one unlocks its level, store item or target.
var memoMinimart = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoMinimart"}},
    {c: UnlockComponent, d: {level: "Minimart", onMapElement: minimartPhoto}}
]};
var memoDiner = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoDiner"}},
    {c: UnlockComponent, d: {level: "Diner", onMapElement: dinerPhoto}}
]};
var memoJewelryStore = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoJewelryStore"}},
    {c: UnlockComponent, d: {level: "Jewelry Store", onMapElement: jewelryStorePhoto}}
]};
var memoHardwareStore = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoHardwareStore"}},
    {c: UnlockComponent, d: {level: "Hardware Store", onMapElement: hardwareStorePhoto}}
]};
var memoArcade = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoArcade"}},
    {c: UnlockComponent, d: {level: "Arcade", onMapElement: arcadePhoto}}
]};
var memoSuperFly = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoSuperFly"}},
    {c: UnlockComponent, d: {level: "Super Fly", onMapElement: superFlyPhoto}}
]};
var memoWarehouse = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoWarehouse"}},
    {c: UnlockComponent, d: {level: "Warehouse", onMapElement: warehousePhoto}}
]};
var memoPier = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoPier"}},
    {c: UnlockComponent, d: {level: "Pier", onMapElement: pierPhoto}}
]};
var memoOffice = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoOffice"}},
    {c: UnlockComponent, d: {level: "Office", onMapElement: officePhoto}}
]};
var memoHorseplay = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoHorseplay"}},
    {c: UnlockComponent, d: {level: "Horseplay", onMapElement: horseplayPhoto}}
]};
var memoPoliceImpound = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoPoliceImpound"}},
    {c: UnlockComponent, d: {level: "Police Impound", onMapElement: policeImpoundPhoto}}
]};
var memoSuspiciousAlley = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoSuspiciousAlley"}},
    {c: UnlockComponent, d: {level: "Suspicious Alley", onMapElement: suspiciousAlleyPhoto}}
]};
var documentArtGallery = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "documentArtGallery"}},
    {c: UnlockComponent, d: {level: "Art Gallery", item: "guardDisguise", onMapElement: artGalleryPhoto}}
]};
var memoPoliceStation = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoPoliceStation"}},
    {c: UnlockComponent, d: {level: "Police Station", onMapElement: policeStationPhoto}}
]};
var truckKeys = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "truckKeys"}},
    {c: UnlockComponent, d: {target: "fortAccessTruck"}}
]};
var memoCasino = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoCasino"}},
    {c: UnlockComponent, d: {level: "Casino", onMapElement: casinoPhoto}}
]};
var fileBigBank = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "fileBigBank"}},
    {c: UnlockComponent, d: {level: "Central BB Bank", onMapElement: centralBBBankPhoto}}
]};
var memoPalace = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoPalace"}},
    {c: UnlockComponent, d: {level: "Pres. Palace", onMapElement: whiteHousePhoto}}
]};
var memoFortAccess = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoFortAccess"}},
    {c: UnlockComponent, d: {level: "Fort Access", onMapElement: fortAccessPhoto}}
]};
var documentKnoxVault = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "documentKnoxVault"}},
    {c: UnlockComponent, d: {target: "knoxVaultCard"}}
]};
var fortKey = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "fortKey"}},
    {c: UnlockComponent, d: {level: "Fort Knox", onMapElement: fortKnoxPhoto}}
]};
