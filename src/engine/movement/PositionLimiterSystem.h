// Keeps entities inside their PositionLimiterComponent's box (priority 7, before the shakes
// and physics). The clamp applies the upper bound first, so a minimum above its maximum wins;
// the position is written back every update, also when it was inside, so limited entities
// count as moved every frame.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/movement/PositionLimiterComponent.h"

namespace tarnwick::engine::movement {

struct PositionLimiterNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    PositionLimiterComponent* lim = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class PositionLimiterSystem : public ecs::tools::ListIteratingSystemOf<PositionLimiterNode> {
    QUENDREL_CLASS(PositionLimiterSystem)
public:
    int getSystemPriority() override { return 7; }
    void updateNode(PositionLimiterNode* node, double time) override;
};

}  // namespace tarnwick::engine::movement
