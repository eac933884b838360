package definitions;

// Weapons and what they fire: a pistol, a shotgun and a baseball bat for the crew, the guards'
// and police's service pistol, their ammunition, the projectiles and the flash and shells.
// Each weapon item names the entity shown in the carrier's hand while it is equipped.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.game.DamageComponent;
import tarnwick.engine.game.DamageType;
import tarnwick.engine.game.CollisionDamageComponent;
import tarnwick.engine.game.HealthComponent;
import tarnwick.engine.game.TimerDestroyerComponent;
import tarnwick.engine.game.DistanceDestroyerComponent;
import vesker.components.ItemComponent;
import vesker.components.WeaponComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;

// --- Projectiles -------------------------------------------------------------------------------
var pistolBullet = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "fx", name: "bullet", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: true, isSensor: true, isBullet: true, density: 0.01,
        layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {radius: 0.05, collisionGroup: CollisionCategoryDefinitions.CC_BULLETS,
        senses: [CollisionCategoryDefinitions.CC_CHARACTERS, CollisionCategoryDefinitions.CC_WALLS]}},
    {c: DamageComponent, d: {amount: 40, type: DamageType.bullet}},
    {c: CollisionDamageComponent, d: {amount: 1}},
    {c: HealthComponent, d: {maxHealth: 1}},
    {c: DistanceDestroyerComponent, d: {distance: 12}},
    {c: TimerDestroyerComponent, d: {lifetime: 1.5}}
]};
var shotgunPellet = {extend: pistolBullet, components: [
    {c: DamageComponent, d: {amount: 20}},
    {c: DistanceDestroyerComponent, d: {distance: 6}}
]};

// --- Ammunition --------------------------------------------------------------------------------
var pistolAmmo = {components: [
    {c: ItemComponent, d: {type: "pistolAmmo", name: "pistolAmmo", amount: 12, stackable: true, maxStack: 48,
        lootable: true, inventorySpriteName: "ui-action-pickup-nocenter"}}
]};
var shotgunAmmo = {components: [
    {c: ItemComponent, d: {type: "shotgunAmmo", name: "shotgunAmmo", amount: 6, stackable: true, maxStack: 24,
        lootable: true, inventorySpriteName: "ui-action-pickup-nocenter"}}
]};

// --- In hand -----------------------------------------------------------------------------------
var pistolInHand = {components: [
    {c: TransformComponent, d: {y: 0.2, scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-shoot", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: WeaponComponent, d: {maxRange: 9, maxAngle: 15, randomAngle: 8, projectile: "pistolBullet", effect: "gunFlash",
        ejectedShell: "shellCasing", ammoType: "pistolAmmo", impulse: 20, interval: 0.6, minAimTime: 0.4,
        aimAnimation: "walkAim", attackAnimations: ["shoot"], firingSoundClipName: "pistolShot"}}
]};
var shotgunInHand = {components: [
    {c: TransformComponent, d: {y: 0.2, scaleX: 0.6, scaleY: 0.6}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-shoot", tint: 0xD0A060, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: WeaponComponent, d: {maxRange: 5, maxAngle: 25, randomAngle: 20, projectilesPerShot: 6, projectile: "shotgunPellet",
        effect: "gunFlash", ejectedShell: "shellCasing", ammoType: "shotgunAmmo", impulse: 15, interval: 1.2,
        minAimTime: 0.6, aimAnimation: "walkAim", attackAnimations: ["shoot"], firingSoundClipName: "shotgunShot"}}
]};
var batInHand = {components: [
    {c: TransformComponent, d: {y: 0.2, scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-melee", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: WeaponComponent, d: {maxRange: 0.9, damage: 25, damageType: DamageType.blunt, unconsciousDuration: 60,
        interval: 1.0, infiniteAmmo: true, attackAnimations: ["swing"], firingSoundClipName: "batSwing"}}
]};

// --- The weapons -------------------------------------------------------------------------------
var pistol = {components: [
    {c: ItemComponent, d: {type: "weapon", name: "pistol", equippable: true, equipSlot: "rightHand", lootable: true,
        equippedDefinition: "pistolInHand", animationPrefix: "pistol", inventorySpriteName: "ui-menu-item-action-shoot",
        suspiciousness: 0.5}}
]};
var shotgun = {components: [
    {c: ItemComponent, d: {type: "weapon", name: "shotgun", equippable: true, equipSlot: "rightHand", lootable: true,
        equippedDefinition: "shotgunInHand", animationPrefix: "shotgun", inventorySpriteName: "ui-menu-item-action-shoot",
        suspiciousness: 0.7}}
]};
var bat = {components: [
    {c: ItemComponent, d: {type: "melee", name: "bat", equippable: true, equipSlot: "rightHand", lootable: true,
        equippedDefinition: "batInHand", animationPrefix: "bat", inventorySpriteName: "ui-menu-item-action-melee",
        suspiciousness: 0.4}}
]};
// The guards' and police's own: always drawn.
var servicePistol = {extend: pistol, components: [
    {c: ItemComponent, d: {name: "servicePistol", equipByDefault: true}}
]};
