// Fixture entries naming conditions, triggers and trigger conditions nothing registered.
[
    {name: "calm", steps: [{name: "trace"}], conditions: [{name: "flagSet", params: {name: "x"}}, {name: "noSuchCondition"}]},
    {
        name: "alert",
        steps: [{name: "trace"}],
        triggers: [{name: "gotTarget"}, {name: "noSuchEvent"}],
        triggerConditions: [{name: "otherIsTarget"}, {name: "noSuchTriggerCondition"}],
        conditions: [{name: "or", params: [{name: "hasTarget"}]}, {name: "alsoNoCondition"}]
    }
]
