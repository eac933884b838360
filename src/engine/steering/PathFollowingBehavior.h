// Moves the body along one straight segment `from` → `to` of a walked path: it predicts the
// body one frame ahead, seeks the end at full speed, arrives once the prediction is within
// `slowDownRadius` of `to` and gives nothing within `targetRadius` (both tests strict). A body
// that overshot `to` by half of maxSpeed along the segment is steered on to a look-ahead
// point beyond it rather than back. Moving on to the next segment is the path follower's call.
#pragma once

#include "engine/steering/SteeringBehavior.h"

namespace tarnwick::engine::steering {

class PathFollowingBehavior : public SteeringBehavior {
    QUENDREL_CLASS(PathFollowingBehavior)
public:
    geom::Vec2 from;  // owned, copied into by SteeringComponent::followPath
    geom::Vec2 to;
    double targetRadius = 0.0;
    double slowDownRadius = 0.0;

    // Nothing for an empty segment (from equal to to).
    MaybeOutput calculate(const SteeringInput& input) override;
    void constructed() override { from = to = geom::Vec2(); }
};

}  // namespace tarnwick::engine::steering
