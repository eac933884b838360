// The project's assert: a programmer error stops the program in every build, with the
// condition, the message and the place on stderr. Keep the condition cheap; it always runs.
//
//   QUENDREL_ASSERT(index >= 0, "index out of range");
#pragma once

#include <cstdio>
#include <cstdlib>

namespace runtime {

[[noreturn]] inline void assertFailed(const char* condition, const char* message, const char* file,
                                      int line) noexcept {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace runtime

#define QUENDREL_ASSERT(cond, msg) \
    ((cond) ? static_cast<void>(0) : ::runtime::assertFailed(#cond, msg, __FILE__, __LINE__))
