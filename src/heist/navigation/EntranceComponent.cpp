#include "heist/navigation/EntranceComponent.h"
#include "heist/navigation/Package.h"

namespace vesker::navigation {

using tarnwick::engine::ai::AINode;
using tarnwick::engine::ai::AIWaypointComponent;

QUENDREL_DEFINE_CLASS(EntranceAINode, &AINode::staticClass(),
                      [](runtime::ClassBuilder<EntranceAINode>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<EntranceAINode>(); });
                      })

QUENDREL_DEFINE_CLASS(EntranceComponent, &AIWaypointComponent::staticClass(),
                      [](runtime::ClassBuilder<EntranceComponent>& b) {
                          QUENDREL_FIELDS(b, locked, jammed, destroyed, open, forceOpen, forceClose, canBeLockpicked);
                          QUENDREL_FIELDS_AS(b, runtime::TextOrNull, keyName);
                          QUENDREL_FIELDS(b, group, lockPickTime, unlockTime, lockTime, jamTime);
                          b.constructor(tarnwick::engine::componentConstructor<EntranceComponent>());
                      })

void EntranceComponent::constructed() {
    AIWaypointComponent::constructed();
    aiNode = runtime::make<EntranceAINode>();
}

QUENDREL_DEFINE_CLASS(EntranceGoerComponent, &tarnwick::engine::Component::staticClass(),
                      [](runtime::ClassBuilder<EntranceGoerComponent>& b) {
                          b.constructor(tarnwick::engine::componentConstructor<EntranceGoerComponent>());
                      })

QUENDREL_DEFINE_NODE(EntranceNode, waypoint, transform)

}  // namespace vesker::navigation
