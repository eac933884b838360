package definitions;

// What a level offers to take: cash piles, a till, a safe with its code memo, jewels, gold to
// pack into a bag, paintings, the Fort's haul, worth 1,000,000 beside the car, the display
// case a level's prize is taken from and the desk that holds the keycard of a vault's door.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import vesker.components.ItemComponent;
import vesker.components.InventoryComponent;
import vesker.components.LootableComponent;
import vesker.components.PackableComponent;
import vesker.components.ObjectiveComponent;
import vesker.control.ActionableComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;
import vesker.ActionDefinitions;

// Lying on the floor: picked up in passing, or on a right-click, which orders the selected
// crew to pick it up.
var floorLoot = {components: [
    {c: TransformComponent, d: {scaleX: 0.5, scaleY: 0.5}},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {radius: 0.25, collisionGroup: CollisionCategoryDefinitions.CC_OBJECTS,
        senses: [CollisionCategoryDefinitions.CC_CHARACTERS]}},
    {c: LootableComponent, d: {pickable: true, lootingTime: 0.5}},
    {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.pickup]}}
]};
var cashPileLoot = {extend: floorLoot, components: [
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-steal", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: ItemComponent, d: {type: "loot", removeAfterLevel: true, name: "cashPile", amount: 500, stackable: true, lootable: true,
        inventorySpriteName: "ui-action-steal"}}
]};
var jewels = {extend: floorLoot, components: [
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-steal", tint: 0x80E0FF, layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: ItemComponent, d: {type: "loot", removeAfterLevel: true, name: "jewels", amount: 2500, stackable: true, lootable: true,
        inventorySpriteName: "ui-action-steal"}}
]};
var painting = {extend: floorLoot, components: [
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-menu-item-action-bag", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: ItemComponent, d: {type: "loot", removeAfterLevel: true, name: "painting", amount: 8000, lootable: true,
        inventorySpriteName: "ui-menu-item-action-bag", suspiciousness: 0.8}}
]};
var goldBars = {extend: floorLoot, components: [
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-menu-item-action-bag", tint: 0xFFD040, layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: ItemComponent, d: {type: "loot", removeAfterLevel: true, name: "goldBars", amount: 1000, lootable: true,
        inventorySpriteName: "ui-menu-item-action-bag", suspiciousness: 0.8}}
]};
// Gold stacked too high to carry: packed into a bag first.
var goldStack = {components: [
    {c: TransformComponent, d: {scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-steal", tint: 0xFFD040, layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: PackableComponent, d: {duration: 2, replaceWith: "goldBars"}},
    {c: ItemComponent, d: {type: "loot", removeAfterLevel: true, name: "goldStack", amount: 1000}}
]};
// The Fort's haul: one pallet worth the whole heist.
var knoxHaul = {extend: floorLoot, components: [
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-menu-item-action-bag", tint: 0xFFD040, layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: ItemComponent, d: {type: "loot", removeAfterLevel: true, name: "knoxHaul", amount: 1000000, lootable: true,
        inventorySpriteName: "ui-menu-item-action-bag", suspiciousness: 1}},
    {c: ObjectiveComponent, d: {name: "takeTheGold"}}
]};
// Containers: opened in place and emptied into the looter's inventory; a right-click on one
// orders the selected crew to steal from it.
var container = {components: [
    {c: TransformComponent},
    {c: RigidBodyComponent, d: {isDynamic: false}},
    {c: ColliderComponent, d: {radius: 0.35, collisionGroup: CollisionCategoryDefinitions.CC_STATIC_OBSTACLE,
        collidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS, CollisionCategoryDefinitions.CC_AI_PATH_GENERATION_RAY]}},
    {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.steal]}}
]};
var till = {extend: container, components: [
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-use", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: LootableComponent, d: {lootingTime: 2}},
    {c: InventoryComponent, d: {items: ["money"]}},
    {c: ObjectiveComponent, d: {name: "emptyTheTill"}}
]};
var emptySafe = {
    extend: container};
var levelSafe = {extend: container, components: [
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-drill", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: LootableComponent, d: {lootingTime: 4, replaceWith: "emptySafe"}},
    {c: InventoryComponent, d: {items: ["cashPileLoot", "memoSafeCode"]}},
    {c: ObjectiveComponent, d: {name: "crackTheSafe"}}
]};
// A level's prize behind glass: the map names what it holds (cash unless told).
var displayCase = {extend: container, components: [
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-steal", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: LootableComponent, d: {lootingTime: 2}},
    {c: InventoryComponent, d: {items: ["cashPileLoot"]}}
]};
// Emptied like a till: whoever steals from it carries the keycard that opens a keycard door.
var keycardDesk = {extend: container, components: [
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-unlock", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: LootableComponent, d: {lootingTime: 1}},
    {c: InventoryComponent, d: {items: ["keycard"]}}
]};
