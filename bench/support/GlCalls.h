// Counts the frame's clears, draws and render-target binds, by target, for the benchmarks that draw:
// while a count is open, the GL loader's entry points of glClear, glDrawElements and glBindFramebuffer lead
// through counters that forward to the driver. Open it after the first drawn frame (the loader
// resolves an entry point on its first call) and close it before the context goes.
#pragma once

#include <map>

namespace bench {

class GlCalls {
public:
    GlCalls();
    ~GlCalls();
    GlCalls(const GlCalls&) = delete;
    GlCalls& operator=(const GlCalls&) = delete;

    int clears = 0;                 // every glClear
    int windowClears = 0;           // those with the window bound
    int binds = 0;                  // every glBindFramebuffer
    std::map<unsigned, int> clearsByTarget;  // framebuffer object (0: the window) -> clears
    std::map<unsigned, int> drawsByTarget;   // framebuffer object (0: the window) -> draws
};

}  // namespace bench
