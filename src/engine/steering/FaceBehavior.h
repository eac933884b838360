// Turns the body on the spot to face `target`: the shared `align` toward the heading of the
// target, with `targetRadius` as the angular tolerance. A turn only, never a force.
#pragma once

#include "engine/steering/SteeringBehavior.h"

namespace tarnwick::engine::steering {

class FaceBehavior : public SteeringBehavior {
    QUENDREL_CLASS(FaceBehavior)
public:
    geom::Vec2 target;          // owned; copied into by SteeringComponent::face
    double targetRadius = 0.1;  // radians

    // Nothing when the body stands exactly on the target (no direction to face).
    MaybeOutput calculate(const SteeringInput& input) override;
    void constructed() override { target = geom::Vec2(); }
};

}  // namespace tarnwick::engine::steering
