[
    {
        name: "guard",
        states: ["patrol", "dup", "patrol", "ghost"],
        reactions: ["hear", "nobody"],
        flagStates: {calm: true, angry: false, count: 2},
        timedFlags: {t: 3, n: null}
    }
]
