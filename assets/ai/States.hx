// The AI states: what a character can be doing. A character takes the first state of its
// brain whose conditions pass; the steps become its plan.
//
// "gotoHotspot" walks over the level's graph to the hotspot of the given name, or on along
// the hotspots of a group: with behavior "patrolBackAndForth", from the post the character
// stands at to the next one in name order, turning at either end (the first time, to the
// nearest post of the group).
var post = {name: "gotoHotspot", params: {name: "guardPost"}};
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
    }
]
