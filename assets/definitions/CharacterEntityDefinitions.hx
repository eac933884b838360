package definitions;

// The people of a level: the base every character shares (body, steering, sight, hearing,
// health, the skeleton of goonA_003.scml), then guards who patrol and call the police,
// civilians who put their hands up or flee, and the police who come when called, with the
// bodies they leave when they fall, which the crew can carry off. Their AI brains are in assets/ai/Brains.hx. Everyone but the
// crew shows the player a sight cone (green until it sees the crew, red while it does) and is
// drawn only while the crew sees them.
import vesker.ActionDefinitions;
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.physics.FieldOfViewComponent;
import tarnwick.engine.physics.FieldOfViewMarkerComponent;
import tarnwick.engine.steering.SteeringComponent;
import tarnwick.engine.navigation.PathFollowerComponent;
import tarnwick.engine.navigation.HotspotGoerComponent;
import tarnwick.engine.ai.AIComponent;
import tarnwick.engine.ai.AudioAIListenerComponent;
import tarnwick.engine.audio.AudioSourceComponent;
import tarnwick.engine.spriter.SpriterComponent;
import tarnwick.engine.rendering.AnimationPriorityComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.game.HealthComponent;
import tarnwick.engine.game.TeamComponent;
import tarnwick.engine.game.BodyComponent;
import tarnwick.engine.game.FogOfWarTargetComponent;
import vesker.navigation.EntranceGoerComponent;
import vesker.components.InventoryComponent;
import vesker.components.ItemComponent;
import vesker.components.LootableComponent;
import vesker.components.CharacterInfoComponent;
import vesker.components.SpeakerComponent;
import vesker.components.LOSVisualizationComponent;
import vesker.components.SpecialActionComponent;
import vesker.game.EyewitnessComponent;
import vesker.game.IntimidatedComponent;
import vesker.game.SuspicionIncreaserComponent;
import vesker.control.ActionableComponent;
import vesker.ui.OffscreenAlertComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;

var characterBase = {components: [
    {c: TransformComponent},
    // A body that collides: walls, closed doors and other characters stop it.
    {c: RigidBodyComponent, d: {isDynamic: true, isSensor: false, layer: LayerDefinitions.LAYER_GOONS}},
    {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_CHARACTERS,
        collidesWith: [CollisionCategoryDefinitions.CC_WALLS, CollisionCategoryDefinitions.CC_CHARACTERS,
            CollisionCategoryDefinitions.CC_STATIC_OBSTACLE, CollisionCategoryDefinitions.CC_DOORS],
        senses: [CollisionCategoryDefinitions.CC_MOUSE, CollisionCategoryDefinitions.CC_BULLETS,
            CollisionCategoryDefinitions.CC_HOTSPOTS]}},
    {c: SteeringComponent},
    {c: PathFollowerComponent},
    {c: HotspotGoerComponent},
    {c: AIComponent},
    {c: AudioSourceComponent},
    {c: AudioAIListenerComponent},
    {c: SpriterComponent, d: {spriterName: "goonA_003", sheet: "spriterCharacters", layer: LayerDefinitions.LAYER_GOONS}},
    {c: AnimationPriorityComponent},
    // Walls and closed doors block sight (and cut the cones the player sees).
    {c: FieldOfViewComponent, d: {fov: 110, radius: 8, visionGroup: CollisionCategoryDefinitions.CC_VISION,
        obstructors: [CollisionCategoryDefinitions.CC_WALLS, CollisionCategoryDefinitions.CC_DOORS]}},
    {c: FieldOfViewMarkerComponent},
    {c: InventoryComponent, d: {maxSize: 6, dropItemsWhenDying: true}},
    {c: CharacterInfoComponent, d: {definition: characterInfo}},
    {c: SpeakerComponent},
    {c: HealthComponent, d: {maxHealth: 100, fatalDamageTypes: ["bullet"],
        spawnOnDamage: {base: ["bloodSplat"]}}},
    // A person who falls can be carried: his body (below) is an item, and whoever carries it
    // wears this person's carried look.
    {c: ItemComponent, d: {type: "character", name: "person"}}
]};

// What a character leaves at zero health, dead or knocked out: its look lying in the "bodies"
// atlas, with the team it belonged to. A body is suspicious to whoever sees it: the first one a
// guard or civilian sees lifts his suspicion to a half that never fades, the second to the full.
var fallenBody = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "bodies", defaultAnimationName: "dead", layer: LayerDefinitions.LAYER_FLOOR_OBJECTS}},
    {c: BodyComponent},
    {c: SuspicionIncreaserComponent, d: {increaseAmount: 0.5}}
]};
// A guard's or civilian's body can be carried off: a right-click on it sends the selected crew
// member to lift it (as long and as suspicious as a theft), he carries it across his shoulders
// (whoever sees him so sees a body), and puts it down again with a right-click on himself or
// from his menu, somewhere nobody comes. A body never leaves the level with the crew.
var carriableBody = {extend: fallenBody, components: [
    {c: RigidBodyComponent, d: {isDynamic: false, isSensor: true}},
    {c: ColliderComponent, d: {radius: 0.4, collisionGroup: CollisionCategoryDefinitions.CC_OBJECTS,
        senses: [CollisionCategoryDefinitions.CC_CHARACTERS]}},
    {c: LootableComponent, d: {pickable: true, lootingTime: 1.5}},
    {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.pickup]}},
    {c: ItemComponent, d: {type: "body", name: "body", equippable: true, mustBeEquipped: true, equipSlot: "torso",
        lootable: true, removeAfterLevel: true, suspiciousness: 1, inventorySpriteName: "ui-menu-item-action-pickup"}}
]};
var fallenGuard = {extend: carriableBody, components: [
    {c: SpriteComponent, d: {name: "guard"}},
    {c: TeamComponent, d: {name: "cops"}}
]};
var fallenCivilian = {extend: carriableBody, components: [
    {c: SpriteComponent, d: {name: "civilian"}},
    {c: TeamComponent, d: {name: "civilians"}}
]};
var fallenCrewMember = {extend: fallenBody, components: [
    {c: SpriteComponent, d: {name: "crew"}},
    {c: TeamComponent, d: {name: "goons"}}
]};

// What the crew can do to a person of the level: strike him (a blow from behind at somebody calm
// knocks him out, a bullet kills) or shoot him; his body is left where he fell.
var takeDown = {
    actionDefinitions: [ActionDefinitions.shoot, ActionDefinitions.attack]};
// The route of an order being carried out, a thin pale line from the character on: the crew's,
// and a surrendered person's, who takes the crew's orders.
var crewRouteStyle = {
    thickness: 0.05, color: 0xF2EEDC, opacity: 0.7};
// A guard or civilian held at gunpoint: the raised hands over the head, and while the surrender
// lasts the player selects and walks the person like a crew member.
var surrender = {intimidatedIndicatorDefinition: intimidatedIndicator,
    userCommandParameters: {possibleActionTooltipDefinition: actionTooltip, actionIndicatorDefinition: actionIndicator,
        ownActionDefinitions: [ActionDefinitions.move]},
    selectableParameters: {indicatorDefinition: selectionIndicator},
    aiPlanVisualizationParameters: {defaultStyle: crewRouteStyle}};

// --- Guards ------------------------------------------------------------------------------------
var guard = {extend: characterBase, components: [
    // Stopped by a locked door: with the key he unlocks it, else he plans another way.
    {c: EntranceGoerComponent},
    {c: SpriterComponent, d: {spriterEntityName: "guard", defaultCharMaps: ["guard"]}},
    {c: AIComponent, d: {brain: "levelGuard"}},
    {c: EyewitnessComponent, d: {witnessIndicatorDefinition: witnessIndicator,
        smallWitnessIconDefinition: smallWitnessIcon}},
    {c: IntimidatedComponent, d: surrender},
    {c: InventoryComponent, d: {items: ["servicePistol", "pistolAmmo"]}},
    // The call to the police at the alarm button, with its progress shown, the key turned in a
    // locked door on the round, and the look about at each point of the round, standing still.
    {c: SpecialActionComponent, d: {actions: {call: {minDuration: 3, showProgress: true},
        fiddleWithLock: {minDuration: 1, showProgress: true}, lookAbout: {minDuration: 2.5, maxDuration: 3.5}}}},
    {c: TeamComponent, d: {name: "cops"}},
    {c: HealthComponent, d: {spawnAsBody: {base: ["fallenGuard"]}}},
    {c: ActionableComponent, d: takeDown},
    {c: LOSVisualizationComponent},
    {c: FogOfWarTargetComponent, d: crewSightTarget}
]};
// A guard who stands at a post instead of walking a round.
var guardStationary = {extend: guard, components: [
    {c: AIComponent, d: {brain: "levelGuardPost"}}
]};

// --- Civilians ---------------------------------------------------------------------------------
var civilianBase = {extend: characterBase, components: [
    {c: SpriterComponent, d: {spriterEntityName: "civilian", defaultCharMaps: ["civilianA"]}},
    {c: AIComponent, d: {brain: "levelCivilian"}},
    {c: EyewitnessComponent, d: {witnessIndicatorDefinition: witnessIndicator,
        smallWitnessIconDefinition: smallWitnessIcon}},
    {c: IntimidatedComponent, d: surrender},
    {c: HealthComponent, d: {maxHealth: 60, spawnAsBody: {base: ["fallenCivilian"]}}},
    {c: TeamComponent, d: {name: "civilians"}},
    {c: ActionableComponent, d: takeDown},
    {c: LOSVisualizationComponent},
    {c: FogOfWarTargetComponent, d: crewSightTarget}
]};
var civilianA = {
    extend: civilianBase};
var civilianB = {extend: civilianBase, components: [
    {c: SpriterComponent, d: {defaultCharMaps: ["civilianB"]}}
]};
var shopkeeper = {extend: civilianBase, components: [
    {c: SpriterComponent, d: {defaultCharMaps: ["shopkeeper"]}}
]};

// --- The police --------------------------------------------------------------------------------
// Spawned by the alarm at the level's police arrival points. An officer who arrives out of view
// is pointed at by a blue arrow at the edge of the view for a few seconds.
var police = {extend: characterBase, components: [
    {c: SpriterComponent, d: {spriterEntityName: "police", defaultCharMaps: ["police"]}},
    {c: AIComponent, d: {brain: "levelPolice"}},
    {c: InventoryComponent, d: {items: ["servicePistol", "pistolAmmo", "pistolAmmo"]}},
    {c: HealthComponent, d: {maxHealth: 120, spawnAsBody: {base: ["fallenGuard"]}}},
    {c: TeamComponent, d: {name: "cops"}},
    {c: ActionableComponent, d: takeDown},
    {c: LOSVisualizationComponent},
    {c: FogOfWarTargetComponent, d: crewSightTarget}
], children: [
    {tag: "policeOffscreenAlert", components: [
        {c: TransformComponent},
        {c: OffscreenAlertComponent, d: {useParentAsTarget: true, baseDefinition: alertArrow,
            iconDefinition: policeAlertIcon, baseTint: 0x6AADF8, lifetime: 4}}
    ]}
]};
