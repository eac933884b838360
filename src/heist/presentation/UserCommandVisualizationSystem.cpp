/*
 * Walks the node's chain of order marks once per update and unlinks those whose AI node is gone
 * from the plan's steps. The chain is singly linked from the component's head, so the walk carries
 * the last mark it kept and patches that one's `next`, or the head while none is kept.
 */
#include "heist/presentation/UserCommandVisualizationSystem.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AINode.h"
#include "engine/control/SelectableComponent.h"
#include "engine/core/TransformComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/control/UserCommandNodes.h"
#include "heist/presentation/Package.h"

namespace vesker::systems {

using control::ActionVisualization;

QUENDREL_DEFINE_NODE(UserCommandVisualizationNode, ai, transform, userCommand, selectable)

QUENDREL_DEFINE_CLASS(UserCommandVisualizationSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<UserCommandVisualizationSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<UserCommandVisualizationSystem>(); });
                      })

void UserCommandVisualizationSystem::updateNode(UserCommandVisualizationNode* node, double) {
    const tarnwick::engine::ai::Plan* queue = node->ai->getStatePlan("userCommands");
    // Compares AI nodes by identity. With no plan the test is false for every link, which empties
    // the chain.
    auto waiting = [queue](const ActionVisualization& link) {
        return queue && std::find(queue->steps.begin(), queue->steps.end(), link.aiNode) != queue->steps.end();
    };
    control::UserCommandComponent& commands = *node->userCommand;
    ActionVisualization* kept = nullptr;
    for (runtime::Value link = commands.nextActionVisualization; auto* mark = link.as<ActionVisualization>();) {
        // Copied before the chain is patched, so the walk can go on from a mark that was just cut
        // out.
        runtime::Value next = mark->next;
        if (waiting(*mark)) {
            kept = mark;
        } else {
            // With marks A, B, C and B's order gone, `kept` is A and A's `next` becomes C. With
            // A's order gone instead, nothing is kept yet and the head becomes B. An indicator no
            // longer alive is not removed twice.
            if (mark->indicator && mark->indicator->alive) engine->removeEntity(mark->indicator.get());
            (kept ? kept->next : commands.nextActionVisualization) = next;
        }
        link = std::move(next);
    }
}

}  // namespace vesker::systems
