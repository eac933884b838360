package definitions;

// The seasonal mode's guests: imps that stand in for guards on the maps' "halloween" layers.
import tarnwick.engine.spriter.SpriterComponent;
import tarnwick.engine.game.HealthComponent;

var impGuard = {extend: guard, components: [
    {c: SpriterComponent, d: {defaultCharMaps: ["imp"]}},
    {c: HealthComponent, d: {maxHealth: 66}}
]};
