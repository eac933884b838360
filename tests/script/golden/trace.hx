// The trace function: one trace line per call, at position "script", line 0.
// --- trace
trace("hello"); // trace: script:0: hello
trace(1 + 2); // trace: script:0: 3
trace(null); // trace: script:0: null
trace({a: [1, "b"]}); // trace: script:0: { a : [1,b] }
