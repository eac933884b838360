/*
 * Holds the name and operator tables behind the syntax tree, and turns a tree into tagged runtime
 * values. Names are interned into small integers through one process-wide table, and operator
 * texts map to enum codes with an Unknown fallback. The conversion walks the tree recursively:
 * each node becomes an enum value whose arguments are its converted children, its names and its
 * plain data. Symbols, frame slots and line numbers do not appear in the result, so it describes
 * only what was parsed.
 */
#include "script/Syntax.h"

#include <unordered_map>

#include "runtime/Objects.h"
#include "script/Enums.h"

namespace script {

using runtime::Value;

namespace {
// The two members mirror each other: names[i] is the text whose id is i. Entries are only ever
// added, so an id stays valid for the life of the process.
struct SymbolTable {
    runtime::StringTable<int> ids;
    std::vector<std::string> names;
};
// Built on first use, so interning works even during the initialisation of other static objects.
SymbolTable& symbols() {
    static SymbolTable t;
    return t;
}
}  // namespace

int intern(std::string_view name) {
    SymbolTable& t = symbols();
    auto it = t.ids.find(name);
    if (it != t.ids.end()) return it->second;
    // The id is the size before the append, so ids run 0, 1, 2 in order of first appearance. The
    // append must come after this line, or the id would point one past its name.
    int id = static_cast<int>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

// The symbol must have come from intern; the index is not checked, and the -1 given to unnamed
// functions has no entry. The reference points into a vector that may move its strings when a new
// name is interned, so copy the text if it must outlast that.
const std::string& symbolName(int symbol) { return symbols().names[static_cast<std::size_t>(symbol)]; }

// The whole text must match one entry. The tokenizer takes operator characters in runs, so "a=-1"
// arrives here with "=-", which is in no entry and gives Unknown. The string_view keys are sound
// because they refer to literals.
BinOp binOpFromText(std::string_view op) {
    static const std::unordered_map<std::string_view, BinOp> table = {
        {"+", BinOp::Add},         {"-", BinOp::Sub},
        {"*", BinOp::Mul},         {"/", BinOp::Div},
        {"%", BinOp::Mod},         {"&", BinOp::And},
        {"|", BinOp::Or},          {"^", BinOp::Xor},
        {"<<", BinOp::Shl},        {">>", BinOp::Shr},
        {">>>", BinOp::UShr},      {"==", BinOp::Eq},
        {"!=", BinOp::Neq},        {">=", BinOp::Gte},
        {"<=", BinOp::Lte},        {">", BinOp::Gt},
        {"<", BinOp::Lt},          {"||", BinOp::BoolOr},
        {"&&", BinOp::BoolAnd},    {"=", BinOp::Assign},
        {"...", BinOp::Interval},  {"+=", BinOp::AddAssign},
        {"-=", BinOp::SubAssign},  {"*=", BinOp::MulAssign},
        {"/=", BinOp::DivAssign},  {"%=", BinOp::ModAssign},
        {"&=", BinOp::AndAssign},  {"|=", BinOp::OrAssign},
        {"^=", BinOp::XorAssign},  {"<<=", BinOp::ShlAssign},
        {">>=", BinOp::ShrAssign}, {">>>=", BinOp::UShrAssign},
    };
    auto it = table.find(op);
    return it == table.end() ? BinOp::Unknown : it->second;
}

// Position plays no part here: "++" gives Inc whether it stands before or after its operand, and
// the node's own prefix flag tells the two apart.
UnOp unOpFromText(std::string_view op) {
    if (op == "!") return UnOp::Not;
    if (op == "-") return UnOp::Neg;
    if (op == "++") return UnOp::Inc;
    if (op == "--") return UnOp::Dec;
    if (op == "~") return UnOp::BitNot;
    return UnOp::Unknown;
}

// --- Tagged values ---------------------------------------------------------------------
namespace {
// The kind's number is used directly as the constructor index, so ExprKind and the constructors of
// exprEnum must stay in the same order. The arguments are positional, so each caller must list
// them in the constructor's order.
Value node(ExprKind k, std::vector<Value> args = {}) {
    return Value(exprEnum().create(static_cast<int>(k), std::move(args)));
}
// For children that may be absent, such as a var without initialiser or an if without else; an
// absent one becomes the null value. Other children are dereferenced directly and must exist.
Value orNull(const ExprPtr& e) { return e ? toValue(*e) : Value(); }
Value list(const std::vector<ExprPtr>& v) {
    auto a = runtime::newArray();
    for (const auto& e : v) a->push(toValue(*e));
    return Value(a);
}
// The "opt" and "t" fields are set only when they apply, so a plain parameter yields a record with
// just "name". Readers can tell an untyped parameter by the missing field.
Value params(const std::vector<Param>& ps) {
    auto a = runtime::newArray();
    for (const Param& p : ps) {
        auto r = runtime::newRecord();
        r->set("name", p.id.name);
        if (p.opt) r->set("opt", true);
        if (p.hasType) r->set("t", p.type);
        a->push(Value(r));
    }
    return Value(a);
}
}  // namespace

// Anything that is neither Int nor Float is tagged CString, so callers must pass only the three
// literal types the tokenizer produces.
Value constToValue(const Value& literal) {
    const runtime::Enum& c = constEnum();
    if (literal.isInt()) return Value(c.create(static_cast<int>(ConstIndex::CInt), {literal}));
    if (literal.isFloat()) return Value(c.create(static_cast<int>(ConstIndex::CFloat), {literal}));
    return Value(c.create(static_cast<int>(ConstIndex::CString), {literal}));
}

// The kind decides the static_cast in each case, so a node's kind must match its real type. For
// 1+2 the result is a Binop holding the operator and two Const nodes, which wrap CInt 1 and CInt
// 2.
Value toValue(const Expr& e) {
    switch (e.kind) {
        case ExprKind::Const:
            return node(e.kind, {constToValue(static_cast<const ConstExpr&>(e).value)});
        case ExprKind::Ident:
            return node(e.kind, {static_cast<const IdentExpr&>(e).id.name});
        case ExprKind::Var: {
            auto& v = static_cast<const VarExpr&>(e);
            return node(e.kind, {v.id.name, v.type, orNull(v.init)});
        }
        // Parentheses keep a node of their own, so (a) and a convert to different values.
        case ExprKind::Parent:
            return node(e.kind, {toValue(*static_cast<const ParentExpr&>(e).e)});
        case ExprKind::Block:
            return node(e.kind, {list(static_cast<const BlockExpr&>(e).exprs)});
        case ExprKind::Field: {
            auto& f = static_cast<const FieldExpr&>(e);
            return node(e.kind, {toValue(*f.object), f.field});
        }
        case ExprKind::Binop: {
            auto& b = static_cast<const BinopExpr&>(e);
            return node(e.kind, {b.op, toValue(*b.left), toValue(*b.right)});
        }
        case ExprKind::Unop: {
            auto& u = static_cast<const UnopExpr&>(e);
            return node(e.kind, {u.op, u.prefix, toValue(*u.e)});
        }
        case ExprKind::Call: {
            auto& c = static_cast<const CallExpr&>(e);
            return node(e.kind, {toValue(*c.callee), list(c.args)});
        }
        case ExprKind::If: {
            auto& i = static_cast<const IfExpr&>(e);
            return node(e.kind, {toValue(*i.cond), toValue(*i.then), orNull(i.otherwise)});
        }
        case ExprKind::While: {
            auto& w = static_cast<const WhileExpr&>(e);
            return node(e.kind, {toValue(*w.cond), toValue(*w.body)});
        }
        case ExprKind::For: {
            auto& f = static_cast<const ForExpr&>(e);
            return node(e.kind, {f.var.name, toValue(*f.iterated), toValue(*f.body)});
        }
        case ExprKind::Break:
        case ExprKind::Continue:
            return node(e.kind);
        case ExprKind::Function: {
            auto& f = static_cast<const FunctionExpr&>(e);
            // The name is chosen by hasName, so an unnamed function gets null here rather than an
            // empty string.
            return node(e.kind, {params(f.params), toValue(*f.body), f.hasName ? Value(f.name.name) : Value(),
                                 f.resultType});
        }
        case ExprKind::Return:
            return node(e.kind, {orNull(static_cast<const ReturnExpr&>(e).e)});
        case ExprKind::Array: {
            auto& a = static_cast<const ArrayExpr&>(e);
            return node(e.kind, {toValue(*a.array), toValue(*a.index)});
        }
        case ExprKind::ArrayDecl:
            return node(e.kind, {list(static_cast<const ArrayDeclExpr&>(e).items)});
        case ExprKind::New: {
            auto& n = static_cast<const NewExpr&>(e);
            return node(e.kind, {n.cls.name, list(n.args)});
        }
        case ExprKind::Throw:
            return node(e.kind, {toValue(*static_cast<const ThrowExpr&>(e).e)});
        case ExprKind::Try: {
            auto& t = static_cast<const TryExpr&>(e);
            return node(e.kind, {toValue(*t.body), t.var.name, t.type, toValue(*t.handler)});
        }
        // Fields become an array of name and expression records, not one record keyed by name,
        // which keeps their source order and would keep a repeated name as two entries.
        case ExprKind::Object: {
            auto a = runtime::newArray();
            for (const ObjectField& f : static_cast<const ObjectExpr&>(e).fields) {
                auto r = runtime::newRecord();
                r->set("name", f.name);
                r->set("e", toValue(*f.e));
                a->push(Value(r));
            }
            return node(e.kind, {Value(a)});
        }
        case ExprKind::Ternary: {
            auto& t = static_cast<const TernaryExpr&>(e);
            return node(e.kind, {toValue(*t.cond), toValue(*t.a), toValue(*t.b)});
        }
        case ExprKind::Switch: {
            auto& s = static_cast<const SwitchExpr&>(e);
            auto cases = runtime::newArray();
            // One case can list several values for a single expression, so "values" is an array
            // even when it holds one.
            for (const SwitchCase& c : s.cases) {
                auto r = runtime::newRecord();
                r->set("values", list(c.values));
                r->set("expr", toValue(*c.expr));
                cases->push(Value(r));
            }
            // A switch without a default gets null as its last argument.
            return node(e.kind, {toValue(*s.subject), Value(cases), orNull(s.def)});
        }
    }
    // Reached only for a kind without a case above. The switch has no default label, which lets
    // compilers warn when a new ExprKind is not handled; until it is, such a node would convert to
    // null.
    return Value();
}

}  // namespace script
