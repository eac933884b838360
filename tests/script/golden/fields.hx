// Objects, arrays and fields.
// --- object literals and field access
var o = {a: 1, b: "x"};
out(o.a); // expect: 1
out(o.missing); // expect: null
o.c = [1, 2];
out(o.c.length); // expect: 2
out(o); // expect: { a : 1, b : x, c : [1,2] }
// --- a field given twice keeps the last value
var d = {a: 1, a: 2};
out(d.a); // expect: 2
out(d); // expect: { a : 2 }
// --- fields of values that have none read as null
var n = 5;
out(n.x); // expect: null
out(true.x); // expect: null
// --- texts
out("hello".length); // expect: 5
out("hello".charAt(1)); // expect: "e"
out("a,b".split(",")); // expect: [a,b]
out("hello".toUpperCase()); // expect: "HELLO"
// --- items
var arr = [1, 2, 3];
out(arr[1]); // expect: 2
out(arr[10]); // expect: null
out(arr[-1]); // expect: null
out(arr[1.9]); // expect: 2
out(arr[null]); // expect: 1
out(arr["2"]); // expect: 3
arr[5] = 6;
out(arr.length); // expect: 6
out(arr[4]); // expect: null
arr[-1] = 9;
out(arr.length); // expect: 6
// --- items of values that are no arrays
var n = 5;
out(n[0]); // expect: null
n[0] = 1;
out(n); // expect: 5
out("abc"[0]); // expect: null
// --- nested literals
var cfg = {list: [{k: 1}, {k: 2}], inner: {deep: {v: "z"}}};
out(cfg.list[1].k); // expect: 2
out(cfg.inner.deep.v); // expect: "z"
cfg.inner.deep.v = "w";
out(cfg.inner.deep.v); // expect: "w"
// --- methods read as bound function values
var a = [];
var push = a.push;
push(1);
push(2);
out(a); // expect: [1,2]
out(a.pop()); // expect: 2
// --- a function stored in an object is called through the field
var o = {f: function (x) return x + 1};
out(o.f(1)); // expect: 2.0
// --- new with a registered class's full name needs no variable
var b = new script.golden.Box(4);
out(b.v); // expect: 4
out(b.twice()); // expect: 8
// --- new with a short name goes through the variable that holds the class
out(new Box(3).v); // expect: 3
var K = Box;
out(new K().v); // expect: 0
// --- a method of an instance reads as a function bound to it
var b = new Box(5);
var t = b.twice;
out(t()); // expect: 10
// --- an instance gains no fields
var b = new Box();
b.w = 1; // error: Invalid field:w
