// The output filter of a directly controlled character (package vesker.control), in place of
// the walker's filter: it stops a spin when no turn is asked for, brakes hard when no push is
// asked for, and takes the sideways drift away while the body is pushed the way it moves.
//
// On the summed output, changed in place and returned:
// 1. |angularVelocity| > 0 and no torque: the `align` torque (tolerance 0) toward the current
//    rotation, which opposes the spin.
// 2. No force (exactly the zero vector): velocity × (−20 × mass) is added.
// 3. Otherwise, when the force has a positive dot product with the velocity and the lateral
//    velocity's squared length is above 0.0001: lateralVelocity × (−1 × mass) is added.
#pragma once

#include "engine/steering/SteeringBehavior.h"

namespace vesker::control {

class DirectInputSlideKillingFilter : public tarnwick::engine::steering::SteeringFilter {
    QUENDREL_CLASS(DirectInputSlideKillingFilter)
public:
    tarnwick::engine::steering::SteeringOutput& filter(
        const tarnwick::engine::steering::SteeringInput& input,
        tarnwick::engine::steering::SteeringOutput& output) override;
};

}  // namespace vesker::control
