package definitions;

// The gameplay rules' content: hit effects and bodies (atlases "fx" and "bodies",
// scripts/make-rules-sprites.py), a bullet and a melee blow, a bullet spawner, a civilian and
// the health and team a guard takes, the indicator's icon and texts with a loot pile that
// carries one, and the screens of assets/cinematics.json with the help screen.
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.rendering.PixelTextComponent;
import tarnwick.engine.rendering.TextAlign;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.ai.AIComponent;
import tarnwick.engine.steering.SteeringComponent;
import tarnwick.engine.game.DamageType;
import tarnwick.engine.game.HealthComponent;
import tarnwick.engine.game.TeamComponent;
import tarnwick.engine.game.BodyComponent;
import tarnwick.engine.game.DamageComponent;
import tarnwick.engine.game.CollisionDamageComponent;
import tarnwick.engine.game.SpawnerComponent;
import tarnwick.engine.game.TimerDestroyerComponent;
import tarnwick.engine.game.DistanceDestroyerComponent;
import tarnwick.engine.game.IndicatorComponent;
import tarnwick.engine.game.HealthBarComponent;
import vesker.components.ItemComponent;
import vesker.components.LootableComponent;
import vesker.control.ActionableComponent;
import vesker.ActionDefinitions;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;

// --- Effects and bodies ------------------------------------------------------------------------
// Where a hit lands; it dries up after a few seconds.
var bloodSplash = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "fx", name: "blood", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: TimerDestroyerComponent, d: {lifetime: 4}}
]};
// What a character leaves at zero health: its look lying in the "bodies" atlas.
var guardBody = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "bodies", name: "guard", defaultAnimationName: "dead",
        layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: BodyComponent}
]};
var civilianBody = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "bodies", name: "civilian", defaultAnimationName: "dead",
        layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: BodyComponent}
]};
var crewBody = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "bodies", name: "crew", defaultAnimationName: "dead",
        layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: BodyComponent}
]};

// --- Hits ----------------------------------------------------------------------------------------
// A bullet: hurts the characters it passes and wears out on the first (its own one point of
// health), or ends after 8 units or 2 s.
var bullet = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "fx", name: "bullet", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: true, isSensor: true, isBullet: true, density: 0.01,
        layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {radius: 0.05, collisionGroup: CollisionCategoryDefinitions.CC_BULLETS,
        senses: [CollisionCategoryDefinitions.CC_CHARACTERS]}},
    {c: DamageComponent, d: {amount: 60, type: DamageType.bullet}},
    {c: CollisionDamageComponent, d: {amount: 1}},
    {c: HealthComponent, d: {maxHealth: 1}},
    {c: DistanceDestroyerComponent, d: {distance: 8}},
    {c: TimerDestroyerComponent, d: {lifetime: 2}}
]};
// A melee blow, placed at the victim's back by the attack: knocks out for 3 s.
var meleeBlow = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "fx", name: "blow", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {radius: 0.2, collisionGroup: CollisionCategoryDefinitions.CC_BULLETS,
        senses: [CollisionCategoryDefinitions.CC_CHARACTERS]}},
    {c: DamageComponent, d: {amount: 10, type: DamageType.fist, unconsciousDuration: 3}},
    {c: TimerDestroyerComponent, d: {lifetime: 0.1}}
]};
// A gun turret's muzzle: a bullet every 0.4 s along its facing, six in all.
var bulletSpawner = {components: [
    {c: TransformComponent},
    {c: SpawnerComponent, d: {entityDefinitions: ["bullet"], interval: 0.4, total: 6, initialImpulse: 30,
        spawnOnFirstFrame: true}}
]};

// --- Characters ----------------------------------------------------------------------------------
// What makes a person mortal: a bullet kills, anything else knocks out; hits leave blood.
var guardHealth = {components: [
    {c: HealthComponent, d: {maxHealth: 45, fatalDamageTypes: ["bullet"],
        spawnOnDamage: {base: ["bloodSplash"], fist: []}, spawnAsBody: {base: ["guardBody"]}}},
    {c: TeamComponent, d: {name: "cops"}},
    {c: HealthBarComponent, d: {width: 32, height: 4, offsetX: 0, offsetY: -16}}
]};
var civilian = {name: "civilian", components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "characters", name: "crew", tint: 0x9BE07A, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: true, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_CHARACTERS,
        collidesWith: [CollisionCategoryDefinitions.CC_WALLS, CollisionCategoryDefinitions.CC_CHARACTERS],
        senses: [CollisionCategoryDefinitions.CC_BULLETS]}},
    {c: SteeringComponent},
    {c: AIComponent},
    {c: HealthComponent, d: {maxHealth: 100, fatalDamageTypes: ["bullet"],
        spawnOnDamage: {base: ["bloodSplash"]}, spawnAsBody: {base: ["civilianBody"]}}},
    {c: TeamComponent, d: {name: "civilians"}},
    {c: HealthBarComponent, d: {width: 32, height: 4, offsetX: 0, offsetY: -16, onlyDrawIfNotFull: false}}
]};

// --- Indicators ----------------------------------------------------------------------------------
// Hidden until the indicator shows them: the icon over the thing, its name above, its amount below.
var indicatorIcon = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {layer: LayerDefinitions.LAYER_IN_GAME_UI, visible: false}}
]};
var indicatorAboveText = {components: [
    {c: TransformComponent, d: {y: 0.5}},
    {c: PixelTextComponent, d: {fontDefinition: {sheet: "font", layer: LayerDefinitions.LAYER_IN_GAME_UI, visible: false},
        align: TextAlign.center}}
]};
var indicatorBelowText = {components: [
    {c: TransformComponent, d: {y: -0.35}},
    {c: PixelTextComponent, d: {fontDefinition: {sheet: "font", layer: LayerDefinitions.LAYER_IN_GAME_UI, visible: false},
        align: TextAlign.center}}
]};
// Loot on the floor that a crew member can pick up; its indicator shows while it is seen and offered.
var cashPile = {name: "cashPile", components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ingame-ui", name: "ui-action-steal", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {radius: 0.25, collisionGroup: CollisionCategoryDefinitions.CC_OBJECTS}},
    {c: ItemComponent, d: {type: "loot", removeAfterLevel: true, name: "cash", lootable: true, amount: 250}},
    {c: LootableComponent, d: {pickable: true}},
    {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.pickup]}},
    {c: IndicatorComponent, d: {overwriteAbove: "CASH", iconDefinition: indicatorIcon,
        aboveTextDefinition: indicatorAboveText, belowTextDefinition: indicatorBelowText}}
]};

// --- Screens -------------------------------------------------------------------------------------
// Screens of the UI layer, whose unit is a screen pixel: a panel (the fx atlas holds 128 pixels
// per unit, so a scale of 4 × the width in pixels) and lines of text (the font atlas is loaded
// at 64 pixels per unit). The cinematic sets of assets/cinematics.json name these.
var screenFont = {sheet: "font",
    layer: LayerDefinitions.LAYER_UI};
var cinematicMinimartTitle = {components: [{c: TransformComponent}], children: [
    {components: [{c: TransformComponent, d: {scaleX: 960, scaleY: 240}},
        {c: SpriteComponent, d: {sheet: "fx", name: "panel", layer: LayerDefinitions.LAYER_UI}}]},
    {components: [{c: TransformComponent, d: {y: 0, scaleX: 64, scaleY: 64}},
        {c: PixelTextComponent, d: {text: "THE MINIMART", fontDefinition: screenFont, align: TextAlign.center}}]}
]};
var cinematicMinimartCaption = {components: [{c: TransformComponent}], children: [
    {components: [{c: TransformComponent, d: {scaleX: 960, scaleY: 120}},
        {c: SpriteComponent, d: {sheet: "fx", name: "panel", layer: LayerDefinitions.LAYER_UI}}]},
    {components: [{c: TransformComponent, d: {y: 0, scaleX: 64, scaleY: 64}},
        {c: PixelTextComponent, d: {text: "Open all night.", fontDefinition: screenFont, align: TextAlign.center}}]}
]};
var cinematicMinimartBriefing = {components: [{c: TransformComponent}], children: [
    {components: [{c: TransformComponent, d: {scaleX: 1120, scaleY: 480}},
        {c: SpriteComponent, d: {sheet: "fx", name: "panel", layer: LayerDefinitions.LAYER_UI}}]},
    {components: [{c: TransformComponent, d: {y: 0, scaleX: 64, scaleY: 64}},
        {c: PixelTextComponent, d: {text: "Empty the till. Nobody gets hurt.", fontDefinition: screenFont, align: TextAlign.center}}]}
]};
var cinematicVanTitle = {components: [{c: TransformComponent}], children: [
    {components: [{c: TransformComponent, d: {scaleX: 960, scaleY: 240}},
        {c: SpriteComponent, d: {sheet: "fx", name: "panel", layer: LayerDefinitions.LAYER_UI}}]},
    {components: [{c: TransformComponent, d: {y: 0, scaleX: 64, scaleY: 64}},
        {c: PixelTextComponent, d: {text: "THE VAN HEIST", fontDefinition: screenFont, align: TextAlign.center}}]}
]};
var cinematicVanBriefing = {components: [{c: TransformComponent}], children: [
    {components: [{c: TransformComponent, d: {scaleX: 1120, scaleY: 480}},
        {c: SpriteComponent, d: {sheet: "fx", name: "panel", layer: LayerDefinitions.LAYER_UI}}]},
    {components: [{c: TransformComponent, d: {y: 0, scaleX: 64, scaleY: 64}},
        {c: PixelTextComponent, d: {text: "The armoured van stops at the lights.", fontDefinition: screenFont, align: TextAlign.center}}]}
]};
// The help screen: the controls, and (second child) the hint that a key closes it, which the
// first cinematic of a level takes away.
var helpScreen = {name: "helpScreen", components: [{c: TransformComponent}], children: [
    {components: [{c: TransformComponent, d: {scaleX: 1120, scaleY: 640}},
        {c: SpriteComponent, d: {sheet: "fx", name: "panel", layer: LayerDefinitions.LAYER_UI}}]},
    {components: [{c: TransformComponent, d: {y: -30, scaleX: 64, scaleY: 64}},
        {c: PixelTextComponent, d: {text: "Press a key to go on.", fontDefinition: screenFont, align: TextAlign.center}}]},
    {components: [{c: TransformComponent, d: {y: 40, scaleX: 64, scaleY: 64}},
        {c: PixelTextComponent, d: {text: "Left click: select.", fontDefinition: screenFont, align: TextAlign.center}}]},
    {components: [{c: TransformComponent, d: {y: 10, scaleX: 64, scaleY: 64}},
        {c: PixelTextComponent, d: {text: "Right click: act.", fontDefinition: screenFont, align: TextAlign.center}}]}
]};
// The controls, closing the car tutorial's cinematic: the ui sheet's picture.
var cinematicHelp = {components: [{c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "ui", name: "helpScreen", layer: LayerDefinitions.LAYER_UI}}]};
