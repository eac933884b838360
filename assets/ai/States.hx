// The AI states: what a character can be doing. A character takes the first state of its
// brain whose conditions pass; the steps become its plan.
//
// "gotoWaypoint" walks to the waypoint entity of the given name over the level's graph.
var post = {name: "gotoWaypoint", params: {waypoint: "guardPost"}};
[
    // The alarm is up: hold the post.
    {
        name: "lockdown",
        conditions: [{name: "flagSet", params: {name: "alarm", global: true}}],
        steps: [post, {name: "trace", params: {text: "guard holds the post"}}]
    },
    // Heard something: check the far corner and come back, while suspicious.
    {
        name: "investigate",
        conditions: [{name: "flagSet", params: {name: "suspicious"}}],
        steps: [
            {name: "gotoWaypoint", params: {waypoint: "patrolC"}},
            {name: "gotoWaypoint", params: {waypoint: "patrolA"}}
        ],
        maxDuration: 8
    },
    // The round: A, B, C and back; an interrupted round is taken up where it stopped.
    {
        name: "patrol",
        conditions: [{name: "flagSet", params: {name: "onDuty"}}],
        steps: [
            {name: "gotoWaypoint", params: {waypoint: "patrolA"}},
            {name: "gotoWaypoint", params: {waypoint: "patrolB"}},
            {name: "gotoWaypoint", params: {waypoint: "patrolC"}},
            {name: "gotoWaypoint", params: {waypoint: "patrolB"}}
        ],
        retainPlan: true
    }
]
