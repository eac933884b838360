// The texts of run-time failures.
// --- an unknown variable
var a = 1;
foo; // error: EUnknownVariable(foo)
// --- reading a field of null
var a = null;
a.b; // error: EInvalidAccess(b)
// --- writing a field of null
var a = null;
a.b = 1; // error: EInvalidAccess(b)
// --- calling a method of null
var a = null;
a.b(); // error: EInvalidAccess(b)
// --- incrementing a field of null
var a = null;
a.b++; // error: EInvalidAccess(b)
// --- calling a method the object lacks
var a = {};
a.missing(); // error: Null Object Reference
// --- calling null
var f = null;
f(); // error: Null Object Reference
// --- calling a number
var n = 5;
n(); // error: Null Object Reference
// --- calling a method of a number
var n = 5;
n.foo(); // error: Null Object Reference
// --- ... of a float
var x = 1.5;
x.foo(); // error: Null Object Reference
// --- ... of a boolean
true.foo(); // error: Null Object Reference
// --- indexing null
var a = null;
a[0]; // error: Null Object Reference
// --- writing an item of null
var a = null;
a[0] = 1; // error: Null Object Reference
// --- writing a field a class instance does not have
var a = [];
a.y = 1; // error: Invalid field:y
// --- writing a read-only field
"abc".length = 1; // error: Invalid field:length
// --- new of a name that is neither a class nor a variable
new Nope(); // error: EUnknownVariable(Nope)
// --- new of a variable that holds no class gives null
var N = 5;
out(new N()); // expect: null
// --- an operator nobody knows fails only when evaluated
var ok = 1;
function never() return 1 <> 2;
out(ok); // expect: 1
never(); // error: EInvalidOp(<>)
// --- a runaway item index is refused
var a = [];
a[2000000000] = 1; // error: Array index out of range: 2000000000
