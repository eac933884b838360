// Turns the body on the spot to the absolute angle `targetRotation` (steering convention;
// SteeringComponent::align stores π/2 − the rotation it is given), with `targetRadius` as
// the angular tolerance. A turn only, never a force.
#pragma once

#include "engine/steering/SteeringBehavior.h"

namespace tarnwick::engine::steering {

class AlignBehavior : public SteeringBehavior {
    QUENDREL_CLASS(AlignBehavior)
public:
    double targetRotation = 0;  // may lie outside (−π, π]
    double targetRadius = 0.1;  // radians

    MaybeOutput calculate(const SteeringInput& input) override;
};

}  // namespace tarnwick::engine::steering
