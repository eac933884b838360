/*
 * Sets up the class objects of the navigation folder in one call. Each staticClass() result is
 * dropped, so the calls matter only for what they do, not for what they return.
 */
#include "engine/navigation/NavigationClasses.h"

#include "engine/ai/AIClasses.h"
#include "engine/navigation/HotspotGoerComponent.h"
#include "engine/navigation/NavigationNodes.h"
#include "engine/navigation/PathFollowerComponent.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "engine/navigation/HotspotSystem.h"

namespace tarnwick::engine::navigation {

void registerNavigationClasses() {
    // The AI classes come first because the plan nodes below name ai::AINode::staticClass() as
    // their parent class.
    ai::registerAIClasses();
    (void)HotspotAINode::staticClass();
    (void)HotspotComponent::staticClass();
    (void)HotspotGoerComponent::staticClass();
    (void)PathFollowerComponent::staticClass();
    (void)GotoCoordinatesAINode::staticClass();
    (void)FollowTargetAINode::staticClass();
    (void)TurnInPlaceAINode::staticClass();
    (void)WanderAINode::staticClass();
    (void)RememberWaypointAINode::staticClass();
    (void)ClearRememberedWaypointAINode::staticClass();
    (void)PathFollowerSystem::staticClass();
    (void)SetHotspotStateAINode::staticClass();
    (void)AlmostAtHotspotAINode::staticClass();
    (void)HotspotSystem::staticClass();
}

}  // namespace tarnwick::engine::navigation
