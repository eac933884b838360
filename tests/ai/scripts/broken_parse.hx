[{name: "x", steps: [
