// Drives the body toward `target` and brings it to rest there: nothing within 0.025 of the
// target, or within 0.1 once the squared speed is below 0.05.
#pragma once

#include "engine/steering/SteeringBehavior.h"

namespace tarnwick::engine::steering {

class ArriveBehavior : public SteeringBehavior {
    QUENDREL_CLASS(ArriveBehavior)
public:
    geom::Vec2 target;  // owned; (0, 0) until a command copies a point into it

    MaybeOutput calculate(const SteeringInput& input) override;
    void constructed() override { target = geom::Vec2(); }
};

}  // namespace tarnwick::engine::steering
