// The interpreter's state and evaluator, private to src/script.
//
// Locals: each running function has a frame, an array of slots laid out by the resolver
// (Resolve.cpp). A slot holds the variable record (Cell) of its name, or nothing while
// the name is not local. Records are shared between a frame and the function values made
// in it, as the language requires. `decls` is the undo list of declarations (slot, the
// record it held before), newest last.
//
// Early exits (break, continue, return) are not C++ exceptions: evaluation sets `stop`
// and every construct returns at once until a loop or the function boundary handles it.
// Raised values (throw, errors) are runtime::Failure exceptions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

class InterpCore;

// A function value made by a function literal.
class ScriptFunction final : public runtime::Function {
public:
    ScriptFunction(runtime::Ref<InterpCore> core, ProgramPtr program, const FunctionExpr& fn);
    ~ScriptFunction() override;
    runtime::Value call(runtime::Args args) override;

    runtime::Ref<InterpCore> core;
    ProgramPtr program;  // owns `fn`
    const FunctionExpr& fn;
    std::vector<Cell*> captured;  // one owned record (or null) per slot of fn's frame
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
    runtime::Value enter(ScriptFunction& fn, const runtime::Value* values);
    runtime::Value enterFitted(ScriptFunction& fn, runtime::Args args);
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
            if (Cell* c = frame[r.slot]) return c->v;
        }
        if (const runtime::Value* g = findGlobal(r.symbol)) return *g;
        unknown(r);
    }
    [[noreturn]] static void unknown(const NameRef& r);
    void setSlot(int slot, Cell* c) {
        releaseCell(frame[slot]);
        frame[slot] = c;
    }
    // Declares a name in the running frame: its old record goes on the undo list.
    void declare(int slot) { decls.push_back({slot, retainCell(frame[slot])}); }
    void restore(std::size_t mark);
    runtime::Value exprReturn(runtime::Value v);
    bool stopped() const { return stop != Stop::None; }

    struct Global {
        runtime::Value v;
        bool defined = false;
    };
    struct Decl {
        int slot;
        Cell* old;  // owned
    };
    enum class Stop : std::uint8_t { None, Break, Continue, Return };

    std::vector<Global> globals;  // indexed by symbol
    std::vector<Decl> decls;
    Cell** frame = nullptr;
    int depth = 0;
    int running = 0;  // executions and calls in progress
    Stop stop = Stop::None;
    runtime::Value retVal;
    const ProgramPtr* program = nullptr;  // the program of the code running now
    std::uintptr_t stackBase = 0;
    ScriptFunction* live = nullptr;  // head of the live function values
    bool orphaned = false;           // its Interp handle is gone
};

// Chooses the evaluator of every node of a tree (Interp.cpp).
void linkEvaluators(Expr& root);

// Breaks the reference cycles among script values that nothing outside holds; see
// Interp::~Interp. `core` is held by the caller, which gives up its own handle first.
void collectCycles(const runtime::Ref<InterpCore>& core);
// Every core alive, for collectOrphanedCycles.
std::vector<InterpCore*>& liveCores();

}  // namespace script
