// Statements and operator grouping, checked on the parsed tree (not run).
// --- an empty text is an empty block
// options: parse
// tree: EBlock([])
// --- one statement is itself
// options: parse
// tree: EIdent(a)
a
// --- several statements make a block
// options: parse
// tree: EBlock([EIdent(a),EIdent(b)])
a; b
// --- a semicolon is required between statements
a = 1 b = 2 // error: EUnexpected(b) line 1
// --- except after one that ends in a brace
// options: parse
// tree: EBlock([EVar(x,null,EObject([{ name : a, e : EConst(CInt(1)) }])),EVar(y,null,EConst(CInt(2)))])
var x = {a: 1} var y = 2
// --- inside braces the last statement needs its semicolon too
{ a = 1 } // error: EUnexpected(}) line 1
// --- a block
// options: parse
// tree: EBlock([EBinop(=,EIdent(a),EConst(CInt(1)))])
{ a = 1; }
// --- {} is always an empty object
// options: parse
// tree: EObject([])
{}
// --- an object literal; a trailing comma is accepted
// options: parse
// tree: EObject([{ name : a, e : EConst(CInt(1)) },{ name : b, e : EArrayDecl([EConst(CInt(1)),EConst(CInt(2))]) }])
{ a : 1, b : [1, 2], }
// --- a name without a colon opens a block
// options: parse
// tree: EBlock([EIdent(a)])
{ a; }
// --- keywords may be field names
// options: parse
// tree: EObject([{ name : new, e : EConst(CInt(1)) },{ name : if, e : EConst(CInt(2)) }])
{ new : 1, if : 2 }
// --- a name given twice is listed twice
// options: parse
// tree: EObject([{ name : a, e : EConst(CInt(1)) },{ name : a, e : EConst(CInt(2)) }])
{ a : 1, a : 2 }
// --- a quoted first key opens a block without the JSON switch
{'a': 1} // error: EUnexpected(:) line 1
// --- a quoted later key
{a: 1, 'b': 2} // error: EUnexpected(b) line 1
// --- quoted keys with the JSON switch
// options: parse json
// tree: EObject([{ name : a, e : EConst(CInt(1)) },{ name : b, e : EConst(CInt(2)) }])
{'a': 1, "b": 2}
// --- a number key is never accepted
// options: json
{a: 1, 2: 3} // error: EUnexpected(2) line 2
// --- "%" binds tighter than "*"
// options: parse
// tree: EBinop(*,EIdent(a),EBinop(%,EIdent(b),EIdent(c)))
a * b % c
// --- ... and groups left before it
// options: parse
// tree: EBinop(*,EBinop(%,EIdent(a),EIdent(b)),EIdent(c))
a % b * c
// --- "*" and "/" share a priority, grouping left
// options: parse
// tree: EBinop(*,EBinop(/,EIdent(a),EIdent(b)),EIdent(c))
a / b * c
// --- multiplication before addition
// options: parse
// tree: EBinop(+,EIdent(a),EBinop(*,EIdent(b),EIdent(c)))
a + b * c
// --- left grouping within a priority
// options: parse
// tree: EBinop(-,EBinop(-,EIdent(a),EIdent(b)),EIdent(c))
a - b - c
// --- addition before shifts
// options: parse
// tree: EBinop(<<,EIdent(a),EBinop(+,EIdent(b),EIdent(c)))
a << b + c
// --- shifts before the bitwise operators
// options: parse
// tree: EBinop(|,EIdent(a),EBinop(>>>,EIdent(b),EIdent(c)))
a | b >>> c
// --- "|", "&" and "^" share one priority, grouping left
// options: parse
// tree: EBinop(^,EBinop(&,EBinop(|,EIdent(a),EIdent(b)),EIdent(c)),EIdent(d))
a | b & c ^ d
// --- the bitwise operators bind tighter than the comparisons
// options: parse
// tree: EBinop(==,EBinop(&,EIdent(a),EIdent(b)),EIdent(c))
a & b == c
// --- comparisons share one priority, grouping left
// options: parse
// tree: EBinop(>,EBinop(<,EIdent(a),EIdent(b)),EIdent(c))
a < b > c
// --- the interval sits between the comparisons and &&
// options: parse
// tree: EBinop(&&,EIdent(x),EBinop(...,EIdent(a),EBinop(==,EIdent(b),EIdent(c))))
x && a ... b == c
// --- the interval alone
// options: parse
// tree: EBinop(...,EConst(CInt(0)),EIdent(n))
0...n
// --- && before ||
// options: parse
// tree: EBinop(||,EIdent(a),EBinop(&&,EIdent(b),EIdent(c)))
a || b && c
// --- || before assignment
// options: parse
// tree: EBinop(=,EIdent(a),EBinop(||,EIdent(b),EIdent(c)))
a = b || c
// --- assignments group right
// options: parse
// tree: EBinop(=,EIdent(a),EBinop(+=,EIdent(b),EIdent(c)))
a = b += c
// --- compound assignments group right too
// options: parse
// tree: EBinop(*=,EIdent(a),EBinop(=,EIdent(b),EIdent(c)))
a *= b = c
// --- an operator outside the table keeps its whole right side
// options: parse
// tree: EBinop(<-,EIdent(a),EBinop(*,EIdent(b),EIdent(c)))
a <- b * c
// --- ... and a table operator rotates into a right side built on one
// options: parse
// tree: EBinop(<-,EBinop(*,EIdent(a),EIdent(b)),EIdent(c))
a * b <- c
// --- a=-1 parses as the operator =-
// options: parse
// tree: EBinop(=-,EIdent(a),EConst(CInt(1)))
a=-1
// --- a prefix operator binds tighter than any binary operator
// options: parse
// tree: EBinop(+,EUnop(-,true,EIdent(a)),EIdent(b))
-a + b
// --- ... also on the left of a multiplication
// options: parse
// tree: EBinop(*,EUnop(-,true,EIdent(a)),EIdent(b))
-a * b
// --- ... and of a comparison
// options: parse
// tree: EBinop(==,EUnop(!,true,EIdent(a)),EIdent(b))
!a == b
// --- ... but more loosely than a field access
// options: parse
// tree: EUnop(-,true,EField(EIdent(a),b))
-a.b
// --- a prefix operator goes into the condition of a conditional
// options: parse
// tree: ETernary(EUnop(!,true,EIdent(a)),EIdent(b),EIdent(c))
!a ? b : c
// --- the conditional binds more loosely than binary operators
// options: parse
// tree: ETernary(EBinop(+,EIdent(a),EIdent(b)),EIdent(c),EIdent(d))
a + b ? c : d
// --- ... except assignment
// options: parse
// tree: EBinop(=,EIdent(x),ETernary(EIdent(c),EIdent(a),EIdent(b)))
x = c ? a : b
// --- postfix increment
// options: parse
// tree: EUnop(++,false,EIdent(a))
a++
// --- no postfix after parentheses
(a)++ // error: EUnexpected(++) line 1
// --- "+" is no prefix operator
+a // error: EUnexpected(+) line 1
// --- calls
// options: parse
// tree: ECall(EIdent(f),[EIdent(a),EIdent(b)])
f(a, b)
// --- a call without arguments
// options: parse
// tree: ECall(EIdent(f),[])
f()
// --- no trailing comma in arguments
f(a,) // error: EUnexpected()) line 1
// --- array literals: commas are optional
// options: parse
// tree: EArrayDecl([EConst(CInt(1)),EConst(CInt(2))])
[1 2]
// --- one trailing comma is accepted
// options: parse
// tree: EArrayDecl([EConst(CInt(1)),EConst(CInt(2))])
[1, 2,]
// --- an empty array
// options: parse
// tree: EArrayDecl([])
[]
// --- field, index, call and field nest from the left
// options: parse
// tree: EField(ECall(EArray(EField(EIdent(a),b),EConst(CInt(0))),[EIdent(c)]),d)
a.b[0](c).d
// --- parentheses
// options: parse
// tree: EBinop(*,EParent(EBinop(+,EIdent(a),EIdent(b))),EIdent(c))
(a + b) * c
// --- an unfinished text; the reader has passed the line end
a + // error: EUnexpected(<eof>) line 2
// --- a point must be followed by a name
a.1 // error: EUnexpected(0.1) line 1
// --- nothing attaches directly to a closing block brace
{ a; }.b // error: EUnexpected(.) line 1
