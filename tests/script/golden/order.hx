// Order of evaluation: binary operators other than && and || run their right operand
// first; assignment runs the value before the target's parts; a call runs its arguments
// before the callee.
// --- right operand first, for every arithmetic, bitwise and comparison operator
var log = "";
function l() { log += "L"; return 6; }
function r() { log += "R"; return 3; }
l() + r(); l() - r(); l() * r(); l() / r(); l() % r();
out(log); // expect: "RLRLRLRLRL"
log = "";
l() & r(); l() | r(); l() ^ r(); l() << r(); l() >> r(); l() >>> r();
out(log); // expect: "RLRLRLRLRLRL"
log = "";
l() == r(); l() != r(); l() >= r(); l() <= r(); l() > r(); l() < r(); l() ... r();
out(log); // expect: "RLRLRLRLRLRLRL"
// --- && and || go left first
var log = "";
function l() { log += "L"; return 6; }
function r() { log += "R"; return 3; }
l() || r();
l() && r();
out(log); // expect: "LRL"
// --- f() + g() runs g first
var log = [];
function f() { log.push("f"); return 1; }
function g() { log.push("g"); return 2; }
out(f() + g()); // expect: 3.0
out(log.join(",")); // expect: "g,f"
// --- assignment: the value, then the target's object
var log = "";
var o = {x: 0};
function obj() { log += "O"; return o; }
function val() { log += "V"; return 1; }
obj().x = val();
out(log); // expect: "VO"
// --- compound assignment: the target's object, then the operand
var log = "";
var o = {x: 0};
function obj() { log += "O"; return o; }
function val() { log += "V"; return 1; }
obj().x += val();
out(log); // expect: "OV"
out(o.x); // expect: 1.0
// --- item assignment: the value, then the array, then the index
var log = "";
var a = [0];
function arr() { log += "A"; return a; }
function idx() { log += "I"; return 0; }
function val() { log += "V"; return 7; }
arr()[idx()] = val();
out(log); // expect: "VAI"
log = "";
arr()[idx()] += val();
out(log); // expect: "AIV"
out(a[0]); // expect: 14.0
log = "";
arr()[idx()];
out(log); // expect: "AI"
// --- calls: the arguments, then the callee
var log = "";
function getf() { log += "F"; return function (x) return x; }
function val() { log += "V"; return 1; }
getf()(val());
out(log); // expect: "VF"
// --- method calls: the arguments, then the object
var log = "";
var o = {m: function (x) return x};
function obj() { log += "O"; return o; }
function val() { log += "V"; return 1; }
out(obj().m(val())); // expect: 1
out(log); // expect: "VO"
// --- literals evaluate their parts in order
var log = "";
function a() { log += "A"; return 1; }
function b() { log += "B"; return 2; }
var list = [a(), b()];
var obj = {x: a(), y: b()};
out(log); // expect: "ABAB"
