// Tokenizer: number and string literals, comments, operator runs, invalid characters.
// --- number literals
out(1.25); // expect: 1.25
out(5.); // expect: 5.0
out(.5); // expect: 0.5
out(.25); // expect: 0.25
out(0x1F); // expect: 31
out(0xff); // expect: 255
out(0xFFFFFFFF); // expect: -1
out(0x); // expect: 0
out(2147483647); // expect: 2147483647
out(2147483648); // expect: 2147483648.0
out(007); // expect: 7
// --- an interval written right after a number
out((1...5).min); // expect: 1
out((1...5).max); // expect: 5
// --- no exponent notation: 1e5 is 1 followed by the identifier e5
1e5 // error: EUnexpected(e5) line 1
// --- two points that are not three
1..5 // error: EInvalidChar(46) line 1
// --- two points after an identifier
a..b // error: EInvalidChar(98) line 1
// --- a second point in a number
1.2.3 // error: EInvalidChar(46) line 1
// --- an interval right after a fraction
1.9...4.1 // error: EInvalidChar(46) line 1
// --- x after a non-zero integer part
1x2 // error: EInvalidChar(120) line 1
// --- a hexadecimal number ends at the first non-digit
0x1g // error: EUnexpected(g) line 1
// --- quotes and escapes
out('say "hi"'); // expect: "say "hi""
out("it's"); // expect: "it's"
out("a\tb".length); // expect: 3
out("\\".length); // expect: 1
out("\n\r".charCodeAt(1)); // expect: 13
out('\'' + "\""); // expect: "'""
// --- an escape that does not exist
"\q" // error: EInvalidChar(113) line 1
// --- \u needs the JSON switch
"\u0041" // error: EInvalidChar(117) line 1
// --- so does \/
"\/" // error: EInvalidChar(47) line 1
// --- with the JSON switch, \u gives UTF-8
// options: json
out("\u0041\/"); // expect: "A/"
out("\u00e9".length); // expect: 2
out("\u00e9".charCodeAt(0)); // expect: 195
out("\u00e9".charCodeAt(1)); // expect: 169
out("\u20AC".length); // expect: 3
// --- a bad digit in \u
// options: json
"\u00g1" // error: EInvalidChar(103) line 2
// --- a literal may span lines
var s = "a
b";
out(s.length); // expect: 3
out(s.charCodeAt(1)); // expect: 10
// --- the lines inside a literal are counted
var s = "a
b";
)  // error: EUnexpected()) line 3
// --- an unterminated string reports the line on which it began
var a = 1;
var b = "abc
more
lines
// error: EUnterminatedString line 2
// --- an unterminated block comment reports its first line
a;
/* never
closed
// error: EUnterminatedComment line 2
// --- operator characters right after /* belong to the opening run
/**/ y  // error: EUnterminatedComment line 1
// --- block comments close at */ and **/
/* a */ out(1); // expect: 1
/** doc */ out(2); // expect: 2
/* a **/ out(3); // expect: 3
/* multi
   line */ out(4); // expect: 4
// --- line feeds inside block comments are counted
/* one
two */ ) // error: EUnexpected()) line 2
// --- a comment starts only where the operator run starts with a slash
var x = 0;
x=//c;
// error: EInvalidOp(=//)
// --- a line comment after a separate operator
var x = 0;
x = //c
5;
out(x); // expect: 5
// --- operator runs are taken whole: a=-1 has the operator =-
var a = 0;
a=-1; // error: EInvalidOp(=-)
// --- a+++b has the operator +++
var a = 1; var b = 2;
a+++b; // error: EInvalidOp(+++)
// --- x<-1 has the operator <-
var x = 1;
x<-1; // error: EInvalidOp(<-)
// --- spaces separate operators
var a = 0;
a = -1;
out(a); // expect: -1.0
// --- the number sign starts no token
# // error: EInvalidChar(35) line 1
// --- the dollar sign starts no token
$a // error: EInvalidChar(36) line 1
// --- the at sign starts no token
@ // error: EInvalidChar(64) line 1
// --- a backslash outside a string
\ // error: EInvalidChar(92) line 1
// --- the grave accent
` // error: EInvalidChar(96) line 1
// --- lines are counted at line feeds
a;

b;
) // error: EUnexpected()) line 4
// --- an unexpected string is reported without quotes
a "text" // error: EUnexpected(text) line 1
// --- an unexpected float constant
a 2.5 // error: EUnexpected(2.5) line 1
