// The AI states: what a character can be doing. A character takes the first state of its
// brain whose conditions pass; the steps become its plan.
//
// "gotoHotspot" walks over the level's graph to the hotspot of the given name, or on along
// the hotspots of a group: with behavior "patrolBackAndForth", from the post the character
// stands at to the next one in name order, turning at either end (the first time, to the
// nearest post of the group).
var post = {
    name: "gotoHotspot", params: {name: "guardPost"}};
[
    // The alarm is up: hold the post.
    {
        name: "lockdown",
        conditions: [{name: "flagSet", params: {name: "alarm", global: true}}],
        steps: [post, {name: "trace", params: {text: "guard holds the post"}}]
    },
    // Heard something: say so, check the far corner and come back, while suspicious.
    {
        name: "investigate",
        conditions: [{name: "flagSet", params: {name: "suspicious"}}],
        steps: [
            {name: "spawnSpeak", params: {definitions: ["guardHuh"]}},
            {name: "gotoHotspot", params: {name: "patrolC"}},
            {name: "gotoHotspot", params: {name: "patrolA"}}
        ],
        maxDuration: 8
    },
    // The round: A, B, C and back, one post at a time, each chosen when the last is reached;
    // an interrupted walk to a post is taken up where it stopped.
    {
        name: "patrol",
        conditions: [{name: "flagSet", params: {name: "onDuty"}}],
        steps: [{name: "gotoHotspot", params: {group: "guardPatrol", behavior: "patrolBackAndForth"}}],
        retainPlan: true
    },
    // The player's orders: the queue the command system fills, one order after another. The
    // state has no steps of its own, so it is chosen only while orders are queued.
    {
        name: "userCommands",
        steps: [],
        retainPlan: true
    },
    // No orders: the idle state, whose plan cancelling leaves alone. It has no steps of its
    // own, so a crew member without orders stands where its last order left it.
    {
        name: "waitingForOrders",
        steps: []
    },
    // --- A level's people ---------------------------------------------------------------------
    // Held at gunpoint: stand still with the hands up (the intimidation shows the animation)
    // until the crew lets go.
    {
        name: "handsUp",
        conditions: [{name: "flagSet", params: {name: "intimidated"}}],
        steps: [{name: "turnInPlace", params: {keepLooking: true}}],
        retainPlan: true
    },
    // Saw a crime and has a target: run after it and use the weapon once in range.
    {
        name: "chase",
        conditions: [{name: "flagSet", params: {name: "aggressive"}}, {name: "hasTarget"}],
        steps: [
            {name: "setMovementMode", params: {mode: "run"}},
            {name: "followTarget", params: {closeEnoughDistance: 4}},
            {name: "useWeaponOnTarget"}
        ],
        maxDuration: 10
    },
    // The first to see a crime runs to the alarm button and calls the police (a level without
    // an alarm button leaves the guard to chase the crew himself).
    {
        name: "callPolice",
        conditions: [{name: "flagSet", params: {name: "aggressive"}},
            {name: "flagNotSet", params: {name: "policeCalled", global: true}}],
        steps: [
            {name: "setMovementMode", params: {mode: "run"}},
            {name: "gotoHotspot", params: {name: "alarmButton"}},
            {name: "specialAction", params: {name: "call", duration: 3}},
            {name: "setFlag", params: {name: "policeCalled", global: true}}
        ]
    },
    // A crew member is up to something: walk up to it, keeping it in sight, while suspicious.
    {
        name: "watchSuspect",
        conditions: [{name: "flagSet", params: {name: "suspicious"}}, {name: "hasTarget"}],
        steps: [
            {name: "setMovementMode", params: {mode: "walk"}},
            {name: "followTarget", params: {closeEnoughDistance: 1.5}}
        ],
        maxDuration: 8
    },
    // Heard something (a door, a shot): walk to where it came from, look around there and forget
    // the place, while suspicious.
    {
        name: "checkNoise",
        conditions: [{name: "flagSet", params: {name: "suspicious"}},
            {name: "hasRememberedWaypoint", params: {name: "noise"}}],
        steps: [
            {name: "setMovementMode", params: {mode: "walk"}},
            {name: "gotoRememberedWaypoint", params: {name: "noise"}},
            {name: "clearRememberedWaypoint", params: {name: "noise"}},
            {name: "turnInPlace", params: {random: true}}
        ],
        maxDuration: 12
    },
    // Something was off: walk to where it was and look around, while suspicious.
    {
        name: "investigateNoise",
        conditions: [{name: "flagSet", params: {name: "suspicious"}}],
        steps: [
            {name: "setMovementMode", params: {mode: "walk"}},
            {name: "gotoSomewhereClose"},
            {name: "turnInPlace", params: {random: true}}
        ],
        maxDuration: 8
    },
    // The round of a level's guards: along the points of their group, back and forth, standing
    // a few seconds at each point to look about (still facing the way he came in: a crew member
    // who follows him unseen can close in from behind then).
    {
        name: "guardRound",
        steps: [
            {name: "setMovementMode", params: {mode: "walk"}},
            {name: "gotoHotspot", params: {group: "guardPatrol", behavior: "patrolBackAndForth"}},
            {name: "specialAction", params: {name: "lookAbout"}}
        ],
        retainPlan: true
    },
    // A guard of a post stands at it: at the nearest post nobody else holds, so a level's posts
    // (all named "guardPost") each keep a guard of their own.
    {
        name: "holdPost",
        steps: [{name: "gotoHotspot", params: {name: "guardPost", hasToBeEmpty: true}}, {name: "turnInPlace", params: {random: true}}],
        retainPlan: true
    },
    // Panic: run to the nearest way out.
    {
        name: "flee",
        conditions: [{name: "flagSet", params: {name: "panic"}}],
        steps: [
            {name: "setMovementMode", params: {mode: "run"}},
            {name: "gotoHotspot", params: {group: "exits"}}
        ]
    },
    // A civilian's day: wander about.
    {
        name: "wanderAbout",
        steps: [{name: "gotoSomewhereClose"}, {name: "turnInPlace", params: {random: true}}]
    },
    // The police go for the crew they see, else search the level along the guards' round.
    {
        name: "policeSearch",
        steps: [
            {name: "setMovementMode", params: {mode: "run"}},
            {name: "gotoHotspot", params: {group: "guardPatrol", behavior: "patrolBackAndForth"}}
        ],
        retainPlan: true
    },
    // The heist is over: stand where you are.
    {
        name: "heistOver",
        conditions: [{name: "flagSet", params: {name: "heistOver", global: true}}],
        steps: [{name: "turnInPlace", params: {keepLooking: true}}],
        retainPlan: true
    }
]
