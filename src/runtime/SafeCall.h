// The one boundary through which engine code calls into script code: signal listeners,
// tween targets, and every AI, cinematics and UI callback.
//
//   runtime::callSafely(onOpened, args, "Door listener");
//   bool ok = runtime::runSafely([&] { runtime::setProperty(target, name, v); },
//                                [&] { return "Tweener could not write " + name; });
//
// A failure raised inside (a script error, a thrown value, "Stack overflow") is written to
// the trace log as "WARNING: <what>: <failure>", at the engine call site that crossed the
// boundary, and the call gives null (false): it never unwinds through a system's update.
// Only script failures (runtime::Failure) are caught; C++ exceptions are programmer errors
// and pass.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace runtime {

// Writes the trace line of a failure caught at the boundary.
void traceFailure(const Failure& failure, std::string_view what,
                  const SourceLocation& where = SourceLocation::current());

// Calls a function value (null calls nothing and gives null).
Value callSafely(const Value& fn, Args args, std::string_view what = "Script callback failed",
                 const SourceLocation& where = SourceLocation::current());

// Runs engine code that may run script code (a property write through a script setter).
// `describe` is the text of the trace line, or a callable making it, called only on failure.
template <class Body, class Describe>
bool runSafely(Body&& body, Describe&& describe,
               const SourceLocation& where = SourceLocation::current()) {
    try {
        body();
        return true;
    } catch (const Failure& f) {
        if constexpr (std::invocable<Describe&>)
            traceFailure(f, std::string(describe()), where);
        else
            traceFailure(f, std::string_view(describe), where);
        return false;
    }
}

}  // namespace runtime
