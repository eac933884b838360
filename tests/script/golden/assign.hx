// Assignment, compound assignment and increments.
// --- assignment gives the value and creates globals for names without a local
out(a = 5); // expect: 5
out(a); // expect: 5
var b = 1;
b = "two";
out(b); // expect: "two"
// --- chained assignment
var x; var y;
x = y = 3;
out(x); // expect: 3
out(y); // expect: 3
// --- compound assignments
var s = "a"; s += 1; out(s); // expect: "a1"
var n = 1; n += 2; out(n); // expect: 3.0
var d = 0x80000000; d -= 1; out(d); // expect: -2147483649.0
var m = 65536; m *= 65536; out(m); // expect: 4294967296.0
var q = 1; q /= 4; out(q); // expect: 0.25
var r = 7; r %= 3; out(r); // expect: 1.0
var band = 7; band &= 3; out(band); // expect: 3
var bor = 4; bor |= 1; out(bor); // expect: 5
var bxor = 6; bxor ^= 3; out(bxor); // expect: 5
var sl = 1; sl <<= 4; out(sl); // expect: 16
var sr = -16; sr >>= 2; out(sr); // expect: -4
var ur = -1; ur >>>= 28; out(ur); // expect: 15
// --- a compound assignment gives the new value
var t = 1;
out(t += 1); // expect: 2.0
// --- a global holding null: + joins texts, ++ counts from 0
x = null;
out(x + 1); // expect: "null1"
x += 1;
out(x); // expect: "null1"
y = null;
y++;
out(y); // expect: 1.0
// --- increments of a name bound nowhere start from null without a failure
out(q++); // expect: null
out(q); // expect: 1.0
out(++r); // expect: 1.0
out(--z); // expect: -1.0
// --- prefix gives the new value, postfix the old
var i = 5;
out(i++); // expect: 5
out(i); // expect: 6.0
out(++i); // expect: 7.0
out(i--); // expect: 7.0
out(--i); // expect: 5.0
// --- a text gets the step's text appended
var s = "n";
s++;
out(s); // expect: "n1"
s--;
out(s); // expect: "n1-1"
// --- fields
var o = {v: 1};
o.v++;
out(o.v); // expect: 2.0
out(o.w++); // expect: null
out(o.w); // expect: 1.0
o.v = o.v * 10;
out(o.v); // expect: 20.0
// --- an item steps as an integer
var a = [1.5, "7"];
a[0]++;
out(a[0]); // expect: 2
out(a[1]++); // expect: 7
out(a[1]); // expect: 8
out(a[5]++); // expect: 0
out(a.length); // expect: 6
out([5, 6][0]++); // expect: 5
// --- a compound assignment to a name bound nowhere fails
zz += 1; // error: EUnknownVariable(zz)
// --- only names, fields and items can be assigned
1 = 2; // error: EInvalidOp(=)
// --- ... also by a compound assignment
1 += 2; // error: EInvalidOp(+=)
// --- ... or incremented
1++; // error: EInvalidOp(++)
// --- ... or decremented
--f(); // error: EInvalidOp(--)
// --- a call result is no target
f() = 1; // error: EInvalidOp(=)
