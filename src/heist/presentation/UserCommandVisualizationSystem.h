// Keeps the markers of a crew member's waiting orders honest (priority 15: after the AI and
// the command system, after the scene renderer added before it). Every frame each link of
// the chain at `UserCommandComponent.nextActionVisualization` whose order is no longer in
// the "userCommands" queue (taken up, cancelled, or no queue at all) is cut out in place and
// its indicator entity removed from the engine; the links that stay keep their order. It
// draws nothing itself.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/fwd.h"
#include "engine/control/fwd.h"
#include "engine/core/fwd.h"
#include "heist/components/fwd.h"

namespace vesker::systems {

struct UserCommandVisualizationNode : ecs::core::Node {
    tarnwick::engine::ai::AIComponent* ai = nullptr;
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    control::UserCommandComponent* userCommand = nullptr;
    tarnwick::engine::control::SelectableComponent* selectable = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class UserCommandVisualizationSystem final
    : public ecs::tools::ListIteratingSystemOf<UserCommandVisualizationNode, UserCommandVisualizationSystem> {
    QUENDREL_CLASS(UserCommandVisualizationSystem)
public:
    int getSystemPriority() override { return 15; }
    void updateNode(UserCommandVisualizationNode* node, double time) override;
};

}  // namespace vesker::systems
