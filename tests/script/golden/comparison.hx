// Comparisons: the kind of the left value decides how the two compare; null has rules
// of its own.
// --- numbers against texts
out("10" == 10); // expect: true
out(10 == "10"); // expect: true
out("abc" == 0); // expect: false
out(0 == "abc"); // expect: true
out("10" < 9); // expect: true
out(10 < "9"); // expect: false
out(2 == 2.0); // expect: true
out(0.1 + 0.2 == 0.3); // expect: false
// --- booleans compare as numbers
out(true == 1); // expect: true
out(1 == true); // expect: true
out(false < true); // expect: true
out(true == "true"); // expect: false
out("true" == true); // expect: true
// --- texts compare by character codes
out("a" < "b"); // expect: true
out("B" < "a"); // expect: true
out("abc" < "abd"); // expect: true
out("abc" <= "abc"); // expect: true
out("b" > "abc"); // expect: true
out("" < "a"); // expect: true
// --- null
out(null == null); // expect: true
out(null != null); // expect: false
out(null == 0); // expect: false
out(0 == null); // expect: false
out(1 != null); // expect: true
out(null < 1); // expect: false
out(null > 1); // expect: false
out(null <= null); // expect: false
out(null >= null); // expect: false
out(1 < null); // expect: true
out(1 <= null); // expect: true
out(1 > null); // expect: false
out(1 >= null); // expect: false
// --- NaN is unordered
var n = 0 / 0;
out(n == n); // expect: false
out(n != n); // expect: true
out(n < 1); // expect: false
out(n >= n); // expect: false
// --- objects compare by identity
var a = [1]; var b = [1];
out(a == b); // expect: false
out(a == a); // expect: true
out(a != b); // expect: true
var o = {x: 1};
out(o == o); // expect: true
out({} == {}); // expect: false
out(a == 1); // expect: false
// --- bound methods of one object are the same function
var a = [1];
out(a.push == a.push); // expect: true
out(a.push == [].push); // expect: false
// --- tagged values are equal with the same constructor and arguments
var e1 = try nope catch (e : Dynamic) e;
var e2 = try nope catch (e : Dynamic) e;
var e3 = try other catch (e : Dynamic) e;
out(e1 == e2); // expect: true
out(e1 == e3); // expect: false
out(e1 <= e2); // expect: true
out(e1 < e3); // expect: false
out(e1 > e3); // expect: false
out("EUnknownVariable(nope)" == e1); // expect: true
out(e1 == "EUnknownVariable(nope)"); // expect: false
