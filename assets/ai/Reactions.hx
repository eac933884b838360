// The AI reactions: plan steps started by game events, in the brain's order.
[
    // The alarm overrides everything: drop the suspicion and choose again (lockdown).
    {
        name: "alarmRaised",
        triggers: [{name: "globalFlagChanged", params: {flagName: "alarm", newState: true}}],
        steps: [
            {name: "unsetFlag", params: {name: "suspicious", timer: true}},
            {name: "checkState"}
        ]
    },
    // Breaking glass or an alarm bell within earshot: suspicious for a few seconds.
    {
        name: "hearNoise",
        triggers: [{name: "sound", params: {category: ["glass", "alarm"]}}],
        triggerConditions: [{name: "distanceLessThan", params: {distance: 12}}],
        conditions: [{name: "flagNotSet", params: {name: "alarm", global: true}}],
        steps: [
            {name: "setFlag", params: {name: "suspicious", timer: 3}},
            {name: "checkState"}
        ],
        cooldown: 1
    }
]
