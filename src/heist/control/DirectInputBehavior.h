// The steering behaviour of a directly controlled character (package vesker.control): the
// player's keys say whether it moves forward or backward. Only these flags for now; the
// movement from the keys comes with direct control.
#pragma once

#include "engine/steering/SteeringBehavior.h"

namespace vesker::control {

class DirectInputBehavior : public tarnwick::engine::steering::SteeringBehavior {
    QUENDREL_CLASS(DirectInputBehavior)
public:
    bool moveForward = false;
    bool moveBackward = false;
};

}  // namespace vesker::control
