/*
 * Keeps one process-wide hook and calls it on each pulse while set.
 */
#include "runtime/Pulse.h"

namespace runtime {
namespace {
PulseHook gHook = nullptr;
}  // namespace

PulseHook setPulseHook(PulseHook hook) {
    const PulseHook old = gHook;
    gHook = hook;
    return old;
}

void pulse() {
    if (gHook) gHook();
}

}  // namespace runtime
