// Runs the shakes (priority 8). Per update of a running shake: capture the local position
// at its start, draw two random factors in [−1, 1) from the one random source, offset by
// magnitude ÷ global scale × fade on each axis (an axis of scale 0 gets no offset), advance
// the clock (frame time, or the real frame time with useUnadjustedFrameTime) and put the
// entity at the captured position plus the offset, or back at it once the time is up.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/movement/ShakeComponent.h"

namespace tarnwick::engine::movement {

struct ShakeNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    ShakeComponent* shake = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class ShakeSystem : public ecs::tools::ListIteratingSystemOf<ShakeNode> {
    QUENDREL_CLASS(ShakeSystem)
public:
    int getSystemPriority() override { return 8; }
    void updateNode(ShakeNode* node, double time) override;
};

}  // namespace tarnwick::engine::movement
