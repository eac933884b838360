// The script language's tree-walking interpreter.
//
//   script::Interp interp;
//   interp.setVariable("Math", mathObject);          // globals, before executing
//   runtime::Value v = interp.execute(parser.parseString(text));
//
// `execute` starts with no locals and returns the value of the tree (the last statement
// of a block, or what a top-level `return` gives). Failures are raised as
// runtime::Failure carrying the raised value: a script.Error (EUnknownVariable(x), ...),
// a string ("Invalid break", "Invalid number of parameters. Got ..."), a platform
// failure ("Null Object Reference", "Invalid field:x") or whatever a script threw.
//
// Global variables persist across executions; they hold "null", "true", "false" and
// "trace" from the start, and the named functions of top-level code. Script function
// values are runtime::Function objects: host code calls them like any other, and they
// keep what they need (their tree, the globals) alive after the Interp is gone.
//
// Not re-entrant: don't call execute while a script of the same interpreter runs.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/Value.h"
#include "script/Syntax.h"
#include "script/fwd.h"

namespace script {

class Interp {
public:
    Interp();
    // Frees the reference cycles that script values formed among themselves (a function
    // that names itself, an object holding a closure that captures it, an array its script
    // pushed into itself and let go of) unless something outside still holds them: every
    // such cycle reached from the interpreter or made while it lived.
    ~Interp();
    Interp(const Interp&) = delete;
    Interp& operator=(const Interp&) = delete;

    runtime::Value execute(const ProgramPtr& program);

    void setVariable(std::string_view name, runtime::Value value);
    // Null when the name is unset.
    runtime::Value getVariable(std::string_view name) const;
    bool hasVariable(std::string_view name) const;
    void removeVariable(std::string_view name);

    // Script function calls in progress; 0 at the top level.
    int depth() const;

    // Bounds each outermost execution, and each call from outside into a function of this
    // interpreter, to `steps` steps (loop iterations and function entries; 0 for no bound).
    // Past them the script fails with "Step budget exceeded (<n> steps)", and the text of
    // that failure, as of every runtime::LimitFailure leaving the interpreter, ends with
    // " in <source> on line: <line>" (the statement that ran last; the source as set here).
    void setStepBudget(std::uint64_t steps);
    void setSource(std::string_view source);

private:
    runtime::Ref<InterpCore> core_;
};

// Collects the cycles of interpreters already dropped whose values were still held from
// outside when they went (an Interp's own destructor can't free those). Call it after
// dropping such values, at teardown; drop script data before its Interp to need it less.
void collectOrphanedCycles();

// Frees every reference cycle that nothing outside holds, whoever made it: script data
// (an array holding itself, a record holding a closure that captured it), interpreters
// already dropped, class instances whose classes declare their held values (a bound
// method stored on its own component, a listener capturing the component whose signal it
// serves; runtime/Cycles.h). Costs a walk of every tracked object: the game runs it when a
// scene is cleaned up and at exit, where nothing on the C++ stack holds an object only
// through a raw pointer.
void collectCycles();

// What the collections of everything (collectCycles()) did so far in this process: how many
// ran, the nodes their walks met, the nodes they freed and the seconds they took. For the
// benches, and for tests of how much a collection has to walk.
struct CollectionTally {
    std::uint64_t collections = 0;
    std::uint64_t nodes = 0;
    std::uint64_t freed = 0;
    double seconds = 0;
};
const CollectionTally& collectionTally();

// The step budget of content scripts (definitions, map properties, AI files) per
// evaluation: a process-wide setting.
inline std::uint64_t contentStepBudget = 10'000'000;

// Text of the interpreter's own failures.
inline constexpr const char* kInvalidBreak = "Invalid break";
inline constexpr const char* kInvalidContinue = "Invalid continue";
inline constexpr const char* kNullFunctionPointer = "Null Function Pointer";

}  // namespace script
