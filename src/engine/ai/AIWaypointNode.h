// The framework node of waypoints: an entity with an AIWaypointComponent and a transform.
// Every node class registered as a waypoint node type derives from WaypointNodeBase, so the
// planner reads `waypoint` and `transform` the same way for all of them.
#pragma once

#include "ecs/core/Node.h"
#include "engine/ai/AIWaypointComponent.h"
#include "engine/core/TransformComponent.h"

namespace tarnwick::engine::ai {

struct WaypointNodeBase : ecs::core::Node {
    virtual AIWaypointComponent* waypointComponent() const = 0;
    virtual core::TransformComponent* transformComponent() const = 0;
};

struct AIWaypointNode : WaypointNodeBase {
    AIWaypointComponent* waypoint = nullptr;
    core::TransformComponent* transform = nullptr;
    AIWaypointComponent* waypointComponent() const override { return waypoint; }
    core::TransformComponent* transformComponent() const override { return transform; }
    static const ecs::core::NodeClass& nodeClass();
};

}  // namespace tarnwick::engine::ai
