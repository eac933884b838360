package definitions;

// The end of a heist and the fights on the way: a police pistol with its bullets, muzzle flash,
// shells and ammunition, a baton, a police officer who carries them, the getaway car with its
// unload and getaway buttons and its powered headlights, the full-car message "UICarFull", and
// a light circuit (a fuse box, a switch and a lamp).
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.core.TweenerComponent;
import tarnwick.engine.core.EasingFunctions;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.physics.FieldOfViewComponent;
import tarnwick.engine.steering.SteeringComponent;
import tarnwick.engine.ai.AIComponent;
import tarnwick.engine.control.ClickableComponent;
import tarnwick.engine.game.DamageComponent;
import tarnwick.engine.game.DamageType;
import tarnwick.engine.game.CollisionDamageComponent;
import tarnwick.engine.game.HealthComponent;
import tarnwick.engine.game.TeamComponent;
import tarnwick.engine.game.TimerDestroyerComponent;
import tarnwick.engine.game.DistanceDestroyerComponent;
import tarnwick.engine.navigation.HotspotComponent;
import vesker.components.ItemComponent;
import vesker.components.InventoryComponent;
import vesker.components.WeaponComponent;
import vesker.components.CarComponent;
import vesker.components.CircuitComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;

// --- Weapons -------------------------------------------------------------------------------------
// A police bullet: hurts the first character it passes (its own one point of health wears out)
// and expires after 10 units or 1.5 s.
var policeBullet = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "fx", name: "bullet", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: true, isSensor: true, isBullet: true, density: 0.01,
        layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {radius: 0.05, collisionGroup: CollisionCategoryDefinitions.CC_BULLETS,
        senses: [CollisionCategoryDefinitions.CC_CHARACTERS]}},
    {c: DamageComponent, d: {amount: 30, type: DamageType.bullet}},
    {c: CollisionDamageComponent, d: {amount: 1}},
    {c: HealthComponent, d: {maxHealth: 1}},
    {c: DistanceDestroyerComponent, d: {distance: 10}},
    {c: TimerDestroyerComponent, d: {lifetime: 1.5}}
]};
var muzzleFlash = {components: [
    {c: TransformComponent, d: {scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "lights", name: "light_cone", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: TimerDestroyerComponent, d: {lifetime: 0.05}}
]};
var pistolShell = {components: [
    {c: TransformComponent, d: {scaleX: 0.3, scaleY: 0.3}},
    {c: SpriteComponent, d: {sheet: "fx", name: "bullet", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: true, isSensor: true, density: 0.01, layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: ColliderComponent, d: {radius: 0.02, collisionGroup: CollisionCategoryDefinitions.CC_OBJECTS}},
    {c: TimerDestroyerComponent, d: {lifetime: 3}}
]};
var policeAmmo = {components: [
    {c: ItemComponent, d: {type: "policeAmmo", name: "policeAmmo", amount: 24, stackable: true, lootable: true}}
]};
// The pistol in an officer's hand: 8 units of reach, a 20° spread narrowed by nothing, a shot
// every 0.8 s after half a second of aim.
var policePistolInHand = {components: [
    {c: TransformComponent, d: {y: 0.2, scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-shoot", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: WeaponComponent, d: {maxRange: 8, maxAngle: 15, randomAngle: 20, projectile: "policeBullet",
        effect: "muzzleFlash", ejectedShell: "pistolShell", ammoType: "policeAmmo", impulse: 20, interval: 0.8,
        minAimTime: 0.5, aimAnimation: "aim", attackAnimations: ["shoot"], firingSoundClipName: "pistolShot"}}
]};
var policePistol = {components: [
    {c: ItemComponent, d: {type: "weapon", name: "policePistol", equippable: true, equipSlot: "rightHand",
        equipByDefault: true, lootable: true, equippedDefinition: "policePistolInHand"}}
]};
var batonInHand = {components: [
    {c: TransformComponent, d: {y: 0.2, scaleX: 0.5, scaleY: 0.5}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-melee", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: WeaponComponent, d: {maxRange: 0.8, damage: 20, damageType: DamageType.blunt, unconsciousDuration: 4,
        interval: 1.2, attackAnimations: ["hit", "swing", "hit"]}}
]};
var baton = {components: [
    {c: ItemComponent, d: {type: "melee", name: "baton", equippable: true, equipSlot: "leftHand", lootable: true,
        equippedDefinition: "batonInHand"}}
]};

// --- The police ----------------------------------------------------------------------------------
// Spawned by the alarm at the "policeArrival" hotspots whose group names it.
var policeOfficer = {name: "policeOfficer", components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "characters", name: "guard", tint: 0x7AA0E0, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: true, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_CHARACTERS,
        collidesWith: [CollisionCategoryDefinitions.CC_WALLS, CollisionCategoryDefinitions.CC_CHARACTERS],
        senses: [CollisionCategoryDefinitions.CC_BULLETS]}},
    {c: SteeringComponent},
    {c: AIComponent},
    {c: FieldOfViewComponent, d: {fov: 100, radius: 8}},
    {c: InventoryComponent, d: {items: ["policePistol", "policeAmmo", "baton"]}},
    {c: HealthComponent, d: {maxHealth: 100, fatalDamageTypes: ["bullet"]}},
    {c: TeamComponent, d: {name: "cops"}}
]};

// Where the police come in: the first wave at every arrival point, replacements only at those
// named "spawnWhenCopDies".
var policeArrival = {components: [
    {c: TransformComponent},
    {c: HotspotComponent, d: {category: "policeArrival", group: "policeOfficer"}},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_HOTSPOTS,
        senses: [CollisionCategoryDefinitions.CC_CHARACTERS]}}
]};
var policeReinforcement = {extend: policeArrival, components: [
    {c: HotspotComponent, d: {name: "spawnWhenCopDies"}}
]};

// --- The getaway car -----------------------------------------------------------------------------
var carUnloadButton = {components: [
    {c: TransformComponent, d: {x: -0.5, y: 0.9, scaleX: 0.6, scaleY: 0.6}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-menu-item-action-drop", layer: LayerDefinitions.LAYER_IN_GAME_UI}},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_UI,
        senses: [CollisionCategoryDefinitions.CC_MOUSE]}},
    {c: ClickableComponent}
]};
var carGetawayButton = {components: [
    {c: TransformComponent, d: {x: 0.5, y: 0.9, scaleX: 0.6, scaleY: 0.6}},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-enter", layer: LayerDefinitions.LAYER_IN_GAME_UI}},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_UI,
        senses: [CollisionCategoryDefinitions.CC_MOUSE]}},
    {c: ClickableComponent}
]};
// Four seats; dark and of the civilians while empty, the crew's with its headlights on while
// somebody sits inside.
var getawayCar = {name: "getawayCar", components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "fx", name: "panel", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: false, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {width: 1.6, height: 0.9, collisionGroup: CollisionCategoryDefinitions.CC_STATIC_OBSTACLE,
        collidesWith: [CollisionCategoryDefinitions.CC_CHARACTERS, CollisionCategoryDefinitions.CC_AI_PATH_GENERATION_RAY,
            CollisionCategoryDefinitions.CC_BULLETS]}},
    {c: CarComponent, d: {unloadButtonDefinition: "carUnloadButton", getawayButtonDefinition: "carGetawayButton"}},
    {c: InventoryComponent, d: {maxSize: 4}},
    {c: TeamComponent, d: {name: "civilians"}}
], children: [
    {name: "headlights", tag: "powered", components: [
        {c: TransformComponent, d: {y: -0.6}},
        {c: SpriteComponent, d: {sheet: "lights", name: "light_cone", layer: LayerDefinitions.LAYER_OBJECTS}}
    ]}
]};
var UICarFull = {components: [
    {c: TransformComponent},
    {c: PixelTextComponent, d: {text: "The car is full", fontDefinition: {sheet: "ui_fonts", layer: LayerDefinitions.LAYER_UI}}},
    {c: TweenerComponent, d: {component: "TransformComponent", field: "simpleLocalScale", values: [1.4, 1], duration: 0.3,
        easing: EasingFunctions.easeOut}},
    {c: TimerDestroyerComponent, d: {lifetime: 2}}
]};

// --- A light circuit -----------------------------------------------------------------------------
var fuseBox = {components: [
    {c: TransformComponent},
    {c: CircuitComponent, d: {circuit: "hallLights", isPowerSource: true}}
]};
var lightSwitch = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-use", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: CircuitComponent, d: {circuit: "hallLights", isSwitch: true}}
]};
var hallLamp = {components: [
    {c: TransformComponent},
    {c: CircuitComponent, d: {circuit: "hallLights", toggleComponents: ["SpriteComponent"]}}
], children: [
    {components: [
        {c: TransformComponent},
        {c: SpriteComponent, d: {sheet: "lights", name: "light_round", layer: LayerDefinitions.LAYER_OBJECTS}}
    ]}
]};
