[
    {name: "hear", triggers: [{name: "sound"}], steps: [{name: "missingStep"}]},
    {name: "patrol", triggers: [{name: "gotTarget"}], steps: [{name: "trace"}]}
]
