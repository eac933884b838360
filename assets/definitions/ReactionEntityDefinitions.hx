package definitions;

// The NPC reactions: the indicators above the characters, the scene exits' black-out, and a
// witness guard and an intimidating crew member that carry the reaction components. The
// indicator sprites are in the atlas "reactions" (scripts/make-reaction-sprites.py).
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.core.TweenerComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.spriter.SpriterComponent;
import tarnwick.engine.physics.FieldOfViewComponent;
import tarnwick.engine.physics.FieldOfViewMarkerComponent;
import tarnwick.engine.ai.AIComponent;
import tarnwick.engine.audio.AudioSourceComponent;
import tarnwick.engine.steering.SteeringComponent;
import vesker.components.ItemComponent;
import vesker.components.InventoryComponent;
import vesker.components.SpecialActionComponent;
import vesker.game.EyewitnessComponent;
import vesker.game.SuspectComponent;
import vesker.game.IntimidatorComponent;
import vesker.game.IntimidatedComponent;
import vesker.ui.OffscreenAlertComponent;
import vesker.LayerDefinitions;

// The off-screen alerts' parts: an arrow that turns with the alert entity towards what it
// points at, standing ahead of the icon (the sprite points down and the alert faces along its
// y axis, hence the half turn), white so the alert's tint colours it, and the icons that stay
// upright in its middle: the eye of a witness growing suspicious, the light of arriving police.
var alertArrow = {components: [
    {c: TransformComponent, d: {rotation: 3.1415927, y: 0.3, scaleX: 0.6, scaleY: 0.6}},
    {c: SpriteComponent, d: {sheet: "reactions", name: "alertArrow", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
]};
var witnessAlertIcon = {components: [
    {c: TransformComponent, d: {zIndex: 1, scaleX: 0.7, scaleY: 0.7}},
    {c: SpriteComponent, d: {sheet: "reactions", name: "eye", defaultAnimationName: "normal",
        layer: LayerDefinitions.LAYER_IN_GAME_UI}}
]};
var policeAlertIcon = {components: [
    {c: TransformComponent, d: {zIndex: 1, scaleX: 0.7, scaleY: 0.7}},
    {c: SpriteComponent, d: {sheet: "reactions", name: "siren", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
]};

// Above a suspicious witness: the eye opens while the suspicion grows and holds ("normal")
// while it stands or falls. When the witness starts to grow suspicious out of view, an amber
// arrow at the edge of the view points at it for a while; a click on the arrow looks there.
var witnessIndicator = {components: [
    {c: TransformComponent, d: {y: 0.45}}
], children: [
    {tag: "witnessIndicatorEye", components: [
        {c: TransformComponent},
        {c: SpriteComponent, d: {sheet: "reactions", name: "eye", defaultAnimationName: "rising",
            layer: LayerDefinitions.LAYER_IN_GAME_UI}}
    ]},
    {tag: "witnessOffscreenAlert", components: [
        {c: TransformComponent},
        {c: OffscreenAlertComponent, d: {useParentAsTarget: true, baseDefinition: alertArrow,
            iconDefinition: witnessAlertIcon, baseTint: 0xF2A33A, lifetime: 3}}
    ]}
]};
// Above a character being intimidated: raised hands that shake ("active") once the
// intimidation sinks below the threshold.
var intimidatedIndicator = {components: [
    {c: TransformComponent, d: {y: 0.45}}
], children: [
    {tag: "intimidatedIndicatorHands", components: [
        {c: TransformComponent},
        {c: SpriteComponent, d: {sheet: "reactions", name: "hands", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
    ]}
]};
// Beside a witness that has seen a crime; it flashes while its witness's
// flashSmallWitnessIcon is set.
var smallWitnessIcon = {components: [
    {c: TransformComponent, d: {x: 0.3, y: 0.3}},
    {c: SpriteComponent, d: {sheet: "reactions", name: "witnessIcon", layer: LayerDefinitions.LAYER_IN_GAME_UI}},
    {c: TweenerComponent, d: {enabled: false, component: "SpriteComponent", field: "alpha", duration: 0.25,
        values: [1, 0.2, 1], repeat: true}}
]};
// Over a crew member holding a weapon that can make people surrender.
var intimidatorIndicator = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "reactions", name: "intimidator", layer: LayerDefinitions.LAYER_IN_GAME_UI}}
]};
// The scene exits' black-out, faded in over the whole screen.
var megaUIBlackout = {components: [
    {c: TransformComponent, d: {scaleX: 64, scaleY: 64}},
    {c: SpriteComponent, d: {sheet: "reactions", name: "blackout", layer: LayerDefinitions.LAYER_UI}}
]};
var crewPistol = {components: [
    {c: ItemComponent, d: {type: "weapon", name: "pistol", equippable: true, suspiciousness: 0.5}}
]};
// A guard that grows suspicious of what it sees and can be made to surrender.
var witnessGuard = {name: "witnessGuard", components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "characters", name: "guard", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: SpriterComponent},
    {c: SteeringComponent},
    {c: AudioSourceComponent},
    {c: AIComponent, d: {brain: "guard"}},
    {c: FieldOfViewComponent, d: {fov: 120, radius: 6}},
    {c: FieldOfViewMarkerComponent},
    {c: EyewitnessComponent, d: {witnessIndicatorDefinition: witnessIndicator,
        smallWitnessIconDefinition: smallWitnessIcon}},
    {c: IntimidatedComponent, d: {intimidatedIndicatorDefinition: intimidatedIndicator,
        userCommandParameters: {}, selectableParameters: {}, aiPlanVisualizationParameters: {}}}
]};
// A crew member whose pistol makes people surrender and whose lock picking looks suspicious.
var intimidatingCrew = {name: "intimidatingCrew", components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "characters", name: "crew", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: SpriterComponent},
    {c: SteeringComponent},
    {c: AudioSourceComponent},
    {c: AIComponent},
    {c: FieldOfViewComponent, d: {fov: 90, radius: 6}},
    {c: FieldOfViewMarkerComponent},
    {c: SuspectComponent},
    {c: InventoryComponent, d: {items: ["crewPistol"], maxSize: 4}},
    {c: SpecialActionComponent, d: {actions: {fiddleWithLock: {minDuration: 3, maxDuration: 5, suspiciousness: 0.6}}}},
    {c: IntimidatorComponent, d: {range: 2, angle: 60, intimidatorIndicatorDefinition: intimidatorIndicator}}
]};
