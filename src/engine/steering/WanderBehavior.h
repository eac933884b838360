// A stroll in smooth, slowly turning curves: each call moves the target a random step around
// a circle of radius `wanderR` whose centre lies `wanderD` ahead along the velocity (on the
// body itself at rest), and seeks it. `wanderTheta` accumulates and is never wrapped or reset.
#pragma once

#include "engine/steering/SteeringBehavior.h"

namespace tarnwick::engine::steering {

class WanderBehavior : public SteeringBehavior {
    QUENDREL_CLASS(WanderBehavior)
public:
    double wanderR = 0;      // circle radius, game units
    double wanderD = 0;      // circle distance ahead, game units
    double change = 0;       // largest step of the angle per call, radians (sign ignored)
    double wanderTheta = 0;  // where on the circle, from the direction of travel

    // One draw of the game's random source per call.
    MaybeOutput calculate(const SteeringInput& input) override;
};

}  // namespace tarnwick::engine::steering
