// A door's waypoint: the graph node of a door is an EntranceAINode, which the graph builder
// joins to the cells on either side of the door and the path follower walks through.
#pragma once

#include "engine/ai/AIWaypointNode.h"

namespace vesker::navigation {

class EntranceAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(EntranceAINode)
public:
    EntranceAINode() = default;
};

class EntranceComponent : public tarnwick::engine::ai::AIWaypointComponent {
    QUENDREL_CLASS(EntranceComponent)
public:
    EntranceComponent() = default;

protected:
    void constructed() override;
};

// The framework node of doors as waypoints; registered with the AI system as a waypoint node
// type by whoever runs doors.
struct EntranceNode : tarnwick::engine::ai::WaypointNodeBase {
    EntranceComponent* waypoint = nullptr;
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    tarnwick::engine::ai::AIWaypointComponent* waypointComponent() const override { return waypoint; }
    tarnwick::engine::core::TransformComponent* transformComponent() const override { return transform; }
    static const ecs::core::NodeClass& nodeClass();
};

}  // namespace vesker::navigation
