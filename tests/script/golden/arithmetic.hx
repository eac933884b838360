// Arithmetic: Float results, 32-bit wrapping of "-" and "*" on Ints, Int results of the
// bitwise operators, conversions of other operands.
// --- addition gives a Float, or joins texts
out(1 + 2); // expect: 3.0
out(1.5 + 1.5); // expect: 3.0
out("a" + 1); // expect: "a1"
out(1 + "a"); // expect: "1a"
out(null + "a"); // expect: "nulla"
out(true + 1); // expect: "true1"
out(2147483647 + 1); // expect: 2147483648.0
out([1, 2] + "x"); // expect: "[1,2]x"
out(0.5 + "x"); // expect: "0.5x"
// --- subtraction and multiplication of Ints wrap at 32 bits, then give a Float
out(5 - 3); // expect: 2.0
out(0x80000000 - 1); // expect: 2147483647.0
out(65536 * 65536); // expect: 0.0
out(65536 * 65537); // expect: 65536.0
out(65536.0 * 65536); // expect: 4294967296.0
out(null - 1); // expect: -1.0
out(true - 1); // expect: 0.0
out("3" * "4"); // expect: 12.0
out("1.5x" * 2); // expect: 3.0
out("abc" * 2); // expect: 0.0
// --- division and remainder are floating point
out(7 / 2); // expect: 3.5
out(-5 / 2); // expect: -2.5
out(10 / "4"); // expect: 2.5
out(1 / 0); // expect: Infinity
out(-1 / 0); // expect: -Infinity
out(7 % -2); // expect: 1.0
out(-7 % 2); // expect: -1.0
out(7.5 % 2); // expect: 1.5
out(5 % 0 != 5 % 0); // expect: true
out(0 / 0 != 0 / 0); // expect: true
// --- bitwise operators and shifts give Ints
out(5 & 3); // expect: 1
out(5 | 3); // expect: 7
out(5 ^ 3); // expect: 6
out(1.9 | 0); // expect: 1
out(-1.9 | 0); // expect: -1
out(7 & "3"); // expect: 3
out(1 << 33); // expect: 2
out(1 << 31); // expect: -2147483648
out(-16 >> 2); // expect: -4
out(-1 >>> 28); // expect: 15
out(-1 >>> 0); // expect: -1
out(null | 4); // expect: 4
// --- prefix operators
out(-5); // expect: -5.0
out(-"2"); // expect: -2.0
out(-null == 0); // expect: true
out(~5); // expect: -6
out(~1.5); // expect: -2
out(~null); // expect: -1
// --- the interval operator makes an integer range
var r = 1.9 ... 4.1;
out(r.min); // expect: 1
out(r.max); // expect: 4
out(("2"..."5").min); // expect: 2
