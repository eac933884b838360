package definitions;

// The heist mechanics' content: money, ammunition, a pistol, a self-equipped torch, a guard's
// uniform to wear, a health kit, a memo with its picture, a safe holding them, gold to pack
// into a bag, the floating money text, and a crew member and a guard that use them, with the
// special actions "steal", "pack", "disguise", "fiddleWithLock" and "call".
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.core.TweenerComponent;
import tarnwick.engine.core.EasingFunctions;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.control.ClickableComponent;
import tarnwick.engine.game.HealthComponent;
import tarnwick.engine.game.HealthGiverComponent;
import tarnwick.engine.game.TeamComponent;
import tarnwick.engine.game.TimerDestroyerComponent;
import vesker.components.ItemComponent;
import vesker.components.InventoryComponent;
import vesker.components.LootableComponent;
import vesker.components.PackableComponent;
import vesker.components.DisguiseComponent;
import vesker.components.MemoComponent;
import vesker.components.ObjectiveComponent;
import vesker.components.SpecialActionComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;

// --- Items ------------------------------------------------------------------------------------
var cash = {components: [
    {c: ItemComponent, d: {type: "loot", removeAfterLevel: true, name: "cash", amount: 500, lootable: true, stackable: true}}
]};
var pistolAmmo = {components: [
    {c: ItemComponent, d: {type: "ammo", name: "pistolAmmo", amount: 12, stackable: true, maxStack: 36, lootable: true}}
]};
var pistolInHand = {components: [
    {c: TransformComponent, d: {y: 0.2, scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-shoot", layer: LayerDefinitions.LAYER_OBJECTS}}
]};
var pistol = {components: [
    {c: ItemComponent, d: {type: "weapon", name: "pistol", equippable: true, equipSlot: "rightHand", lootable: true,
        equippedDefinition: "pistolInHand", animationPrefix: "pistol", equipCharacterMaps: ["armed"], suspiciousness: 0.5}}
]};
// Carried in the world: its own body, welded to the carrier while equipped.
var torch = {components: [
    {c: TransformComponent},
    {c: RigidBodyComponent, d: {isDynamic: true, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {radius: 0.1, collisionGroup: CollisionCategoryDefinitions.CC_STATIC_OBSTACLE}},
    {c: LootableComponent, d: {pickable: true, lootingTime: 0}},
    {c: ItemComponent, d: {type: "tool", name: "torch", equippable: true, equipSlot: "leftHand", selfEquip: true, lootable: true}}
]};
var guardUniform = {components: [
    {c: ItemComponent, d: {type: "disguise", name: "guardUniform", lootable: true}},
    {c: DisguiseComponent, d: {duration: 2, disguiseCharMaps: ["guardUniform"], suspiciousnessMultiplier: 0.5}}
]};
var healthKit = {components: [
    {c: TransformComponent, d: {scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-use", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: LootableComponent, d: {pickable: true, lootingTime: 0}},
    {c: ItemComponent, d: {type: "health", name: "healthKit", lootable: true}},
    {c: HealthGiverComponent, d: {amount: 25}}
]};
// The memo's picture, in screen space: it grows in (in real time: the level stands still
// meanwhile), and a click once it stands closes it.
var memoScreen = {components: [
    {c: TransformComponent, d: {scaleX: 0, scaleY: 240}},
    {c: SpriteComponent, d: {sheet: "ui", name: "ui-base-icon-incognito", layer: LayerDefinitions.LAYER_UI}},
    {c: ClickableComponent},
    {c: TweenerComponent, d: {component: "TransformComponent", field: "scaleX", values: [0, 240], duration: 0.4,
        easing: EasingFunctions.easeOut, useUnadjustedFrameTime: true}}
]};
var safeCodeMemo = {components: [
    {c: ItemComponent, d: {type: "memo", name: "safeCodeMemo", lootable: true}},
    {c: MemoComponent, d: {screenEntity: memoScreen}}
]};

// --- Things to take -----------------------------------------------------------------------------
var openSafe = {components: [
    {c: TransformComponent},
    {c: RigidBodyComponent, d: {isDynamic: false}},
    {c: ColliderComponent, d: {radius: 0.35, collisionGroup: CollisionCategoryDefinitions.CC_STATIC_OBSTACLE,
        collidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS]}}
]};
var safe = {name: "safe", components: [
    {c: TransformComponent},
    {c: RigidBodyComponent, d: {isDynamic: false}},
    {c: ColliderComponent, d: {radius: 0.35, collisionGroup: CollisionCategoryDefinitions.CC_STATIC_OBSTACLE,
        collidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS, CollisionCategoryDefinitions.CC_AI_PATH_GENERATION_RAY]}},
    {c: LootableComponent, d: {lootingTime: 3, replaceWith: "openSafe"}},
    {c: ObjectiveComponent, d: {name: "crackTheSafe"}},
    {c: InventoryComponent, d: {items: ["cash", "safeCodeMemo", "pistolAmmo"]}}
]};
var goldBag = {components: [
    {c: TransformComponent, d: {scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-menu-item-action-bag", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: LootableComponent, d: {pickable: true, lootingTime: 0}},
    {c: ItemComponent, d: {type: "loot", removeAfterLevel: true, name: "goldBag", lootable: true}}
]};
var gold = {name: "gold", components: [
    {c: TransformComponent, d: {scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-steal", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: PackableComponent, d: {duration: 2, replaceWith: "goldBag"}},
    {c: ItemComponent, d: {type: "loot", removeAfterLevel: true, name: "gold", amount: 1000}}
]};

// --- The floating money text ------------------------------------------------------------------
var moneyText = {components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "$0", fontDefinition: {sheet: "font", layer: LayerDefinitions.LAYER_IN_GAME_UI}}},
    {c: TimerDestroyerComponent, d: {lifetime: 1.5}}
]};

// What a crew member needs for the heist steps, added to a character that has the rest: the
// special actions ("steal", "pack" and "disguise" take their time from the step).
var heistCrewParts = {components: [
    {c: SpecialActionComponent, d: {actions: {
        steal: {suspiciousness: 0.8, showProgress: true},
        pack: {suspiciousness: 0.5, showProgress: true},
        disguise: {suspiciousness: 0.3, showProgress: true},
        fiddleWithLock: {minDuration: 3, maxDuration: 5, suspiciousness: 0.6, showProgress: true},
        call: {minDuration: 4, suspiciousness: 0.2, showProgress: true}
    }}},
    {c: HealthComponent, d: {maxHealth: 100, currentHealth: 60}},
    {c: TeamComponent, d: {name: "goons"}}
]};
// A guard who carries a pistol and its ammunition and sheds them when taken down.
var heistGuardParts = {components: [
    {c: InventoryComponent, d: {items: ["pistol", "pistolAmmo"]}},
    {c: HealthComponent, d: {maxHealth: 100}},
    {c: TeamComponent, d: {name: "cops"}}
]};
