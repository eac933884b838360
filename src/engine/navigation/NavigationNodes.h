// The plan steps of the path follower's own vocabulary. Each is built without entity (a
// free position at most) and answers `toStep` with the step entry that solves again into an
// equal node.
#pragma once

#include <optional>
#include <string>

#include "engine/ai/AINode.h"
#include "engine/ai/StepParams.h"

namespace tarnwick::engine::navigation {

// --- The params of the path follower's steps and conditions ------------------------------
// A step whose params are optional (std::optional) has no solution without any.

struct GotoCoordinatesStep {
    static constexpr const char* stepName = "gotoCoordinates";
    double x = 0;
    double y = 0;
    std::optional<std::string> name;  // a remembered place, used instead when the walker has it
    QUENDREL_PARAMS(x, y, name)
};
// Without params: the place of the triggering entity.
struct GotoNearestWaypointStep {
    static constexpr const char* stepName = "gotoNearestWaypoint";
    double x = 0;
    double y = 0;
    double maxDistance = 5.0;
    QUENDREL_PARAMS(x, y, maxDistance)
};
struct GotoRandomWaypointStep {
    static constexpr const char* stepName = "gotoRandomWaypoint";
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    QUENDREL_PARAMS(minX, minY, maxX, maxY)
};
struct TurnInPlaceStep {
    static constexpr const char* stepName = "turnInPlace";
    bool random = false;
    std::optional<double> angle;  // degrees
    bool keepLooking = false;     // keep facing the triggering entity
    QUENDREL_PARAMS(random, angle, keepLooking)
};
struct WanderStep {
    static constexpr const char* stepName = "wander";
    double strength = 1.0;
    double rate = 1.0;
    QUENDREL_PARAMS(strength, rate)
};
struct RememberWaypointStep {
    static constexpr const char* stepName = "rememberWaypoint";
    std::string name;
    bool useCurrentTargetEntitysPosition = false;  // else the triggering entity's
    QUENDREL_PARAMS(name, useCurrentTargetEntitysPosition)
};
struct ClearRememberedWaypointStep {
    static constexpr const char* stepName = "clearRememberedWaypoint";
    std::string name;
    QUENDREL_PARAMS(name)
};
// A remembered place by name: "gotoRememberedWaypoint" and the conditions.
struct PlaceName {
    std::string name;
    QUENDREL_PARAMS(name)
};
struct FollowTargetStep {
    static constexpr const char* stepName = "followTarget";
    double closeEnoughDistance = 0.25;
    double maxDistance = 0;
    double pathingDelay = 0;  // written by the node, not read by the step
    QUENDREL_PARAMS(closeEnoughDistance, maxDistance, pathingDelay)
};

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
