// Drives the body toward `target` at the movement mode's full speed.
#pragma once

#include "engine/steering/SteeringBehavior.h"

namespace tarnwick::engine::steering {

class SeekBehavior : public SteeringBehavior {
    QUENDREL_CLASS(SeekBehavior)
public:
    geom::Vec2 target;  // owned; (0, 0) until a command copies a point into it

    // Nothing when the body stands exactly on the target.
    MaybeOutput calculate(const SteeringInput& input) override;
    void constructed() override { target = geom::Vec2(); }
};

}  // namespace tarnwick::engine::steering
