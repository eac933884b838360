// Movement without physics: a velocity changed by a constant acceleration or decayed by
// damping, a constant turn, and whether the entity moves along its facing or along the
// velocity itself. SimpleMoverSystem applies it to the transform every frame.
//
// A definition sets the starting velocity through the keys "x" and "y" only; "speed" and
// "acceleration" given there are replaced at construction.
#pragma once

#include <optional>
#include <string>

#include "ecs/Component.h"
#include "geom/Vec2.h"

namespace tarnwick::engine::movement {

class SimpleMoverComponent : public Component {
    QUENDREL_CLASS(SimpleMoverComponent)
public:
    using Vec2 = geom::Vec2;

    Vec2 speed;            // position units per second
    double maxSpeed = 9999.0;  // the velocity's length is cut back to this after a move
    double angularVelocity = 0;  // radians per second, added to the local rotation
    bool ignoreRotation = false;  // true: move along `speed`; false: along the facing
    double damping = 0;           // fraction of the velocity taken per update without acceleration
    Vec2 acceleration;            // per second, added to the velocity
    std::optional<Vec2> direction;  // carried for data; never read here

    // "sX: 1, sY: 2\naX: 0, aY: 0, damp: 0", each number cut toward zero.
    std::string toString() const override;

    // The definition's "x" and "y", used once by construction.
    runtime::Value _definitionX, _definitionY;

protected:
    void constructed() override;
};

}  // namespace tarnwick::engine::movement
