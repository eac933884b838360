// Moves the camera rig (CameraControlComponent + transform) by keys, window-edge zones and the
// mouse wheel; a wheel zoom-in also pulls the rig a fifth of the way toward the point under the
// pointer. Steps are per update, not per second. Priority 5. Without a current camera, or with
// a key list missing from the data, the rig is left alone; a reference display width of 0
// means the zoom limits are not applied.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/control/CameraControlComponent.h"
#include "engine/core/fwd.h"
#include "engine/rendering/cameras/fwd.h"
#include "geom/Vec2.h"
#include "platform/Stage.h"

namespace tarnwick::engine::control {

struct CameraControlNode : ecs::core::Node {
    CameraControlComponent* control = nullptr;
    core::TransformComponent* transform = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class CameraControlSystem : public ecs::tools::ListIteratingSystemOf<CameraControlNode> {
    QUENDREL_CLASS(CameraControlSystem)
public:
    void removeFromEngine(ecs::core::Engine& engine) override;
    void init() override;
    int getSystemPriority() override { return 5; }
    void updateNode(CameraControlNode* node, double time) override;

    virtual void toggleEdgeScroll() { edgeScroll = !edgeScroll; }
    virtual void toggleZoomLimits() { limitZooming = !limitZooming; }
    virtual void onMouseWheel(const platform::StageEvent& event);
    // True when any code of the list is held; false for an empty or missing list.
    virtual bool isDown(const runtime::Value& keyCodes);

    bool edgeScroll = true;
    bool limitZooming = true;
    int wheelAmount = 0;
    geom::Vec2 mouseCoords;
    rendering::CameraSystem* cameraSystem = nullptr;

private:
    platform::Stage* stage_ = nullptr;
    platform::ListenerId wheelListener_ = 0;
};

}  // namespace tarnwick::engine::control
