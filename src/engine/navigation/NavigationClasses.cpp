#include "engine/navigation/NavigationClasses.h"

#include "engine/ai/AIClasses.h"
#include "engine/navigation/HotspotGoerComponent.h"

namespace tarnwick::engine::navigation {

void registerNavigationClasses() {
    ai::registerAIClasses();
    (void)HotspotAINode::staticClass();
    (void)HotspotComponent::staticClass();
    (void)HotspotGoerComponent::staticClass();
}

}  // namespace tarnwick::engine::navigation
