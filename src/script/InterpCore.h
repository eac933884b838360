// The interpreter's state and evaluator, private to src/script.
//
// Locals: each running function has a frame, an array of slots laid out by the resolver
// (Resolve.cpp). A slot points at the variable record (Cell) of its name, or at nothing
// while the name is not local. Records are shared between a frame and the function values
// made in it, as the language requires; but most locals are never captured (the resolver
// marks the slots a nested function captures, NameRef::boxed), and those live in the
// slot's own record, a plain value in the frame with no heap cell and no count. `decls` is
// the undo list of declarations (slot, what it held before), newest last.
//
// Early exits (break, continue, return) are not C++ exceptions: evaluation sets `stop`
// and every construct returns at once until a loop or the function boundary handles it.
// Raised values (throw, errors) are runtime::Failure exceptions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Cycles.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "script/Syntax.h"

namespace script {

// A variable record: one value, shared by every scope that sees the variable.
struct Cell {
    int refs = 1;
    runtime::Value v;
};
Cell* newCell(runtime::Value v);
void freeCell(Cell* c);
inline Cell* retainCell(Cell* c) {
    if (c) ++c->refs;
    return c;
}
inline void releaseCell(Cell* c) {
    if (c && --c->refs == 0) freeCell(c);
}

// One slot of a frame. `cell` is null (the name is not local), `&own` (a plain local,
// never captured), or a shared record.
struct Slot {
    Cell* cell = nullptr;
    Cell own;
    [[gnu::always_inline]] bool plain() const { return cell == &own; }
};

class InterpCore;

// A captured record and the slot of the function's frame it starts in.
struct Capture {
    int slot;
    Cell* cell;  // owned
};

// A function value made by a function literal.
class ScriptFunction final : public runtime::Function {
public:
    ScriptFunction(runtime::Ref<InterpCore> core, ProgramPtr program, const FunctionExpr& fn);
    ~ScriptFunction() override;
    runtime::Value call(runtime::Args args) override;

    runtime::Ref<InterpCore> core;
    ProgramPtr program;  // owns `fn`
    const FunctionExpr& fn;
    std::vector<Capture> captured;  // the records the scope held when the function was made
    // The core's list of live function values, for the cycle collector.
    ScriptFunction* prevLive = nullptr;
    ScriptFunction* nextLive = nullptr;
};

class InterpCore final : public runtime::Object {
public:
    InterpCore();
    ~InterpCore() override;
    const runtime::Class* getClass() const noexcept override { return nullptr; }

    runtime::Value execute(const ProgramPtr& program);
    runtime::Value invoke(ScriptFunction& fn, runtime::Args args);
    // Runs fn with one value per argument; `take` moves the values out of `values`.
    runtime::Value enter(ScriptFunction& fn, runtime::Value* values, bool take);
    runtime::Value enterFitted(ScriptFunction& fn, runtime::Args args);
    // The script function of this interpreter behind a value, or null.
    ScriptFunction* ownFunction(const runtime::Value& v);
    runtime::Value eval(const Expr& e) { return e.eval(*this, e); }

    void setGlobal(int symbol, runtime::Value v);
    const runtime::Value* findGlobal(int symbol) const {
        if (static_cast<std::size_t>(symbol) >= globals.size()) return nullptr;
        const Global& g = globals[static_cast<std::size_t>(symbol)];
        return g.defined ? &g.v : nullptr;
    }
    void removeGlobal(int symbol);
    // Locals first, then globals; EUnknownVariable when neither has the name.
    runtime::Value lookup(const NameRef& r) {
        if (r.slot >= 0) {
            if (Cell* c = frame[r.slot].cell) return c->v;
        }
        if (const runtime::Value* g = findGlobal(r.symbol)) return *g;
        unknown(r);
    }
    [[noreturn]] static void unknown(const NameRef& r);
    // The value of a local, or null when the name is not local. A plain local is read
    // without waiting for its record pointer.
    [[gnu::always_inline]] runtime::Value* local(int slot) const {
        Slot& s = frame[slot];
        if (s.plain()) [[likely]]
            return &s.own.v;
        return s.cell ? &s.cell->v : nullptr;
    }
    // The record of a slot, or null when the name is not local.
    Cell* record(int slot) const { return slot >= 0 ? frame[slot].cell : nullptr; }
    // Makes the name of `slot` local with value v: in a new shared record when a closure
    // captures it (`boxed`), else in the slot itself.
    [[gnu::always_inline]] void bind(int slot, bool boxed, runtime::Value v) {
        Slot& s = frame[slot];
        if (!s.plain()) releaseCell(s.cell);
        if (boxed) {
            s.cell = newCell(std::move(v));
            s.own.v = runtime::Value();
        } else {
            s.own.v = std::move(v);
            s.cell = &s.own;
        }
    }
    // Puts a shared record in a slot (taking over the caller's hold).
    void bindRecord(int slot, Cell* c) {
        Slot& s = frame[slot];
        if (!s.plain()) releaseCell(s.cell);
        s.own.v = runtime::Value();
        s.cell = c;
    }
    // Declares a name in the running frame: what the slot held goes on the undo list.
    void declare(int slot) {
        Slot& s = frame[slot];
        if (s.plain())
            decls.push_back({slot, &s.own, s.own.v});
        else
            decls.push_back({slot, retainCell(s.cell), runtime::Value()});
    }
    // Undoes declarations down to `mark`, newest first.
    [[gnu::always_inline]] void restore(std::size_t mark) {
        if (decls.size() > mark) [[unlikely]]
            restoreTo(mark);
    }
    void restoreTo(std::size_t mark);
    // The value of a body that ended: v, or what a return gave; a stray break or
    // continue fails.
    [[gnu::always_inline]] runtime::Value exprReturn(runtime::Value v) {
        if (stop == Stop::None) [[likely]]
            return v;
        return exitValue(std::move(v));
    }
    runtime::Value exitValue(runtime::Value v);
    bool stopped() const { return stop != Stop::None; }

    struct Global {
        runtime::Value v;
        bool defined = false;
    };
    struct Decl {
        int slot;
        Cell* old;             // owned, or the slot's own record
        runtime::Value plain;  // the slot's own value when `old` is its own record
    };
    enum class Stop : std::uint8_t { None, Break, Continue, Return };

    std::vector<Global> globals;  // indexed by symbol
    std::vector<Decl> decls;
    Slot* frame = nullptr;
    int depth = 0;
    int running = 0;  // executions and calls in progress
    Stop stop = Stop::None;
    runtime::Value retVal;
    const ProgramPtr* program = nullptr;  // the program of the code running now
    std::uintptr_t stackBase = 0;
    ScriptFunction* live = nullptr;  // head of the live function values
    bool orphaned = false;           // its Interp handle is gone
    // Its place in the collector's list of tracked objects, which is newest first: what
    // stands before it was made while the core lived (see collectCycles(core)).
    runtime::TrackedLink tracked{this};

    // The step budget: each loop iteration and each function entry is a step. An outermost
    // execution or call starts with `stepBudget` steps (0: no bound); past them every step
    // raises. Every kPulseSteps steps the process's pulse runs (runtime/Pulse.h).
    static constexpr std::uint64_t kPulseSteps = std::uint64_t{1} << 16;
    std::uint64_t stepBudget = 0;
    std::uint64_t stepsLeft = ~std::uint64_t{0};
    [[gnu::always_inline]] void step() {
        if ((--stepsLeft & (kPulseSteps - 1)) == 0) [[unlikely]]
            stepCheck();
    }
    void stepCheck();
    // The line of the statement running now (innermost; what a failure leaving a script
    // names), and the name of what is running, for the text of limit failures.
    int line = 0;
    std::string source;
    // Runs an outermost execution or call: the budget starts afresh, and a limit failure
    // leaving it gets the source and line in its text.
    template <class Body>
    runtime::Value outermost(Body&& body);
};

// Chooses the evaluator of every node of a tree (Interp.cpp).
void linkEvaluators(Expr& root);

// Breaks the reference cycles that nothing outside holds among what the core reaches and
// what was made while it lived (its scripts' data, reachable from its variables or not any
// more); see Interp::~Interp. `core` is held by the caller, which gives up its own handle
// first.
void collectCycles(const runtime::Ref<InterpCore>& core);
// Every core alive, for collectOrphanedCycles.
std::vector<InterpCore*>& liveCores();

}  // namespace script
