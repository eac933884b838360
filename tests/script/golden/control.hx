// Loops, break and continue, switch, and the value of a script.
// --- while with continue and break
var i = 0;
var s = 0;
while (i < 10) {
    i++;
    if (i % 2 == 0) continue;
    if (i > 7) break;
    s += i;
}
out(s); // expect: 16.0
// --- a loop's value is null
var n = 0;
out(while (n < 2) n++); // expect: null
// --- for over an integer range runs from the first bound up to the second
var s = 0;
for (i in 0...10) s += i;
out(s); // expect: 45.0
var seen = [];
for (i in 3...6) seen.push(i);
out(seen); // expect: [3,4,5]
for (i in 5...5) out("never");
for (i in 5...2) out("never");
var lo = 1; var hi = 4;
var got = [];
for (i in lo...hi) got.push(i * 10);
out(got); // expect: [10,20,30]
// --- break and continue in a for loop
var got = [];
for (i in 0...10) {
    if (i == 2) continue;
    if (i == 5) break;
    got.push(i);
}
out(got); // expect: [0,1,3,4]
// --- nested loops: break leaves the inner one
var got = [];
for (i in 0...3) for (j in 0...3) { if (j > i) break; got.push("" + i + j); }
out(got.join(" ")); // expect: "00 10 11 20 21 22"
// --- for over an array
var t = 0;
for (x in [1, 2, 3]) t += x;
out(t); // expect: 6.0
// --- for over any value whose iterator offers hasNext and next
var n = 0;
var obj = {};
obj.iterator = function () return {hasNext: function () return n < 3, next: function () return n++};
var got = [];
for (v in obj) got.push(v);
out(got); // expect: [0,1,2]
// --- an iterator without next
var bad = {};
bad.iterator = function () return {hasNext: function () return true};
for (x in bad) 0; // error: EInvalidIterator({ hasNext : <function> })
// --- a value without an iterator
for (x in 5) 0; // error: Null Function Pointer
// --- null
for (x in null) 0; // error: Null Object Reference
// --- switch picks the first matching case; there is no fall-through
function kind(x) return switch (x) {
    case 1, 2: "small";
    case 3: { var y = "three"; y; }
    default; "other"
};
out(kind(2)); // expect: "small"
out(kind(3)); // expect: "three"
out(kind(9)); // expect: "other"
// --- no match and no default gives null
out(switch (5) { case 1: 1; }); // expect: null
// --- the case value is the left operand of the comparison
out(switch ("10") { case 10: "num"; default; "none" }); // expect: "num"
out(switch (0) { case "abc": "a"; default; "d" }); // expect: "d"
out(switch ("abc") { case 0: "zero"; default; "d" }); // expect: "zero"
// --- case values are evaluated up to the first match
var log = "";
function v(n) { log += n; return n; }
switch (2) { case v(1), v(2), v(3): 0; case v(4): 0; }
out(log); // expect: "12"
// --- a return at the top level ends the script with its value
out(1); // expect: 1
return 5;
out(2);
// result: 5
// --- the script's value is its last statement
var a = 1;
a + 2
// result: 3.0
// --- break outside a loop
break; // error: Invalid break
// --- continue outside a loop
continue; // error: Invalid continue
// --- a break does not leave a function
var f = function () { break; };
while (true) f(); // error: Invalid break
// --- a range is its own iterator: iterating it again gives nothing
var r = 0...3;
var n = 0;
for (i in r) n++;
for (i in r) n++;
out(n); // expect: 3.0
out(r.min); // expect: 3
// --- a named function in a top-level block is still a global
{
    function inBlock() return "global";
}
out(inBlock()); // expect: "global"
// --- a script without statements gives null
// result: null
