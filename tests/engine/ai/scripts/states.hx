// Fixture states: a local variable used further down, a duplicate name, unknown steps.
var walk = {name: "goto", params: {waypoint: "B"}};
[
    {name: "patrol", steps: [walk, {name: "nope"}], cooldown: 2},
    {name: "dup", steps: []},
    {name: "dup", steps: [{name: "trace"}], currentPlan: 5, extra: 1},
    {name: "allUnknown", steps: [{name: "a"}, {name: "b"}]}
]
