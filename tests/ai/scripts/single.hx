{name: "solo", steps: []}
