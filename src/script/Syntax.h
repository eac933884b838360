// The syntax tree of the script language: one node kind per constructor of script.Expr,
// in the same order, so `kind` is the constructor index. The parser builds it; the
// resolver (Resolve.cpp) annotates it with frame slots; the interpreter walks it.
//
// Sections: symbols, frame layout, nodes, program, conversion to tagged values.
//
// Names are looked up the way the language defines (locals first, then the interpreter's
// global variables), but not by string: every identifier carries an interned symbol (its
// global id) and, where a local of that name may exist, a slot in its function's frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Value.h"
#include "script/fwd.h"

namespace script {

// --- Symbols ---------------------------------------------------------------------------
// Process-wide interning of variable names; the id indexes each interpreter's globals.
int intern(std::string_view name);
const std::string& symbolName(int symbol);

// --- Frame layout ----------------------------------------------------------------------
// One per function literal and one for a program's top level. A frame has one slot per
// name that can be local there: declared somewhere in the program and used in this
// function or in a function nested in it. A slot holds the variable record of the name
// or nothing (the name is not local now).
struct FunctionInfo {
    int slotCount = 0;
    // Per slot: the definer's slot of the same name, or -1 (also for arguments, which
    // every call binds before anything can read the captured record).
    std::vector<int> captureFrom;
    int selfSlot = -1;             // own slot of the function's own name, or -1
    int definerSlot = -1;          // definer's slot of the function's name, or -1
    int required = 0;              // arguments not marked optional
};

// --- Nodes -----------------------------------------------------------------------------
enum class ExprKind : std::uint8_t {
    Const,
    Ident,
    Var,
    Parent,
    Block,
    Field,
    Binop,
    Unop,
    Call,
    If,
    While,
    For,
    Break,
    Continue,
    Function,
    Return,
    Array,
    ArrayDecl,
    New,
    Throw,
    Try,
    Object,
    Ternary,
    Switch,
};

struct Expr;
// How the interpreter evaluates a node: chosen per node when the program is built
// (specialised by operator and target kind), so evaluation dispatches through a call per
// site instead of one switch for every node.
using EvalFn = runtime::Value (*)(InterpCore&, const Expr&);
// How a condition is tested: its truth, without making the boolean value.
using TestEvalFn = bool (*)(InterpCore&, const Expr&);

// The condition of an if, a loop or a ternary as the evaluator tests it: the node (inside
// any parentheses) and its test, chosen with the evaluators.
struct Condition {
    const Expr* node = nullptr;
    TestEvalFn test = nullptr;
};

struct Expr {
    explicit Expr(ExprKind k) : kind(k) {}
    virtual ~Expr() = default;
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
    const ExprKind kind;
    int line = 0;  // of the node's first token in the parsed text (0: not recorded)
    EvalFn eval = nullptr;
};
using ExprPtr = std::unique_ptr<Expr>;

// A name with its global symbol and its slot in the enclosing frame (-1: never local).
// `boxed`: a function nested in the frame captures the slot, so a declaration there
// makes a shared record.
struct NameRef {
    std::string name;
    int symbol = -1;
    int slot = -1;
    bool boxed = false;
};

struct ConstExpr final : Expr {
    explicit ConstExpr(runtime::Value v) : Expr(ExprKind::Const), value(std::move(v)) {}
    runtime::Value value;  // Int (CInt), Float (CFloat) or String (CString)
};
struct IdentExpr final : Expr {
    explicit IdentExpr(std::string n) : Expr(ExprKind::Ident), id{std::move(n)} {}
    NameRef id;
};
struct VarExpr final : Expr {
    VarExpr() : Expr(ExprKind::Var) {}
    NameRef id;
    runtime::Value type;  // CType or null
    ExprPtr init;         // may be null
};
struct ParentExpr final : Expr {
    explicit ParentExpr(ExprPtr x) : Expr(ExprKind::Parent), e(std::move(x)) {}
    ExprPtr e;
};
struct BlockExpr final : Expr {
    BlockExpr() : Expr(ExprKind::Block) {}
    std::vector<ExprPtr> exprs;
};
struct FieldExpr final : Expr {
    FieldExpr(ExprPtr o, std::string f) : Expr(ExprKind::Field), object(std::move(o)), field(std::move(f)) {}
    ExprPtr object;
    std::string field;
    // Method look-up cache of calls on class instances: the member of `field` in
    // `cacheClass` (null when it has none).
    mutable const runtime::Class* cacheClass = nullptr;
    mutable const runtime::Member* cacheMember = nullptr;
    // Field reads and writes on anonymous objects: the position where `field` was found
    // last, tried before a hashed look-up.
    mutable std::uint32_t cacheIndex = 0;
};

// Operators the interpreter knows; Unknown ones fail with EInvalidOp when evaluated.
enum class BinOp : std::uint8_t {
    Unknown,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    And,
    Or,
    Xor,
    Shl,
    Shr,
    UShr,
    Eq,
    Neq,
    Gte,
    Lte,
    Gt,
    Lt,
    BoolOr,
    BoolAnd,
    Assign,
    Interval,
    AddAssign,
    SubAssign,
    MulAssign,
    DivAssign,
    ModAssign,
    AndAssign,
    OrAssign,
    XorAssign,
    ShlAssign,
    ShrAssign,
    UShrAssign,
};
BinOp binOpFromText(std::string_view op);
enum class UnOp : std::uint8_t { Unknown, Not, Neg, Inc, Dec, BitNot };
UnOp unOpFromText(std::string_view op);

struct BinopExpr final : Expr {
    BinopExpr(std::string o, ExprPtr l, ExprPtr r)
        : Expr(ExprKind::Binop),
          op(std::move(o)),
          code(binOpFromText(op)),
          left(std::move(l)),
          right(std::move(r)) {}
    std::string op;
    BinOp code;
    ExprPtr left, right;
    // Operands that evaluators read in place (a local or a constant, parentheses looked
    // through), filled in when the evaluator is chosen. For `x = a op b`, a and b.
    struct Operand {
        const Expr* node = nullptr;
        const runtime::Value* constant = nullptr;
        int slot = -1;
    };
    mutable Operand inL, inR;
};
struct UnopExpr final : Expr {
    UnopExpr(std::string o, bool pre, ExprPtr x)
        : Expr(ExprKind::Unop), op(std::move(o)), code(unOpFromText(op)), prefix(pre), e(std::move(x)) {}
    std::string op;
    UnOp code;
    bool prefix;
    ExprPtr e;
};
struct CallExpr final : Expr {
    CallExpr(ExprPtr c, std::vector<ExprPtr> a)
        : Expr(ExprKind::Call), callee(std::move(c)), args(std::move(a)) {}
    ExprPtr callee;
    std::vector<ExprPtr> args;
};
struct IfExpr final : Expr {
    IfExpr(ExprPtr c, ExprPtr t, ExprPtr o)
        : Expr(ExprKind::If), cond(std::move(c)), then(std::move(t)), otherwise(std::move(o)) {}
    ExprPtr cond, then, otherwise;  // otherwise may be null
    mutable Condition test;
};
struct WhileExpr final : Expr {
    WhileExpr(ExprPtr c, ExprPtr b) : Expr(ExprKind::While), cond(std::move(c)), body(std::move(b)) {}
    ExprPtr cond, body;
    mutable Condition test;
};
struct ForExpr final : Expr {
    ForExpr() : Expr(ExprKind::For) {}
    NameRef var;
    ExprPtr iterated, body;
};
struct BreakExpr final : Expr {
    BreakExpr() : Expr(ExprKind::Break) {}
};
struct ContinueExpr final : Expr {
    ContinueExpr() : Expr(ExprKind::Continue) {}
};
struct Param {
    NameRef id;
    bool opt = false;
    bool hasType = false;
    runtime::Value type;  // CType when hasType
};
struct FunctionExpr final : Expr {
    FunctionExpr() : Expr(ExprKind::Function) {}
    std::vector<Param> params;
    ExprPtr body;
    bool hasName = false;
    NameRef name;               // valid when hasName
    runtime::Value resultType;  // CType or null
    FunctionInfo info;
};
struct ReturnExpr final : Expr {
    explicit ReturnExpr(ExprPtr x) : Expr(ExprKind::Return), e(std::move(x)) {}
    ExprPtr e;  // may be null
};
struct ArrayExpr final : Expr {
    ArrayExpr(ExprPtr a, ExprPtr i) : Expr(ExprKind::Array), array(std::move(a)), index(std::move(i)) {}
    ExprPtr array, index;
};
struct ArrayDeclExpr final : Expr {
    ArrayDeclExpr() : Expr(ExprKind::ArrayDecl) {}
    std::vector<ExprPtr> items;
};
struct NewExpr final : Expr {
    NewExpr() : Expr(ExprKind::New) {}
    NameRef cls;  // the dotted class name; also resolved as a variable when no class has it
    std::vector<ExprPtr> args;
    mutable const runtime::Class* found = nullptr;  // registry hit, cached (entries never go away)
};
struct ThrowExpr final : Expr {
    explicit ThrowExpr(ExprPtr x) : Expr(ExprKind::Throw), e(std::move(x)) {}
    ExprPtr e;
};
struct TryExpr final : Expr {
    TryExpr() : Expr(ExprKind::Try) {}
    ExprPtr body;
    NameRef var;
    runtime::Value type;  // CType or null
    ExprPtr handler;
};
struct ObjectField {
    std::string name;
    ExprPtr e;
};
struct ObjectExpr final : Expr {
    ObjectExpr() : Expr(ExprKind::Object) {}
    std::vector<ObjectField> fields;
};
struct TernaryExpr final : Expr {
    TernaryExpr(ExprPtr c, ExprPtr x, ExprPtr y)
        : Expr(ExprKind::Ternary), cond(std::move(c)), a(std::move(x)), b(std::move(y)) {}
    ExprPtr cond, a, b;
    mutable Condition test;
};
struct SwitchCase {
    std::vector<ExprPtr> values;
    ExprPtr expr;
};
struct SwitchExpr final : Expr {
    SwitchExpr() : Expr(ExprKind::Switch) {}
    ExprPtr subject;
    std::vector<SwitchCase> cases;
    ExprPtr def;  // may be null
};

// --- Program ---------------------------------------------------------------------------
// A parsed text: the tree and its top-level frame layout. Immutable once built; script
// function values keep their program alive.
struct Program {
    ExprPtr root;
    FunctionInfo top;
};
using ProgramPtr = std::shared_ptr<const Program>;

// Fills in slots, frame layouts and evaluators for a freshly parsed tree.
void resolveProgram(Program& program);

// --- Tagged values ---------------------------------------------------------------------
// The tree as script.Expr values (arrays of nodes, records for argument, field and case
// records), for inspection and tests. Its text is the language's tagged-value text.
runtime::Value toValue(const Expr& e);
// A literal as a script.Const value.
runtime::Value constToValue(const runtime::Value& literal);

}  // namespace script
