// A shake jolts an entity around the place where it stood when the shake began: a random
// offset each frame, full for the first three quarters of `duration` and fading to nothing
// over the last quarter, and the entity put back when the time is up (ShakeSystem).
//
// CameraShakerComponent asks for the same effect on a camera's entity (CameraShakeSystem),
// once, when its entity joins that system. Nodes match exact classes, so an entity with a
// camera shaker does not shake itself.
#pragma once

#include <optional>
#include <string>

#include "ecs/Component.h"
#include "engine/rendering/cameras/fwd.h"
#include "geom/Vec2.h"

namespace tarnwick::engine::movement {

class ShakeComponent : public Component {
    QUENDREL_CLASS(ShakeComponent)
public:
    double duration = 1.0;    // seconds
    double magnitude = 1.0;   // largest offset, before the division by the global scale
    bool useUnadjustedFrameTime = false;  // true: the clock runs in real time
    double elapsed = 0;
    std::optional<geom::Vec2> originalPosition;  // the local position while a shake is under way

    // "Shake: elapsed/duration with magnitude: m".
    std::string toString() const override;
};

class CameraShakerComponent : public ShakeComponent {
    QUENDREL_CLASS(CameraShakerComponent)
public:
    ~CameraShakerComponent() override;
    runtime::Ref<rendering::CameraComponent> camera;  // null: the camera system's current camera
    void reuse() override {}
    std::string toString() const override;
};

}  // namespace tarnwick::engine::movement
