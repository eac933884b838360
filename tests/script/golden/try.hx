// throw and try: any value can be thrown; a catch receives strings, Error values and
// platform failures alike.
// --- thrown values of any kind
out(try throw "boom" catch (e : Dynamic) e); // expect: "boom"
out(try throw 42 catch (e : Dynamic) e + 1); // expect: 43.0
out(try throw {code: 7} catch (e : Dynamic) e.code); // expect: 7
out(try throw null catch (e : Dynamic) e); // expect: null
// --- the interpreter's failures are caught too
out(try nope catch (e : Dynamic) e); // expect: EUnknownVariable(nope)
out(try null.x catch (e : Dynamic) e); // expect: EInvalidAccess(x)
out(try [].nothing() catch (e : Dynamic) e); // expect: "Null Object Reference"
// --- a try without a failure gives the guarded value
out(try 1 + 1 catch (e : Dynamic) 0); // expect: 2.0
// --- failures pass through function calls
function deep(n) { if (n == 0) throw "bottom"; return deep(n - 1); }
out(try deep(5) catch (e : Dynamic) "caught " + e); // expect: "caught bottom"
// --- rethrowing
var r = try {
    try throw "inner" catch (e : Dynamic) throw e + "!";
} catch (e : Dynamic) e;
out(r); // expect: "inner!"
// --- the catch body sees the variables of the guarded code's scope
var x = 1;
out(try { x = 2; throw "e"; } catch (e : Dynamic) x); // expect: 2
// --- declarations of the guarded code are undone before the catch runs
var y = "outer";
out(try { var y = "inner"; throw "e"; } catch (e : Dynamic) y); // expect: "outer"
// --- break passes through a try
var n = 0;
while (true) { try { n++; if (n == 3) break; } catch (e : Dynamic) 0; }
out(n); // expect: 3.0
// --- an uncaught throw leaves the script with the value
out(1); // expect: 1
throw "up"; // error: up
// --- an uncaught object
throw {code: 1}; // error: { code : 1 }
