// Forward declarations of the classes of engine/navigation, for headers that only name them.
#pragma once

namespace tarnwick::engine::navigation {
class PathFollowerComponent;
class PathFollowerSystem;
struct HotspotNode;
}  // namespace tarnwick::engine::navigation
