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
    },
    // A witness who saw the crew at it turns on them (guards and police) or panics (civilians).
    {
        name: "turnAggressive",
        triggers: [{name: "witnessedSuspiciousBehavior"}],
        conditions: [{name: "flagNotSet", params: {name: "intimidated"}}],
        steps: [
            {name: "setAsTarget"},
            {name: "setFlag", params: {name: "aggressive"}},
            {name: "checkState"}
        ]
    },
    // Something a crew member does looks wrong: turn to it and keep an eye on it (the suspicion
    // then grows while it stays in view) for a while.
    {
        name: "noticeSuspect",
        triggers: [{name: "startedWitnessingSuspiciousBehavior"}],
        conditions: [{name: "flagNotSet", params: {name: "intimidated"}},
            {name: "flagNotSet", params: {name: "aggressive"}}],
        steps: [
            {name: "setAsTarget"},
            {name: "setFlag", params: {name: "suspicious", timer: 8}},
            {name: "turnInPlace"},
            {name: "checkState"}
        ],
        cooldown: 1
    },
    // The police go for the nearest crew member in sight.
    {
        name: "spotCrew",
        triggers: [{name: "otherBecameVisible"}],
        conditions: [{name: "doesNotHaveTarget"}],
        steps: [{name: "pickTargetFromVisible", params: {belongsToTeam: "goons"}}, {name: "checkState"}]
    },
    {
        name: "panic",
        triggers: [{name: "witnessedSuspiciousBehavior"}],
        conditions: [{name: "flagNotSet", params: {name: "intimidated"}}],
        steps: [
            {name: "setFlag", params: {name: "panic", timer: 20}},
            {name: "checkState"}
        ]
    },
    // A shot or breaking glass within earshot: suspicious for a while.
    {
        name: "hearTrouble",
        triggers: [{name: "sound", params: {category: ["gunshot", "glass", "alarm"]}}],
        triggerConditions: [{name: "distanceLessThan", params: {distance: 14}}],
        steps: [
            {name: "setFlag", params: {name: "suspicious", timer: 6}},
            {name: "checkState"}
        ],
        cooldown: 1
    },
    // A door unlocked or locked within earshot, by somebody else: note where, say so and go to
    // look (the walk there is the state "checkNoise").
    {
        name: "hearDoor",
        triggers: [{name: "sound", params: {category: ["door"]}}],
        triggerConditions: [{name: "distanceLessThan", params: {distance: 10}}],
        conditions: [{name: "flagNotSet", params: {name: "intimidated"}},
            {name: "flagNotSet", params: {name: "aggressive"}},
            {name: "flagNotSet", params: {name: "policeCalled", global: true}}],
        steps: [
            {name: "rememberWaypoint", params: {name: "noise"}},
            {name: "setFlag", params: {name: "suspicious", timer: 12}},
            {name: "spawnSpeak", params: {definitions: ["guardHuh"]}},
            {name: "checkState"}
        ],
        cooldown: 2
    },
    // The police are called: every guard turns on the crew it can see.
    {
        name: "policeOnTheWay",
        triggers: [{name: "globalFlagChanged", params: {flagName: "policeCalled", newState: true}}],
        steps: [{name: "pickTargetFromVisible"}, {name: "checkState"}]
    },
    // --- Security cameras and the people's panic ----------------------------------------------
    // A camera that saw the crew at it calls the police through the alarm circuit (cut at the
    // fuse box, the camera sees nothing).
    {
        name: "cameraCallsPolice",
        triggers: [{name: "witnessedSuspiciousBehavior"}],
        conditions: [{name: "flagNotSet", params: {name: "policeCalled", global: true}}],
        steps: [{name: "setFlag", params: {name: "policeCalled", global: true}}]
    },
    // The police are called and the siren sounds: the people run for the way out.
    {
        name: "panicAtAlarm",
        triggers: [{name: "globalFlagChanged", params: {flagName: "policeCalled", newState: true}}],
        conditions: [{name: "flagNotSet", params: {name: "intimidated"}}],
        steps: [
            {name: "setFlag", params: {name: "panic", timer: 30}},
            {name: "checkState"}
        ]
    },
    // --- Blows and bodies -------------------------------------------------------------------------
    // Struck or shot at and still on his feet: turn on the attacker.
    {
        name: "fightBack",
        triggers: [{name: "attack"}],
        conditions: [{name: "flagNotSet", params: {name: "intimidated"}}],
        steps: [
            {name: "setAsTarget"},
            {name: "setFlag", params: {name: "aggressive"}},
            {name: "checkState"}
        ]
    },
    // A body lies in view (its sight lifts the suspicion for good): say so and walk over to it
    // (the state "checkNoise"), then keep searching while suspicious.
    {
        name: "noticeBody",
        triggers: [{name: "foundSuspiciousSubject"}],
        conditions: [{name: "flagNotSet", params: {name: "intimidated"}},
            {name: "flagNotSet", params: {name: "aggressive"}}],
        steps: [
            {name: "rememberWaypoint", params: {name: "noise"}},
            {name: "setFlag", params: {name: "suspicious", timer: 12}},
            {name: "spawnSpeak", params: {definitions: ["guardHuh"]}},
            {name: "checkState"}
        ]
    },
    // Too many bodies: this is no accident; turn on the crew (the police are called first).
    {
        name: "raiseAlarmAtBodies",
        triggers: [{name: "tooManySuspiciousObjectsSeen"}],
        conditions: [{name: "flagNotSet", params: {name: "intimidated"}}],
        steps: [
            {name: "setFlag", params: {name: "aggressive"}},
            {name: "checkState"}
        ]
    },
    // Back on his feet after a knock-out: dazed and suspicious for a while.
    {
        name: "wokeUp",
        triggers: [{name: "wakeUp"}],
        steps: [
            {name: "setFlag", params: {name: "suspicious", timer: 12}},
            {name: "spawnSpeak", params: {definitions: ["guardHuh"]}},
            {name: "checkState"}
        ]
    },
    // A civilian struck, seeing a body or coming to after a knock-out: panic.
    {
        name: "panicAtViolence",
        triggers: [{name: "attack"}, {name: "foundSuspiciousSubject"}, {name: "tooManySuspiciousObjectsSeen"},
            {name: "wakeUp"}],
        conditions: [{name: "flagNotSet", params: {name: "intimidated"}}],
        steps: [
            {name: "setFlag", params: {name: "panic", timer: 20}},
            {name: "checkState"}
        ]
    },
    // The heist ends, won or lost: everybody stops.
    {
        name: "heistWon",
        triggers: [{name: "win"}],
        steps: [{name: "setFlag", params: {name: "heistOver", global: true}}, {name: "checkState"}]
    },
    {
        name: "heistFailed",
        triggers: [{name: "fail"}],
        steps: [{name: "setFlag", params: {name: "heistOver", global: true}}, {name: "checkState"}]
    }
]
