// The truth test: only the boolean true holds. "!", "&&", "||", if, while and the
// conditional use it.
// --- negation
out(!1); // expect: true
out(!null); // expect: true
out(!true); // expect: false
out(!false); // expect: true
out(!"yes"); // expect: true
// --- && and || give booleans
out(1 && true); // expect: false
out(true && 1); // expect: false
out(true && true); // expect: true
out(1 || true); // expect: true
out(null || false); // expect: false
out("yes" || 0); // expect: false
// --- if, the conditional and while
if (1) out("then") else out("else"); // expect: "else"
out(if (null) 1); // expect: null
out(if (true) 1 else 2); // expect: 1
out(1 ? "a" : "b"); // expect: "b"
out(true ? "a" : "b"); // expect: "a"
var n = 0;
while (n) n = 5;
out(n); // expect: 0
// --- && and || run their right operand only when needed
var calls = 0;
function f() { calls++; return true; }
out(true || f()); // expect: true
out(false && f()); // expect: false
out(calls); // expect: 0
out(false || f()); // expect: true
out(true && f()); // expect: true
out(calls); // expect: 2.0
// --- true, false and null are ordinary global names
var true = 5;
out(true); // expect: 5
null = "no longer";
out(null); // expect: "no longer"
