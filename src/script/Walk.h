// Visiting the direct children of a syntax tree node. Private to src/script.
#pragma once

#include "script/Syntax.h"

namespace script {

// Calls f on each direct child of e, a nested function's body included.
template <class F>
inline void forEachChild(Expr& e, F&& f) {
    // Null children are skipped here, so f always gets a real node and callers need no check for
    // optional parts such as an absent initialiser or else branch. f receives the node, not the
    // owning pointer, so it can change a child but not replace or remove it.
    auto one = [&](ExprPtr& c) {
        if (c) f(*c);
    };
    auto all = [&](std::vector<ExprPtr>& v) {
        for (auto& c : v) one(c);
    };
    // kind is const and set by each node's constructor, which is what makes the static_casts below
    // valid. There is no default branch: a new ExprKind needs its own case here, or its children
    // are silently left out of every walk.
    switch (e.kind) {
        case ExprKind::Const:
        case ExprKind::Ident:
        case ExprKind::Break:
        case ExprKind::Continue:
            break;
        case ExprKind::Var:
            // Only expressions count as children. The declared name is a NameRef and the type a
            // Value, so a visitor that needs them must read them from the VarExpr itself.
            one(static_cast<VarExpr&>(e).init);
            break;
        case ExprKind::Parent:
            one(static_cast<ParentExpr&>(e).e);
            break;
        case ExprKind::Block:
            all(static_cast<BlockExpr&>(e).exprs);
            break;
        case ExprKind::Field:
            one(static_cast<FieldExpr&>(e).object);
            break;
        case ExprKind::Binop: {
            auto& b = static_cast<BinopExpr&>(e);
            one(b.left);
            one(b.right);
            break;
        }
        case ExprKind::Unop:
            one(static_cast<UnopExpr&>(e).e);
            break;
        case ExprKind::Call: {
            auto& c = static_cast<CallExpr&>(e);
            one(c.callee);
            all(c.args);
            break;
        }
        case ExprKind::If: {
            auto& i = static_cast<IfExpr&>(e);
            one(i.cond);
            one(i.then);
            one(i.otherwise);
            break;
        }
        case ExprKind::While: {
            auto& w = static_cast<WhileExpr&>(e);
            one(w.cond);
            one(w.body);
            break;
        }
        case ExprKind::For: {
            auto& fo = static_cast<ForExpr&>(e);
            // The iterated expression comes before the body. The loop variable is a NameRef and is
            // not visited.
            one(fo.iterated);
            one(fo.body);
            break;
        }
        case ExprKind::Function:
            // Parameters hold names and types but no expressions, so the body is the one child.
            one(static_cast<FunctionExpr&>(e).body);
            break;
        case ExprKind::Return:
            one(static_cast<ReturnExpr&>(e).e);
            break;
        case ExprKind::Array: {
            auto& a = static_cast<ArrayExpr&>(e);
            one(a.array);
            one(a.index);
            break;
        }
        case ExprKind::ArrayDecl:
            all(static_cast<ArrayDeclExpr&>(e).items);
            break;
        case ExprKind::New:
            all(static_cast<NewExpr&>(e).args);
            break;
        case ExprKind::Throw:
            one(static_cast<ThrowExpr&>(e).e);
            break;
        case ExprKind::Try: {
            auto& t = static_cast<TryExpr&>(e);
            one(t.body);
            one(t.handler);
            break;
        }
        case ExprKind::Object:
            for (auto& fld : static_cast<ObjectExpr&>(e).fields) one(fld.e);
            break;
        case ExprKind::Ternary: {
            auto& t = static_cast<TernaryExpr&>(e);
            one(t.cond);
            one(t.a);
            one(t.b);
            break;
        }
        case ExprKind::Switch: {
            auto& s = static_cast<SwitchExpr&>(e);
            one(s.subject);
            // Source order is kept: with cases {a, b} giving x and {c} giving y, f sees the
            // subject, a, b, x, c, y and then the default.
            for (auto& c : s.cases) {
                all(c.values);
                one(c.expr);
            }
            one(s.def);
            break;
        }
    }
}

}  // namespace script
