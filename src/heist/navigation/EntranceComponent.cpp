#include "heist/navigation/EntranceComponent.h"

namespace vesker::navigation {

using tarnwick::engine::ai::AINode;
using tarnwick::engine::ai::AIWaypointComponent;

QUENDREL_DEFINE_CLASS(EntranceAINode, "vesker.navigation.EntranceAINode", &AINode::staticClass(),
                      [](runtime::ClassBuilder<EntranceAINode>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<EntranceAINode>(); });
                      })

QUENDREL_DEFINE_CLASS(EntranceComponent, "vesker.navigation.EntranceComponent", &AIWaypointComponent::staticClass(),
                      [](runtime::ClassBuilder<EntranceComponent>& b) {
                          b.constructor(tarnwick::engine::componentConstructor<EntranceComponent>());
                      })

void EntranceComponent::constructed() {
    AIWaypointComponent::constructed();
    aiNode = runtime::make<EntranceAINode>();
}

const ecs::core::NodeClass& EntranceNode::nodeClass() {
    static const auto cls = ecs::core::NodeClass::make<EntranceNode>(
        "vesker.navigation.EntranceNode", {ecs::core::NodeClass::field<&EntranceNode::waypoint>("waypoint"),
                                           ecs::core::NodeClass::field<&EntranceNode::transform>("transform")});
    return cls;
}

}  // namespace vesker::navigation
