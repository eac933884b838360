// A heartbeat for long work on the main thread. Content scripts call pulse() every few
// thousand steps and the map loader once per row; the platform points the hook at its check
// for a quit request (the window closed, SIGTERM), which would otherwise wait unread for the
// next frame's events while a long load runs. Without a hook, pulse() does nothing.
#pragma once

namespace runtime {

using PulseHook = void (*)();
// Replaces the hook (null for none) and returns the old one.
PulseHook setPulseHook(PulseHook hook);
void pulse();

}  // namespace runtime
