// Registration of the core components and systems of engine/core.
#pragma once

namespace tarnwick::engine::core {

// Registers TransformComponent, GarbageComponent, the tweener, TransformSystem and
// GarbageCollectorSystem (and the framework's classes beneath them). Safe to call again.
void registerCoreClasses();

}  // namespace tarnwick::engine::core
