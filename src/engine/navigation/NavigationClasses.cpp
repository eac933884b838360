#include "engine/navigation/NavigationClasses.h"

#include "engine/ai/AIClasses.h"
#include "engine/navigation/HotspotSystem.h"

namespace tarnwick::engine::navigation {

void registerNavigationClasses() {
    ai::registerAIClasses();
    (void)HotspotAINode::staticClass();
    (void)HotspotComponent::staticClass();
    (void)HotspotGoerComponent::staticClass();
    (void)SetHotspotStateAINode::staticClass();
    (void)AlmostAtHotspotAINode::staticClass();
    (void)HotspotSystem::staticClass();
}

}  // namespace tarnwick::engine::navigation
