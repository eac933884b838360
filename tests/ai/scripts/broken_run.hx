[{name: "y", steps: []}, missingVariable]
