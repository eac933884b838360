#pragma once

namespace tarnwick::engine::navigation {

// Registers the navigation classes: hotspots, goers, the hotspot system and the path follower
// with their plan nodes. Safe to call again.
void registerNavigationClasses();

}  // namespace tarnwick::engine::navigation
