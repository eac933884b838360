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
// What a note says, written by hand on the page's lines (28 pixels apart, from its top line
// down): a memo's own picture extends memoPicture with one of these.
var memoInk = {
   sheet: "fontHand", tint: 0x23304a, layer: LayerDefinitions.LAYER_UI};
var memoNote = {components: [
    {c: TransformComponent, d: {y: -164}},
    {c: PixelTextComponent, d: {text: "", align: TextAlign.center, spacing: 0, lineHeight: -28, fontDefinition: memoInk}}
]};
// A note's picture: memoPicture with the note's text. Each memo below names its own.
var memoBase = {components: [
    {c: TransformComponent, d: {scaleX: 0.4, scaleY: 0.4}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-base-icon-incognito", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: LootableComponent, d: {pickable: true, lootingTime: 0}},
    // A note is read once: it does not go on with the crew to the next heist (its unlock, if it
    // has one, is counted at the getaway it was carried to).
    {c: ItemComponent, d: {type: "memo", name: "memo", lootable: true, removeAfterLevel: true,
        inventorySpriteName: "ui-base-icon-incognito"}},
    {c: MemoComponent, d: {screenEntity: memoPicture}}
]};
var memoSafeCodePicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "Safe code: 4 7 1 9\nand do NOT write\nit down."}}]}]};
var memoSafeCode = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoSafeCode"}},
    {c: MemoComponent, d: {screenEntity: memoSafeCodePicture}}
]};
var memoGuardRotaPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "Guard rota:\nnights - Pete\nweekends - nobody"}}]}]};
var memoGuardRota = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoGuardRota"}},
    {c: MemoComponent, d: {screenEntity: memoGuardRotaPicture}}
]};

// --- The campaign's unlocks ------------------------------------------------------------------
// What a heist holds for the jobs after it (docs/campaign.md). A crew member who gets away
// holding one unlocks its level, store item or target. Each has its note (the picture the
// player reads on taking it) and its two cards on the results: unlockedElement when it was
// carried away, notFoundElement when it was left lying in the level. The HUD stands the cards
// in a column right of the results, 100 apart, each card's middle at its place.
var unlockCardFont = {
   sheet: "ui_fontGreasyStroke", tint: 0xfcdea2, scale: 0.275, layer: LayerDefinitions.LAYER_UI};
var unlockHeadingFont = {
   sheet: "ui_fontGreasyStroke", tint: 0xe1b96c, scale: 0.25, layer: LayerDefinitions.LAYER_UI};
var unlockMissedFont = {
   sheet: "ui_fontGreasyStroke", tint: 0xa09888, scale: 0.25, layer: LayerDefinitions.LAYER_UI};
// Over the results' backdrop (z 50), like the results' texts.
var unlockLine = {components: [
    {c: TransformComponent, d: {y: 14, zIndex: 60}},
    {c: PixelTextComponent, d: {text: "", align: TextAlign.center, spacing: -3, spaceWidth: 9, lineHeight: -80,
        fontDefinition: unlockCardFont}}
]};
var unlockHeading = {extend: unlockLine, components: [
    {c: TransformComponent, d: {y: -22}},
    {c: PixelTextComponent, d: {fontDefinition: unlockHeadingFont}}
]};
var unlockNewJob = {
    extend: unlockHeading, components: [{c: PixelTextComponent, d: {text: "NEW JOB"}}]};
var unlockLastJob = {
    extend: unlockHeading, components: [{c: PixelTextComponent, d: {text: "THE LAST JOB"}}]};
var unlockSideJob = {
    extend: unlockHeading, components: [{c: PixelTextComponent, d: {text: "SIDE JOB"}}]};
var unlockWayIn = {
    extend: unlockHeading, components: [{c: PixelTextComponent, d: {text: "FOR FORT KNOX"}}]};
var unlockLeftBehind = {extend: unlockHeading, components: [
    {c: PixelTextComponent, d: {text: "LEFT BEHIND", fontDefinition: unlockMissedFont}}]};
var unlockCard = {
    components: [{c: TransformComponent}]};

var memoMinimartPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "The Minimart's owner\nbanks on Fridays:\ntill and safe are\nfull till then.\n\nNext job:\nthe Minimart"}}]}]};
var memoMinimartUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Minimart"}}]}]};
var memoMinimartNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Minimart"}}]}]};
var memoMinimart = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoMinimart"}},
    {c: MemoComponent, d: {screenEntity: memoMinimartPicture}},
    {c: UnlockComponent, d: {level: "Minimart", onMapElement: minimartPhoto,
        unlockedElement: memoMinimartUnlocked, notFoundElement: memoMinimartNotFound}}
]};
var memoDinerPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "The Diner keeps the\nday's cash in the\noffice overnight.\n\nNext job:\nthe Diner"}}]}]};
var memoDinerUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Diner"}}]}]};
var memoDinerNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Diner"}}]}]};
var memoDiner = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoDiner"}},
    {c: MemoComponent, d: {screenEntity: memoDinerPicture}},
    {c: UnlockComponent, d: {level: "Diner", onMapElement: dinerPhoto,
        unlockedElement: memoDinerUnlocked, notFoundElement: memoDinerNotFound}}
]};
var memoJewelryStorePicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "The Jewelry Store's\nvault is old steel.\nThe store sells\na drill now.\n\nNext job:\nthe Jewelry Store"}}]}]};
var memoJewelryStoreUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Jewelry Store\nDrill in the store"}}]}]};
var memoJewelryStoreNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Jewelry Store"}}]}]};
var memoJewelryStore = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoJewelryStore"}},
    {c: MemoComponent, d: {screenEntity: memoJewelryStorePicture}},
    {c: UnlockComponent, d: {level: "Jewelry Store", onMapElement: jewelryStorePhoto,
        unlockedElement: memoJewelryStoreUnlocked, notFoundElement: memoJewelryStoreNotFound}}
]};
var memoHardwareStorePicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "The Hardware Store\nhas a fat safe and\none camera.\n\nNext job:\nthe Hardware Store"}}]}]};
var memoHardwareStoreUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Hardware Store"}}]}]};
var memoHardwareStoreNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Hardware Store"}}]}]};
var memoHardwareStore = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoHardwareStore"}},
    {c: MemoComponent, d: {screenEntity: memoHardwareStorePicture}},
    {c: UnlockComponent, d: {level: "Hardware Store", onMapElement: hardwareStorePhoto,
        unlockedElement: memoHardwareStoreUnlocked, notFoundElement: memoHardwareStoreNotFound}}
]};
var memoArcadePicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "The Arcade counts\nits coins in the\nback room.\n\nNext job:\nthe Arcade"}}]}]};
var memoArcadeUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Arcade"}}]}]};
var memoArcadeNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Arcade"}}]}]};
var memoArcade = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoArcade"}},
    {c: MemoComponent, d: {screenEntity: memoArcadePicture}},
    {c: UnlockComponent, d: {level: "Arcade", onMapElement: arcadePhoto,
        unlockedElement: memoArcadeUnlocked, notFoundElement: memoArcadeNotFound}}
]};
var memoSuperFlyPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "Super Fly: the club's\ntakings wait in\nthe vault.\n\nNext job:\nSuper Fly"}}]}]};
var memoSuperFlyUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Super Fly"}}]}]};
var memoSuperFlyNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Super Fly"}}]}]};
var memoSuperFly = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoSuperFly"}},
    {c: MemoComponent, d: {screenEntity: memoSuperFlyPicture}},
    {c: UnlockComponent, d: {level: "Super Fly", onMapElement: superFlyPhoto,
        unlockedElement: memoSuperFlyUnlocked, notFoundElement: memoSuperFlyNotFound}}
]};
var memoWarehousePicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "Warehouse, dock 4:\nguards all night.\nThe store sells\na shotgun now.\n\nNext job:\nthe Warehouse"}}]}]};
var memoWarehouseUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Warehouse\nShotgun in the store"}}]}]};
var memoWarehouseNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Warehouse"}}]}]};
var memoWarehouse = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoWarehouse"}},
    {c: MemoComponent, d: {screenEntity: memoWarehousePicture}},
    {c: UnlockComponent, d: {level: "Warehouse", onMapElement: warehousePhoto,
        unlockedElement: memoWarehouseUnlocked, notFoundElement: memoWarehouseNotFound}}
]};
var memoPierPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "The Pier's office\nkeeps the season's\ncash.\n\nNext job:\nthe Pier"}}]}]};
var memoPierUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Pier"}}]}]};
var memoPierNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Pier"}}]}]};
var memoPier = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoPier"}},
    {c: MemoComponent, d: {screenEntity: memoPierPicture}},
    {c: UnlockComponent, d: {level: "Pier", onMapElement: pierPhoto,
        unlockedElement: memoPierUnlocked, notFoundElement: memoPierNotFound}}
]};
var memoOfficePicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "The Office tower:\nthe vault's keycard\nlies on a desk.\n\nNext job:\nthe Office"}}]}]};
var memoOfficeUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Office"}}]}]};
var memoOfficeNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Office"}}]}]};
var memoOffice = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoOffice"}},
    {c: MemoComponent, d: {screenEntity: memoOfficePicture}},
    {c: UnlockComponent, d: {level: "Office", onMapElement: officePhoto,
        unlockedElement: memoOfficeUnlocked, notFoundElement: memoOfficeNotFound}}
]};
var memoHorseplayPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "Horseplay stables:\nthe betting money\nsits in a vault.\n\nNext job:\nHorseplay"}}]}]};
var memoHorseplayUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Horseplay"}}]}]};
var memoHorseplayNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Horseplay"}}]}]};
var memoHorseplay = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoHorseplay"}},
    {c: MemoComponent, d: {screenEntity: memoHorseplayPicture}},
    {c: UnlockComponent, d: {level: "Horseplay", onMapElement: horseplayPhoto,
        unlockedElement: memoHorseplayUnlocked, notFoundElement: memoHorseplayNotFound}}
]};
var memoPoliceImpoundPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "The Police Impound:\nseized cash, and the\nFort's truck keys.\n\nNext job:\nthe Police Impound"}}]}]};
var memoPoliceImpoundUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Police Impound"}}]}]};
var memoPoliceImpoundNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Police Impound"}}]}]};
var memoPoliceImpound = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoPoliceImpound"}},
    {c: MemoComponent, d: {screenEntity: memoPoliceImpoundPicture}},
    {c: UnlockComponent, d: {level: "Police Impound", onMapElement: policeImpoundPhoto,
        unlockedElement: memoPoliceImpoundUnlocked, notFoundElement: memoPoliceImpoundNotFound}}
]};
var memoSuspiciousAlleyPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "Somebody stashes\nmoney down an alley\nbehind the Pier.\n\nSide job:\nSuspicious Alley"}}]}]};
var memoSuspiciousAlleyUnlocked = {extend: unlockCard, children: [unlockSideJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Suspicious Alley"}}]}]};
var memoSuspiciousAlleyNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Suspicious Alley"}}]}]};
var memoSuspiciousAlley = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoSuspiciousAlley"}},
    {c: MemoComponent, d: {screenEntity: memoSuspiciousAlleyPicture}},
    {c: UnlockComponent, d: {level: "Suspicious Alley", onMapElement: suspiciousAlleyPhoto,
        unlockedElement: memoSuspiciousAlleyUnlocked, notFoundElement: memoSuspiciousAlleyNotFound}}
]};
var documentArtGalleryPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "Art Gallery: its\nguards let a uniform\npass. The store\ncan get you one.\n\nNext job:\nthe Art Gallery"}}]}]};
var documentArtGalleryUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Art Gallery\nUniform in the store"}}]}]};
var documentArtGalleryNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a document: Art Gallery"}}]}]};
var documentArtGallery = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "documentArtGallery"}},
    {c: MemoComponent, d: {screenEntity: documentArtGalleryPicture}},
    {c: UnlockComponent, d: {level: "Art Gallery", item: "guardDisguise", onMapElement: artGalleryPhoto,
        unlockedElement: documentArtGalleryUnlocked, notFoundElement: documentArtGalleryNotFound}}
]};
var memoPoliceStationPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "The Police Station's\nevidence room holds\nthe bank's file.\n\nNext job:\nthe Police Station"}}]}]};
var memoPoliceStationUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Police Station"}}]}]};
var memoPoliceStationNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Police Station"}}]}]};
var memoPoliceStation = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoPoliceStation"}},
    {c: MemoComponent, d: {screenEntity: memoPoliceStationPicture}},
    {c: UnlockComponent, d: {level: "Police Station", onMapElement: policeStationPhoto,
        unlockedElement: memoPoliceStationUnlocked, notFoundElement: memoPoliceStationNotFound}}
]};
var truckKeysPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "Keys to the Fort's\nsupply truck. It\nwaits inside Fort\nAccess: a second\nway out of there."}}]}]};
var truckKeysUnlocked = {extend: unlockCard, children: [unlockWayIn, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "A second van\nat Fort Access"}}]}]};
var truckKeysNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "the truck's keys"}}]}]};
var truckKeys = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "truckKeys"}},
    {c: MemoComponent, d: {screenEntity: truckKeysPicture}},
    {c: UnlockComponent, d: {target: "fortAccessTruck", unlockedElement: truckKeysUnlocked, notFoundElement: truckKeysNotFound}}
]};
var memoCasinoPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "The Casino's count\nroom closes at four.\n\nNext job:\nthe Casino"}}]}]};
var memoCasinoUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Casino"}}]}]};
var memoCasinoNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Casino"}}]}]};
var memoCasino = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoCasino"}},
    {c: MemoComponent, d: {screenEntity: memoCasinoPicture}},
    {c: UnlockComponent, d: {level: "Casino", onMapElement: casinoPhoto,
        unlockedElement: memoCasinoUnlocked, notFoundElement: memoCasinoNotFound}}
]};
var fileBigBankPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "Evidence file 112:\nthe Central BB Bank's\nvault and its safes.\n\nNext job:\nCentral BB Bank"}}]}]};
var fileBigBankUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Central BB Bank"}}]}]};
var fileBigBankNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a file: Central BB Bank"}}]}]};
var fileBigBank = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "fileBigBank"}},
    {c: MemoComponent, d: {screenEntity: fileBigBankPicture}},
    {c: UnlockComponent, d: {level: "Central BB Bank", onMapElement: centralBBBankPhoto,
        unlockedElement: fileBigBankUnlocked, notFoundElement: fileBigBankNotFound}}
]};
var memoPalacePicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "Gala night at the\nPres. Palace: the\nvault stays open late.\n\nNext job:\nthe Pres. Palace"}}]}]};
var memoPalaceUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Pres. Palace"}}]}]};
var memoPalaceNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Pres. Palace"}}]}]};
var memoPalace = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoPalace"}},
    {c: MemoComponent, d: {screenEntity: memoPalacePicture}},
    {c: UnlockComponent, d: {level: "Pres. Palace", onMapElement: whiteHousePhoto,
        unlockedElement: memoPalaceUnlocked, notFoundElement: memoPalaceNotFound}}
]};
var memoFortAccessPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "Fort Access: the\nonly road into\nthe Fort.\n\nNext job:\nFort Access"}}]}]};
var memoFortAccessUnlocked = {extend: unlockCard, children: [unlockNewJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Fort Access"}}]}]};
var memoFortAccessNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a note: Fort Access"}}]}]};
var memoFortAccess = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "memoFortAccess"}},
    {c: MemoComponent, d: {screenEntity: memoFortAccessPicture}},
    {c: UnlockComponent, d: {level: "Fort Access", onMapElement: fortAccessPhoto,
        unlockedElement: memoFortAccessUnlocked, notFoundElement: memoFortAccessNotFound}}
]};
var documentKnoxVaultPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "The Knox vault's\nkeycard is kept in\nthe Fort's gatehouse\nfrom tonight."}}]}]};
var documentKnoxVaultUnlocked = {extend: unlockCard, children: [unlockWayIn, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "The vault keycard\nin the gatehouse"}}]}]};
var documentKnoxVaultNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a document: the vault"}}]}]};
var documentKnoxVault = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "documentKnoxVault"}},
    {c: MemoComponent, d: {screenEntity: documentKnoxVaultPicture}},
    {c: UnlockComponent, d: {target: "knoxVaultCard", unlockedElement: documentKnoxVaultUnlocked, notFoundElement: documentKnoxVaultNotFound}}
]};
var fortKeyPicture = {extend: memoPicture, children: [{extend: memoNote, components: [
    {c: PixelTextComponent, d: {text: "The Fort's own key.\nFort Knox is open.\n\nThe last job:\nFort Knox"}}]}]};
var fortKeyUnlocked = {extend: unlockCard, children: [unlockLastJob, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "Fort Knox"}}]}]};
var fortKeyNotFound = {extend: unlockCard, children: [unlockLeftBehind, {extend: unlockLine, components: [
    {c: PixelTextComponent, d: {text: "a key: Fort Knox"}}]}]};
var fortKey = {extend: memoBase, components: [
    {c: ItemComponent, d: {name: "fortKey"}},
    {c: MemoComponent, d: {screenEntity: fortKeyPicture}},
    {c: UnlockComponent, d: {level: "Fort Knox", onMapElement: fortKnoxPhoto,
        unlockedElement: fortKeyUnlocked, notFoundElement: fortKeyNotFound}}
]};
