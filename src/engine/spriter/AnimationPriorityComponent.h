// Prioritised animation requests of a character: four named slots (movement, weapon
// handling, action, idle action), each holding one animation name and how long (seconds of
// frame time) the request holds against later ones. AnimationPrioritySystem plays one of
// them each frame and clears the slots whose time has run out. An empty slot holds nothing.
//
// The classes live with skeletal animation (they drive the SpriterComponent) but keep the
// rendering package's names.
#pragma once

#include <string>
#include <string_view>

#include "ecs/Component.h"

namespace tarnwick::engine::rendering {

class AnimationPriorityComponent : public Component {
    QUENDREL_CLASS(AnimationPriorityComponent)
public:
    // Each takes the request unless the slot's delay is still above 0 (then false, nothing
    // changes) or overwrite is given; overwrite also makes the next start restart the
    // chosen animation.
    virtual bool setMovement(std::string_view name, double delay = 0, bool overwrite = false);
    virtual bool setWeaponHandling(std::string_view name, double delay = 0, bool overwrite = false);
    virtual bool setAction(std::string_view name, double delay = 0, bool overwrite = false);
    virtual bool setIdleAction(std::string_view name, double delay = 0, bool overwrite = false);

    std::string movement;
    double movementDelay = 0;
    std::string weaponHandling;  // "aim" also turns the movement animation into its aiming form
    double weaponHandlingDelay = 0;
    std::string action;
    double actionDelay = 0;
    std::string idleAction;
    double idleActionDelay = 0;
    bool overwriteCurrent = false;  // set by a request with overwrite, until the next update

private:
    bool request(std::string& slot, double& slotDelay, std::string_view name, double delay, bool overwrite);
};

}  // namespace tarnwick::engine::rendering
