// Forward declarations of the classes of engine/ai, for headers that only name them.
#pragma once

namespace tarnwick::engine::ai {
class AIComponent;
class AINode;
class AISystem;
class Plan;
struct AIComponentNode;
struct GraphNode;
struct WaypointNodeBase;
}  // namespace tarnwick::engine::ai
