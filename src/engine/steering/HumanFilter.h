// Gives a steered body a walker's motion. While the summed push has a component along the
// current velocity, it turns the body toward the push (only when no behaviour asked for a
// turn) and cancels the sideways slide (when faster than 0.01 units per second). A push from
// standstill, backward or straight across changes nothing. The corrections come on top of
// the component's force budget; the output is changed in place and returned.
#pragma once

#include "engine/steering/SteeringBehavior.h"

namespace tarnwick::engine::steering {

class HumanFilter : public SteeringFilter {
    QUENDREL_CLASS(HumanFilter)
public:
    SteeringOutput& filter(const SteeringInput& input, SteeringOutput& output) override;
};

}  // namespace tarnwick::engine::steering
