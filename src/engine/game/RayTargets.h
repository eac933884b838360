// What the fog-of-war area renderer casts its rays towards (package tarnwick.engine.game).
//
// `RaySourceComponent` marks an observer whose visible area the renderer draws;
// `RayTargetComponent` gives the points (wall and obstacle corners) that rays are cast to, as
// offsets from its entity's position taken once when the entity arrives (not rotated, not
// followed). A `RayTargetPoint` is one point of an observer's lists: a target point, or a
// point of the fixed default fan that fills the open stretches between corners.
//
// All points are in world units; the angle of a vector is atan2(y, x), 0 for the zero vector.
#pragma once

#include <vector>

#include "ecs/Component.h"
#include "ecs/core/Node.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/fwd.h"
#include "geom/Vec2.h"

namespace tarnwick::engine::game {

class RaySourceComponent : public Component {
    QUENDREL_CLASS(RaySourceComponent)
public:
    RaySourceComponent() = default;
};

class RayTargetComponent : public Component {
    QUENDREL_CLASS(RayTargetComponent)
public:
    RayTargetComponent() = default;

    bool leaveOnlyIfDuplicate = false;  // points enter the casts only where they meet a known point
    std::vector<geom::Vec2> targetVecs;  // a definition's "targets", appended in order
};

class RayTargetPoint {
public:
    explicit RayTargetPoint(const geom::Vec2& point, bool defaultPoint = false);

    bool draw = true;      // for the ray debug drawing; never changed
    bool discard = false;  // thinned out by the last refresh: no ray is cast
    bool defaultPoint = false;
    geom::Vec2 point;           // relative to the observer's eye
    double originalAngle = 0;  // the direction at construction; the default fan turns from it
};

struct FOWRayTargetNode : ecs::core::Node {
    RayTargetComponent* rayTarget = nullptr;
    core::TransformComponent* transform = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct FOWNode : ecs::core::Node {
    FieldOfViewComponent* fov = nullptr;
    core::TransformComponent* transform = nullptr;
    RaySourceComponent* raySource = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

// The angle of a vector, 0 for the zero vector.
double angleOf(const geom::Vec2& v);
// An angle brought into (−π, π].
double wrappedAngle(double a);

}  // namespace tarnwick::engine::game
