// Local scopes: declarations, blocks, shadowing, and what closures share.
// --- var x = x + 1 reads the x visible before the declaration
var x = 1;
{
    var x = x + 1;
    out(x); // expect: 2.0
}
out(x); // expect: 1
// --- a block ends its declarations; the name is global again
{ var inner = 1; }
inner; // error: EUnknownVariable(inner)
// --- a local hides a global of the same name until its block ends
g = "global";
{
    var g = "local";
    out(g); // expect: "local"
}
out(g); // expect: "global"
// --- a var in an if branch stays declared until the enclosing block ends
var y = "outer";
{
    if (true) var y = "inner";
    out(y); // expect: "inner"
}
out(y); // expect: "outer"
// --- a block ending in a declaration is null
out({ var z = 1; }); // expect: null
// --- the value of a block is its last statement
out({ 1; 2; }); // expect: 2
// --- names used but declared nowhere are globals
function show() return g;
g = 5;
out(show()); // expect: 5
// --- a local declared after a function was made is not visible to it
var f = function () return later;
var later = 1;
f(); // error: EUnknownVariable(later)
// --- closures share the variables that existed when they were made
var count = 0;
var inc = function () { count++; return count; };
inc();
inc();
out(count); // expect: 2.0
count = 10;
out(inc()); // expect: 11.0
// --- a var inside a function belongs to that call
var make = function () {
    var n = 0;
    return function () { n++; return n; };
};
var a = make();
var b = make();
a();
a();
out(a()); // expect: 3.0
out(b()); // expect: 1.0
// --- functions made in one call share that call's variables
var pair = function () {
    var n = 0;
    return [function () return n++, function () return n];
};
var p = pair();
p[0]();
p[0]();
out(p[1]()); // expect: 2.0
// --- each for iteration has its own record
var fs = [];
for (i in 0...3) fs.push(function () return i);
out(fs[0]()); // expect: 0
out(fs[2]()); // expect: 2
// --- the loop variable is gone after the loop
for (i in 0...2) 0;
i; // error: EUnknownVariable(i)
// --- the catch variable is gone after the try
try throw "x" catch (e : Dynamic) out(e); // expect: "x"
e; // error: EUnknownVariable(e)
// --- a continue skips the undo of the body's block: its names stay until the loop ends
var i = 0;
var seen = [];
x = "global";
while (i < 2) {
    i++;
    if (i == 2) {
        seen.push(x);
        continue;
    }
    var x = "local";
    continue;
}
out(seen); // expect: [local]
out(x); // expect: "global"
// --- a return that skips a block's undo does not change the caller's variables
function f() { var q = 5; return q; }
var q = 1;
var i = 0;
while (i < 1) { f(); i++; }
out(q); // expect: 1
// --- nor does a failure caught in the caller
function g() { var q = 1; throw "x"; }
var q = 5;
try g() catch (e : Dynamic) 0;
out(q); // expect: 5
// --- a local function of the same name inside a loop
var total = 0;
function outer() {
    for (k in 0...3) {
        function step(v) return v * 2;
        total += step(k);
    }
    return total;
}
out(outer()); // expect: 6.0
