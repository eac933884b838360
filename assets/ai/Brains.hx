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
    },
    // --- A level's people ---------------------------------------------------------------------
    // Held at gunpoint, a guard or civilian walks where the player sends it (orders are queued
    // only while the surrender lasts), else stands with its hands up.
    {
        name: "levelGuard",
        states: ["heistOver", "userCommands", "handsUp", "callPolice", "chase", "watchSuspect", "checkNoise", "investigateNoise", "guardRound"],
        reactions: ["heistWon", "heistFailed", "turnAggressive", "noticeSuspect", "hearTrouble", "hearDoor", "policeOnTheWay",
            "fightBack", "noticeBody", "raiseAlarmAtBodies", "wokeUp"]
    },
    {
        name: "levelGuardPost",
        states: ["heistOver", "userCommands", "handsUp", "callPolice", "chase", "watchSuspect", "checkNoise", "investigateNoise", "holdPost"],
        reactions: ["heistWon", "heistFailed", "turnAggressive", "noticeSuspect", "hearTrouble", "hearDoor", "policeOnTheWay",
            "fightBack", "noticeBody", "raiseAlarmAtBodies", "wokeUp"]
    },
    {
        name: "levelCivilian",
        states: ["heistOver", "userCommands", "handsUp", "flee", "wanderAbout"],
        reactions: ["heistWon", "heistFailed", "panic", "panicAtAlarm", "panicAtViolence"]
    },
    {
        name: "levelPolice",
        states: ["heistOver", "handsUp", "chase", "policeSearch"],
        reactions: ["heistWon", "heistFailed", "spotCrew", "policeOnTheWay", "fightBack"],
        flagStates: {aggressive: true}
    },
    // A security camera only watches: what it sees the crew do calls the police.
    {
        name: "securityCamera",
        states: [],
        reactions: ["cameraCallsPolice"]
    },
    // The crew: the player's orders, else waiting for them; the end of the heist stops them too.
    {
        name: "crewMember",
        states: ["heistOver", "userCommands", "waitingForOrders"],
        reactions: ["heistWon", "heistFailed"]
    }
]
