package definitions;

// Characters of the earlier levels that still appear in a few maps: a night watchman who
// sleeps at his post and a dog that only barks.
import tarnwick.engine.ai.AIComponent;
import tarnwick.engine.spriter.SpriterComponent;
import tarnwick.engine.game.HealthComponent;
import tarnwick.engine.game.TeamComponent;

var nightWatchman = {extend: guard, components: [
    {c: SpriterComponent, d: {defaultCharMaps: ["guardOld"]}},
    {c: AIComponent, d: {brain: "levelGuardPost"}},
    {c: HealthComponent, d: {maxHealth: 80}}
]};
var guardDog = {extend: characterBase, components: [
    {c: SpriterComponent, d: {spriterEntityName: "civilian", defaultCharMaps: ["dog"]}},
    {c: AIComponent, d: {brain: "levelCivilian"}},
    {c: HealthComponent, d: {maxHealth: 40}},
    {c: TeamComponent, d: {name: "cops"}}
]};
