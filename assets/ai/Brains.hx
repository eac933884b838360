// The AI brains: each character's states and reactions in priority order, and its flags.
[
    {
        name: "guard",
        states: ["lockdown", "investigate", "patrol"],
        reactions: ["alarmRaised", "hearNoise"],
        flagStates: {onDuty: true}
    },
    // A crew member: the player's orders first, else waiting for them.
    {
        name: "crew",
        states: ["userCommands", "waitingForOrders"],
        reactions: []
    }
]
