// A door's waypoint: the graph node of a door is an EntranceAINode, which the graph builder
// joins to the cells on either side of the door and the path follower walks through.
#pragma once

#include <string>

#include "engine/ai/AIWaypointNode.h"

namespace vesker::navigation {

class EntranceAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(EntranceAINode)
public:
    EntranceAINode() = default;
};

// A door: a waypoint whose graph node is an EntranceAINode, with its state and its lock. The
// physical gate (its joints and colliders), its text form and its angle come with door
// spawning.
class EntranceComponent : public tarnwick::engine::ai::AIWaypointComponent {
    QUENDREL_CLASS(EntranceComponent)
public:
    EntranceComponent() = default;

    // State. While locked the door is not open; jammed and destroyed doors can be neither
    // locked, unlocked nor picked.
    bool locked = false;
    bool jammed = false;
    bool destroyed = false;  // the gate is gone
    bool open = false;
    bool forceOpen = false;   // the door is not closed when the gate swings shut
    bool forceClose = false;  // the door is not opened when the gate swings open
    // The lock.
    bool canBeLockpicked = true;
    std::string keyName;  // the name of the key item; empty (reads null): no key
    std::string group;    // doors of one non-empty group lock and unlock together
    double lockPickTime = 1.0;  // seconds of "fiddleWithLock"
    double unlockTime = 1.0;
    double lockTime = 1.0;
    double jamTime = 1.0;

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

// Marks an entity that walks through doors; the least of it: registered, no fields yet.
class EntranceGoerComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(EntranceGoerComponent)
};

}  // namespace vesker::navigation
