/*
 * Calls a script function value and turns a Failure it raises into a trace warning and a null
 * result.
 */
#include "runtime/SafeCall.h"

#include "runtime/Trace.h"

namespace runtime {

void traceFailure(const Failure& failure, std::string_view what, const SourceLocation& where) {
    trace::write("WARNING: " + std::string(what) + ": " + toString(failure.value), where);
}

Value callSafely(const Value& fn, Args args, std::string_view what, const SourceLocation& where) {
    // callFunction raises on null, so an unset callback would otherwise log a warning.
    if (fn.isNull()) return Value();
    try {
        return callFunction(Value(), fn, args);
    } catch (const Failure& f) {
        traceFailure(f, what, where);
        return Value();
    }
}

}  // namespace runtime
