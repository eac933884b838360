// Registration of the simple movers, shakes and position limits.
#pragma once

namespace tarnwick::engine::movement {

// Registers the mover, shake, camera-shake and limiter components and systems. Safe to call
// again.
void registerMovementClasses();

}  // namespace tarnwick::engine::movement
