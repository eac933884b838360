// The steering behaviour of a directly controlled character (package vesker.control): four
// held inputs turn the body about its centre and push it along or against its facing. The
// direct control system rewrites the flags every frame; the character movement animation
// counts the character as walking while the behaviour is enabled and moves.
//
// `calculate` always answers a fresh output: the `seek` force toward a point `forwardSpeed`
// ahead of the body (`backWardSpeed` behind it), and the `align` torque (tolerance 0) toward a
// rotation `turningSpeed` radians to the left or right of the current one. Both flags of a
// pair cancel each other. The distances only place the seek target: the speed reached is the
// movement mode's. A distance of 0 puts the target on the body, where `seek` has nothing to
// say: that input adds no force.
#pragma once

#include "engine/steering/SteeringBehavior.h"

namespace vesker::control {

class DirectInputBehavior : public tarnwick::engine::steering::SteeringBehavior {
    QUENDREL_CLASS(DirectInputBehavior)
public:
    tarnwick::engine::steering::MaybeOutput calculate(
        const tarnwick::engine::steering::SteeringInput& input) override;

    bool turnLeft = false;   // toward larger rotation angles
    bool turnRight = false;  // toward smaller rotation angles
    bool moveForward = false;
    bool moveBackward = false;
    double turningSpeed = 0.55;  // radians ahead of the current rotation, each frame
    double forwardSpeed = 4.2;   // distance of the seek target ahead
    double backWardSpeed = 2.0;  // distance of the seek target behind
};

}  // namespace vesker::control
