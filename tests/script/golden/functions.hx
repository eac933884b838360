// Function values: arguments, optional arguments, return, recursion, named functions.
// --- too few values for a named function
function f(a, ?b) return a;
f(); // error: Invalid number of parameters. Got 0, required 1 for function 'f'
// --- too few values for an unnamed function
var f = function (a, ?b) return a;
f(); // error: Invalid number of parameters. Got 0, required 1
// --- optional arguments take given values from the left while there are extras
function f(a, ?b, c, ?d) return [a, b, c, d];
out(f(1, 2, 3)); // expect: [1,2,3,null]
out(f(1, 2, 3, 4, 5)); // expect: [1,2,3,4]
out(f(1, 2)); // expect: [1,null,2,null]
out(f(1, 2, 3, 4)); // expect: [1,2,3,4]
// --- values beyond the arguments are dropped
function g(a) return a;
out(g(1, 2, 3)); // expect: 1
// --- a function without return gives the value of its body
var h = function (x) x * 2;
out(h(4)); // expect: 8.0
var k = function () { 1; 2; };
out(k()); // expect: 2
var none = function () {};
out(none()); // expect: {}
// --- a bare return gives null
function early(x) { if (x) return; return "late"; }
out(early(true)); // expect: null
out(early(false)); // expect: "late"
// --- a return inside a try returns from the function; the catch does not run
function h() { try { return 1; } catch (e : Dynamic) { return 2; }; return 3; }
out(h()); // expect: 1
// --- a return inside loops leaves them all
function find(a, v) {
    for (i in 0...a.length) {
        var j = 0;
        while (true) { if (a[i] == v) return i; j++; if (j > 2) break; }
    }
    return -1;
}
out(find([4, 5, 6], 6)); // expect: 2
out(find([4, 5, 6], 7)); // expect: -1.0
// --- recursion through a global name
function fib(n) return if (n < 2) n else fib(n - 1) + fib(n - 2);
out(fib(15)); // expect: 610.0
// --- a named top-level function is a global, seen by functions made before it
var callLater = function () return later();
function later() return "found";
out(callLater()); // expect: "found"
// --- a named function inside a function is local and can call itself
function outer() {
    function fact(n) return if (n <= 1) 1 else n * fact(n - 1);
    return fact(5);
}
out(outer()); // expect: 120.0
fact; // error: EUnknownVariable(fact)
// --- a local function keeps working after its maker returned
function counter() {
    var n = 0;
    function tick() { n++; return n; }
    return tick;
}
var c = counter();
c();
out(c()); // expect: 2.0
// --- function values as arguments and results
var compose = function (f, g) return function (x) return f(g(x));
var inc = function (x) return x + 1;
var dbl = function (x) return x * 2;
out(compose(inc, dbl)(5)); // expect: 11.0
out([1, 2, 3].map(dbl)); // expect: [2,4,6]
// --- calling a function value of the host with a receiver's method
var a = [3, 1, 2];
a.sort(function (x, y) return x - y);
out(a); // expect: [1,2,3]
// --- runaway recursion fails in order
function down(n) return down(n + 1);
down(0); // error: Stack overflow
