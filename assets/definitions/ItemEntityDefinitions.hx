package definitions;

// Things a character carries: money, keys and tools, the disguise, and the bare fist every
// crew member fights with (never shown as an icon). Items lying in a level also get a body
// and a LootableComponent (LootableEntityDefinitions.hx).
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.game.HealthGiverComponent;
import tarnwick.engine.game.DamageType;
import vesker.components.ItemComponent;
import vesker.components.WeaponComponent;
import vesker.components.DisguiseComponent;
import vesker.LayerDefinitions;

var money = {components: [
    {c: ItemComponent, d: {type: "loot", removeAfterLevel: true, name: "money", amount: 250, stackable: true, lootable: true,
        inventorySpriteName: "ui-action-steal"}}
]};
var lockpick = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "doors", name: "lockpick", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: ItemComponent, d: {type: "lockpick", name: "lockpick", lootable: true, stackable: true, amount: 1,
        inventorySpriteName: "ui-menu-item-action-lockpick", suspiciousness: 0.2}}
]};
var keycard = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "doors", name: "key", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: ItemComponent, d: {type: "key", removeAfterLevel: true, name: "keycard", lootable: true, inventorySpriteName: "ui-menu-item-action-unlock"}}
]};
// The key of the levels' plain locked doors, which a guard whose round leads through one carries.
var doorKey = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "doors", name: "key", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: ItemComponent, d: {type: "key", removeAfterLevel: true, name: "grayKey", lootable: true, inventorySpriteName: "ui-menu-item-action-unlock"}}
]};
var drill = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-drill", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: ItemComponent, d: {type: "tool", name: "drill", lootable: true, equippable: true, equipSlot: "leftHand",
        animationPrefix: "drill", inventorySpriteName: "ui-menu-item-action-drill", suspiciousness: 0.7}}
]};
var medkit = {components: [
    {c: TransformComponent, d: {scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-use", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: ItemComponent, d: {type: "health", name: "medkit", lootable: true, inventorySpriteName: "ui-menu-item-action-use"}},
    {c: HealthGiverComponent, d: {amount: 25}}
]};
var guardDisguise = {components: [
    {c: ItemComponent, d: {type: "disguise", name: "guardDisguise", lootable: true,
        inventorySpriteName: "ui-base-icon-incognito"}},
    {c: DisguiseComponent, d: {duration: 2, disguiseCharMaps: ["guardUniform"], suspiciousnessMultiplier: 0.5}}
]};
// The fist fights through the entity it puts in the hand while it is held (the weapon system
// strikes with the equipped entity's weapon); nothing of it is drawn. A blow from behind at a
// calm person knocks him out at once, for 40 seconds.
var fistInHand = {components: [
    {c: TransformComponent},
    {c: WeaponComponent, d: {maxRange: 0.7, damage: 10, damageType: DamageType.fist, unconsciousDuration: 40,
        interval: 0.8, infiniteAmmo: true, attackAnimations: ["punch"]}}
]};
var fistItem = {components: [
    {c: ItemComponent, d: {type: "melee", name: "fistItem", equippable: true, equipSlot: "rightHand",
        equipByDefault: true, showInInventory: false, equippedDefinition: "fistInHand"}}
]};
