// Turns camera-shake requests into shakes of the camera's entity (priority 8). A request
// acts once, when its entity joins the system: the camera (the request's own, or the camera
// system's current one) gets a new ShakeComponent, or its shake restarts with the request's
// duration, magnitude and clock while keeping the position captured when it began, so
// overlapping shakes all return the camera to where it stood before the first. A request
// with no camera to shake is dropped.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/movement/ShakeComponent.h"

namespace tarnwick::engine::movement {

struct CameraShakerNode : ecs::core::Node {
    CameraShakerComponent* shaker = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class CameraShakeSystem : public ecs::tools::ListIteratingSystemOf<CameraShakerNode> {
    QUENDREL_CLASS(CameraShakeSystem)
public:
    int getSystemPriority() override { return 8; }
    void nodeAdded(CameraShakerNode* node) override;
    virtual void initiateShake(CameraShakerNode* node);
};

}  // namespace tarnwick::engine::movement
