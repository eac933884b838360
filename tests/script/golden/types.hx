// Type annotations, read only with the types switch; nothing checks them.
// --- a declared type
// options: parse types
// tree: EVar(x,CTPath([Int],null),EConst(CInt(1)))
var x : Int = 1
// --- a dotted path
// options: parse types
// tree: EVar(x,CTPath([a,b,C],null),null)
var x : a.b.C;
// --- function types
// options: parse types
// tree: EVar(f,CTFun([CTPath([Int],null),CTPath([String],null)],CTPath([Void],null)),null)
var f : Int -> String -> Void;
// --- an anonymous structure type with a type parameter
// options: parse types
// tree: EVar(o,CTAnon([{ name : a, t : CTPath([Int],null) },{ name : b, t : CTPath([Array],[CTPath([String],null)]) }]),null)
var o : { a : Int, b : Array<String> };
// --- an empty structure type
// options: parse types
// tree: EVar(o,CTAnon([]),null)
var o : {};
// --- a parenthesised type
// options: parse types
// tree: EVar(p,CTFun([CTParent(CTFun([CTPath([A],null)],CTPath([B],null)))],CTPath([C],null)),null)
var p : (A -> B) -> C;
// --- nested parameters need a space between the closing brackets
// options: parse types
// tree: EVar(m,CTPath([Map],[CTPath([K],null),CTPath([Array],[CTPath([V],null)])]),null)
var m : Map<K, Array<V> >;
// --- ">>" is one operator
// options: types
var m : Map<K, Array<V>>; // error: EUnexpected(>>) line 2
// --- a catch type is stored
// options: parse types
// tree: ETry(EIdent(a),e,CTPath([String],null),EIdent(b))
try a catch (e : String) b
// --- argument and result types
// options: parse types
// tree: EFunction([{ name : a, t : CTPath([Int],null) }],EReturn(EIdent(a)),null,CTPath([Int],null))
function (a : Int) : Int return a;
// --- types do not change evaluation
// options: types
var x : Float = 1;
out(x); // expect: 1
