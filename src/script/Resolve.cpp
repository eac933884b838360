// Frame layout for a parsed program.
//
// The language keeps locals in a map from name to variable record, copies that map when a
// function value is made (the captured scope) and again when it is called, and undoes
// declarations when a block, loop or try ends. Lookups by string on every evaluation are
// what this pass removes, without changing what any lookup finds:
//
// - A name can only ever be local if the program declares it somewhere (var, argument,
//   for, catch, local named function): every other name is a global, always.
// - Each function (and the top level) gets one slot per such name that it or any function
//   nested in it uses. A slot holds the name's record, or nothing while the name is not
//   local; declarations and undos write slots exactly as they would write map entries.
// - A nested function's slots are a subset of its definer's (the union is taken upwards),
//   so the captured scope is the definer's slots copied through `captureFrom`. Its
//   arguments are left out: every call binds them before anything can read them.
// - A definer slot that some nested function captures is `boxed`: declarations there make
//   a shared record. Every other local lives in its frame slot as a plain value.
//
// Rejected: fully static resolution. Whether a name is local can depend on the path taken
// (a var inside an if branch stays declared until the enclosing block ends; a continue
// skips the undo of the body's block), so the slots stay dynamic.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "script/InterpCore.h"
#include "script/Syntax.h"
#include "script/Walk.h"

namespace script {
namespace {

using NameSet = std::unordered_set<std::string>;
using SlotMap = std::unordered_map<std::string, int>;

// The names that the node itself uses or declares (not its children's).
template <class F>
void forEachOwnName(Expr& e, bool inFunction, F&& f) {
    switch (e.kind) {
        case ExprKind::Ident:
            f(static_cast<IdentExpr&>(e).id);
            break;
        case ExprKind::Var:
            f(static_cast<VarExpr&>(e).id);
            break;
        case ExprKind::For:
            f(static_cast<ForExpr&>(e).var);
            break;
        case ExprKind::Try:
            f(static_cast<TryExpr&>(e).var);
            break;
        case ExprKind::New:
            f(static_cast<NewExpr&>(e).cls);
            break;
        case ExprKind::Function: {
            // A named function declares a local only inside a function body; at the top
            // level it becomes a global.
            auto& fn = static_cast<FunctionExpr&>(e);
            if (fn.hasName && inFunction) f(fn.name);
            break;
        }
        default:
            break;
    }
}

class Resolver {
public:
    void collectDeclarable(Expr& e, bool inFunction) {
        switch (e.kind) {
            case ExprKind::Var:
                declarable_.insert(static_cast<VarExpr&>(e).id.name);
                break;
            case ExprKind::For:
                declarable_.insert(static_cast<ForExpr&>(e).var.name);
                break;
            case ExprKind::Try:
                declarable_.insert(static_cast<TryExpr&>(e).var.name);
                break;
            case ExprKind::Function: {
                auto& fn = static_cast<FunctionExpr&>(e);
                for (auto& p : fn.params) declarable_.insert(p.id.name);
                if (fn.hasName && inFunction) declarable_.insert(fn.name.name);
                collectDeclarable(*fn.body, true);
                return;
            }
            default:
                break;
        }
        forEachChild(e, [&](Expr& c) { collectDeclarable(c, inFunction); });
    }

    // Lays out the frame of one function (or of the top level, with no params) and of
    // every function nested in it. Returns the frame's slot names in slot order.
    std::vector<std::string> layOut(FunctionInfo& info, std::vector<Param>* params, Expr& body,
                                    bool inFunction, FunctionExpr* self) {
        std::vector<std::string> names;
        NameSet seen;
        auto add = [&](const std::string& n) {
            if (declarable_.count(n) && seen.insert(n).second) names.push_back(n);
        };
        if (params)
            for (auto& p : *params) add(p.id.name);

        struct Nested {
            FunctionExpr* fn;
            std::vector<std::string> slots;
        };
        std::vector<Nested> nested;
        walkOwn(
            body, inFunction, [&](NameRef& r) { add(r.name); },
            [&](FunctionExpr& fn) {
                auto slots = layOut(fn.info, &fn.params, *fn.body, true, &fn);
                for (const auto& n : slots) add(n);
                nested.push_back({&fn, std::move(slots)});
            });

        SlotMap slotOf;
        for (std::size_t i = 0; i < names.size(); ++i) slotOf.emplace(names[i], static_cast<int>(i));
        auto slot = [&](const std::string& n) {
            auto it = slotOf.find(n);
            return it == slotOf.end() ? -1 : it->second;
        };
        // What the nested functions capture: every slot of theirs but their arguments
        // (bound at each call before anything reads them), and the record of their own
        // name when they call themselves. Those slots hold shared records here.
        std::vector<bool> boxed(names.size(), false);
        for (auto& n : nested) {
            NameSet own;
            for (const Param& p : n.fn->params) own.insert(p.id.name);
            n.fn->info.captureFrom.resize(n.slots.size());
            for (std::size_t i = 0; i < n.slots.size(); ++i) {
                const int from = own.count(n.slots[i]) ? -1 : slot(n.slots[i]);
                n.fn->info.captureFrom[i] = from;
                if (from >= 0) boxed[static_cast<std::size_t>(from)] = true;
            }
            n.fn->name.symbol = n.fn->hasName ? intern(n.fn->name.name) : -1;
            n.fn->info.definerSlot = n.fn->hasName && inFunction ? slot(n.fn->name.name) : -1;
            if (n.fn->info.definerSlot >= 0 && n.fn->info.selfSlot >= 0)
                boxed[static_cast<std::size_t>(n.fn->info.definerSlot)] = true;
        }
        auto annotate = [&](NameRef& r) {
            r.symbol = intern(r.name);
            r.slot = slot(r.name);
            r.boxed = r.slot >= 0 && boxed[static_cast<std::size_t>(r.slot)];
        };
        if (params)
            for (auto& p : *params) annotate(p.id);
        walkOwn(body, inFunction, annotate, [](FunctionExpr&) {});
        info.slotCount = static_cast<int>(names.size());
        if (self && self->hasName) info.selfSlot = slot(self->name.name);
        if (params)
            info.required = static_cast<int>(
                std::count_if(params->begin(), params->end(), [](const Param& p) { return !p.opt; }));
        return names;
    }

private:
    // Visits the names of the function's own code and the functions directly nested in it
    // (without entering their bodies).
    template <class OnName, class OnFunction>
    void walkOwn(Expr& e, bool inFunction, OnName&& onName, OnFunction&& onFunction) {
        forEachOwnName(e, inFunction, onName);
        if (e.kind == ExprKind::Function) {
            onFunction(static_cast<FunctionExpr&>(e));
            return;
        }
        forEachChild(e, [&](Expr& c) { walkOwn(c, inFunction, onName, onFunction); });
    }

    NameSet declarable_;
};

}  // namespace

void resolveProgram(Program& program) {
    Resolver r;
    r.collectDeclarable(*program.root, false);
    r.layOut(program.top, nullptr, *program.root, false, nullptr);
    linkEvaluators(*program.root);
}

}  // namespace script
