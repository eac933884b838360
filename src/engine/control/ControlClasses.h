// Registers the pointer, tracker and selection classes by name. Call once at start.
#pragma once

namespace tarnwick::engine::control {
void registerControlClasses();
}
