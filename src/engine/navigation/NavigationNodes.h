// The plan steps of the path follower's own vocabulary. Each is built without entity (a
// free position at most) and answers `toStep` with the step entry that solves again into an
// equal node.
#pragma once

#include <optional>
#include <string>

#include "engine/ai/AINode.h"

namespace tarnwick::engine::navigation {

// A free map position, walked like a waypoint.
class GotoCoordinatesAINode : public ai::AINode {
    QUENDREL_CLASS(GotoCoordinatesAINode)
public:
    GotoCoordinatesAINode(double x = 0, double y = 0);
    runtime::Value toStep() override;  // "gotoCoordinates" {x, y}
};

// Follow the AI's target entity until near it, too far from it, or it is gone.
class FollowTargetAINode : public ai::AINode {
    QUENDREL_CLASS(FollowTargetAINode)
public:
    FollowTargetAINode(double closeEnoughDistance = 0.25, double maxDistance = 0, double pathingDelay = 0);
    runtime::Value toStep() override;  // "followTarget" {closeEnoughDistance, maxDistance, pathingDelay}

    double closeEnoughDistance;
    double maxDistance;   // 0 or less: no limit
    double pathingDelay;  // carried for toStep only
};

// Turn on the spot: to an angle, toward a point, or keep facing a moving transform.
class TurnInPlaceAINode : public ai::AINode {
    QUENDREL_CLASS(TurnInPlaceAINode)
public:
    // angle in degrees.
    TurnInPlaceAINode(double angle = 0, bool random = false, std::optional<geom::Vec2> lookAtPosition = std::nullopt,
                      core::TransformComponent* keepLookingAtTransform = nullptr);
    runtime::Value toStep() override;  // "turnInPlace" {angle (degrees), random, lookAtPosition, keepLooking}

    double radAngle;
    std::optional<geom::Vec2> lookAtPosition;
    bool random;
    runtime::Ref<core::TransformComponent> keepLookingAtTransform;
};

// Wander until the plan moves on; strength and rate are carried for toStep only.
class WanderAINode : public ai::AINode {
    QUENDREL_CLASS(WanderAINode)
public:
    WanderAINode(double strength = 1.0, double rate = 1.0);
    runtime::Value toStep() override;  // "wander" {strength, rate}

    double strength;
    double rate;
    double theta = 0;
};

// Store a place under a name: the one captured at planning, else where the entity stands.
class RememberWaypointAINode : public ai::AINode {
    QUENDREL_CLASS(RememberWaypointAINode)
public:
    explicit RememberWaypointAINode(std::string name = "", std::optional<geom::Vec2> targetPosition = std::nullopt);
    runtime::Value toStep() override;  // "rememberWaypoint" {name}

    std::string name;
    std::optional<geom::Vec2> targetPosition;
};

class ClearRememberedWaypointAINode : public ai::AINode {
    QUENDREL_CLASS(ClearRememberedWaypointAINode)
public:
    explicit ClearRememberedWaypointAINode(std::string name = "");
    runtime::Value toStep() override;  // "clearRememberedWaypoint" {name}

    std::string name;
};

}  // namespace tarnwick::engine::navigation
