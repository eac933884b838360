package definitions;

// The crew. "goonBase" is what the crew system builds every crew member from, before it puts
// the saved look, skills, health and kit on it; the crew's orders (with the character UI's
// ring, tooltip and marker), selection (with its ring), intimidation and special actions live here.
import tarnwick.engine.control.SelectableComponent;
import tarnwick.engine.control.ClickableComponent;
import tarnwick.engine.spriter.SpriterComponent;
import tarnwick.engine.ai.AIComponent;
import tarnwick.engine.game.HealthComponent;
import tarnwick.engine.game.TeamComponent;
import tarnwick.engine.game.FogOfWarObserverComponent;
import tarnwick.engine.physics.FieldOfViewMarkerComponent;
import vesker.components.InventoryComponent;
import vesker.components.ItemComponent;
import vesker.components.SpecialActionComponent;
import vesker.components.SkillComponent;
import vesker.components.AIPlanVisualizationComponent;
import vesker.control.UserCommandComponent;
import vesker.control.DirectControlComponent;
import vesker.control.ActionableComponent;
import vesker.ActionDefinitions;
import vesker.game.SuspectComponent;
import vesker.game.IntimidatorComponent;

var goonBase = {tag: "goon", extend: characterBase, components: [
    {c: SpriterComponent, d: {spriterEntityName: "crew", defaultCharMaps: ["goonMaleA"]}},
    {c: AIComponent, d: {brain: "crewMember"}},
    {c: ClickableComponent},
    {c: SelectableComponent, d: {indicatorDefinition: selectionIndicator}},
    // The route of the order being carried out, a thin pale line from the crew member on.
    {c: AIPlanVisualizationComponent, d: {defaultStyle: crewRouteStyle}},
    // What the crew sees of the level's people is what the player sees of them.
    {c: FogOfWarObserverComponent},
    // The light where a crew member stands is measured: a watcher whose eyes need light (the
    // levels' guards and cameras) does not see him in a dark room.
    {c: FieldOfViewMarkerComponent, d: {calculateBrightness: true}},
    {c: UserCommandComponent, d: {possibleActionTooltipDefinition: actionTooltip, actionIndicatorDefinition: actionIndicator,
        ownActionDefinitions: [ActionDefinitions.move], characterMenuParameters: {holdToOpenTime: 0.3,
            menuDefinition: characterMenu, iconDefinition: characterMenuIcon}}},
    {c: ActionableComponent, d: {actionDefinitions: [ActionDefinitions.drop]}},
    {c: DirectControlComponent},
    {c: SuspectComponent},
    {c: SkillComponent},
    {c: IntimidatorComponent, d: {range: 3, angle: 60, intimidatorIndicatorDefinition: intimidatorIndicator}},
    {c: InventoryComponent, d: {items: ["fistItem"], maxSize: 6}},
    {c: SpecialActionComponent, d: {actions: {
        steal: {suspiciousness: 0.8, showProgress: true},
        pack: {suspiciousness: 0.5, showProgress: true},
        disguise: {suspiciousness: 0.3, showProgress: true},
        fiddleWithLock: {minDuration: 3, maxDuration: 5, suspiciousness: 0.6, showProgress: true},
        call: {minDuration: 4, suspiciousness: 0.2, showProgress: true},
        use: {minDuration: 0.5, maxDuration: 0.5, suspiciousness: 0.1}
    }}},
    // A crew member is never knocked out: at zero health he dies and leaves his body.
    {c: HealthComponent, d: {maxHealth: 18, spawnAsBody: {base: ["fallenCrewMember"]}}},
    {c: TeamComponent, d: {name: "goons"}},
    // Aboard a getaway car a crew member rides as an item of the car's inventory.
    {c: ItemComponent, d: {type: "character", name: "goon"}}
]};
