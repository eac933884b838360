// Keyword forms, checked on the parsed tree, and their rejections.
// --- if with else
// options: parse
// tree: EIf(EParent(EIdent(a)),EIdent(b),EIdent(c))
if (a) b else c
// --- a semicolon before else is optional
// options: parse
// tree: EIf(EParent(EIdent(a)),EIdent(b),EIdent(c))
if (a) b; else c
// --- without else the semicolon still ends the statement
// options: parse
// tree: EBlock([EIf(EParent(EIdent(a)),EIdent(b),null),EIdent(c)])
if (a) b; c
// --- an if ending in a brace needs no semicolon
// options: parse
// tree: EBlock([EIf(EParent(EIdent(a)),EBlock([EIdent(b)]),null),EIdent(c)])
if (a) { b; }
c;
// --- ... and a parenthesis after it calls the whole if
// options: parse
// tree: ECall(EIf(EParent(EIdent(a)),EBlock([EIdent(b)]),null),[EIdent(c)])
if (a) { b; }
(c);
// --- the condition continues past its parenthesis
if (a) -b; c; // error: EUnexpected(;) line 1
// --- a stray else
else a // error: EUnexpected(else) line 1
// --- var without a value
// options: parse
// tree: EVar(x,null,null)
var x;
// --- one variable per declaration
var a = 1, b = 2 // error: EUnexpected(,) line 1
// --- var needs a name
var 1 // error: EUnexpected(1) line 1
// --- a type needs the types switch
var x : Int = 1 // error: EUnexpected(:) line 1
// --- while
// options: parse
// tree: EWhile(EParent(EIdent(a)),EIdent(b))
while (a) b
// --- for over an interval
// options: parse
// tree: EFor(i,EBinop(...,EConst(CInt(0)),EConst(CInt(10))),EBinop(+=,EIdent(s),EIdent(i)))
for (i in 0...10) s += i;
// --- for needs its parenthesis
for x in a // error: EUnexpected(x) line 1
// --- for needs "in"
for (x of a) x // error: EUnexpected(of) line 1
// --- break and continue
// options: parse
// tree: EBlock([EBreak,EContinue])
break; continue
// --- a function with an optional argument
// options: parse
// tree: EFunction([{ name : a },{ name : b, opt : true }],EReturn(EIdent(a)),f,null)
function f(a, ?b) return a;
// --- {} as a function body is an empty object
// options: parse
// tree: EFunction([],EObject([]),null,null)
function () {}
// --- calling a parenthesised function literal
// options: parse
// tree: ECall(EParent(EFunction([{ name : x }],EBlock([EReturn(EIdent(x))]),null,null)),[EConst(CInt(1))])
(function (x) { return x; })(1)
// --- calling a function literal directly
// options: parse
// tree: ECall(EFunction([{ name : x }],EBlock([EReturn(EIdent(x))]),null,null),[EConst(CInt(1))])
function (x) { return x; }(1)
// --- arguments are separated by commas
function (a b) a // error: EUnexpected(b) line 1
// --- no trailing comma after arguments
function (a,) a // error: EUnexpected()) line 1
// --- argument types need the types switch
function (a : Int) a // error: EUnexpected(:) line 1
// --- return without a value
// options: parse
// tree: EReturn(null)
return;
// --- a bare return needs its semicolon
{ return } // error: EUnexpected(}) line 1
// --- new with a dotted name
// options: parse
// tree: ENew(a.b.C,[EConst(CInt(1)),EConst(CInt(2))])
new a.b.C(1, 2)
// --- new without arguments
// options: parse
// tree: ENew(C,[])
new C()
// --- new needs its parentheses
new a; // error: EUnexpected(;) line 1
// --- throw
// options: parse
// tree: EThrow(EBinop(+,EConst(CString(a)),EIdent(b)))
throw "a" + b
// --- try with its one catch clause
// options: parse
// tree: ETry(EIdent(a),e,null,EIdent(b))
try a catch (e : Dynamic) b
// --- the catch variable needs its type
try a catch (e) b // error: EUnexpected()) line 1
// --- ... which is Dynamic without the types switch
try a catch (e : String) b // error: EUnexpected(String) line 1
// --- switch: cases with several values, a block, and the default
// options: parse
// tree: ESwitch(EParent(EIdent(x)),[{ values : [EConst(CInt(1)),EConst(CInt(2))], expr : EIdent(a) },{ values : [EConst(CInt(3))], expr : EBlock([EIdent(b),EIdent(c)]) }],EIdent(d))
switch (x) { case 1, 2: a; case 3: { b; c; } default; d }
// --- a case statement needs its semicolon
switch (x) { case 1: a } // error: EUnexpected(}) line 1
// --- default is followed by a semicolon, not a colon
switch (x) { default: a; } // error: EUnexpected(:) line 1
// --- one default only
switch (x) { default; a default; b } // error: EUnexpected(default) line 1
// --- only case and default inside a switch
switch (x) { other } // error: EUnexpected(other) line 1
// --- words without a form are identifiers
// options: parse
// tree: EBlock([EIdent(do),EIdent(class),EIdent(case),EIdent(in)])
do; class; case; in
// --- keywords are case-sensitive
// options: parse
// tree: ECall(EIdent(If),[EIdent(a)])
If(a)
// --- a try needs its semicolon even when it ends in a brace
function h() { try { 1; } catch (e : Dynamic) { 2; } return 3; } // error: EUnexpected(return) line 1
// --- an opening bracket after a form that ends in a brace indexes the form
// options: parse
// tree: EArray(EFunction([],EBlock([EIdent(a)]),f,null),EConst(CInt(1)))
function f() { a; }
[1]
// --- ... while after {} it indexes the empty object of the body
// options: parse
// tree: EFunction([],EArray(EObject([]),EConst(CInt(1))),f,null)
function f() {}
[1]
// --- a parenthesis after a while body calls the loop
// options: parse
// tree: ECall(EWhile(EParent(EIdent(a)),EBlock([EIdent(b)])),[EIdent(c)])
while (a) { b; }
(c)
// --- a postfix increment after a block begins the next statement
// options: parse
// tree: EBlock([EBlock([EIdent(a)]),EUnop(++,true,EIdent(b))])
{ a; }
++b
