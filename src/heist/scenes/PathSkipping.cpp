#include "heist/scenes/PathSkipping.h"

#include <algorithm>

#include "engine/navigation/HotspotComponent.h"
#include "engine/navigation/NavigationNodes.h"
#include "heist/mechanics/LootingSystem.h"
#include "heist/navigation/DoorSteps.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/tables/CollisionCategories.h"

namespace vesker::scenes {

using tarnwick::engine::ai::AINode;
namespace nav = tarnwick::engine::navigation;

namespace {
// The door of an entrance step is locked or jammed.
bool doorShut(AINode* next) {
    auto* door = next->entity ? next->entity->get<navigation::EntranceComponent>() : nullptr;
    return door && (door->locked || door->jammed);
}
}  // namespace

bool allowSkipping(AINode* current, AINode* next) {
    if (!current) return false;
    const runtime::Class* c = current->getClass();
    const runtime::Class* n = next ? next->getClass() : nullptr;
    const bool plain = c == &AINode::staticClass();
    const bool place = plain || c == &nav::GotoCoordinatesAINode::staticClass() || c == &nav::HotspotAINode::staticClass();
    const bool toClose = n == &navigation::CloseAINode::staticClass();
    if (plain && n == &systems::LootAINode::staticClass()) return false;
    if (plain && toClose) return true;
    if (place && n == &navigation::EntranceAINode::staticClass() && doorShut(next)) return false;
    if (place && (toClose || n == &navigation::UnlockAINode::staticClass() || n == &navigation::LockAINode::staticClass() ||
                  n == &navigation::PickLockAINode::staticClass()))
        return false;
    if (c == &navigation::EntranceAINode::staticClass())
        return n == &AINode::staticClass() || n == &nav::HotspotAINode::staticClass();
    return place && next && next->getPosition();
}

bool allowAttackSkipping(AINode* step) {
    if (!step) return false;
    const runtime::Class* c = step->getClass();
    return c == &AINode::staticClass() || c == &nav::HotspotAINode::staticClass() ||
           c == &nav::TurnInPlaceAINode::staticClass() || c == &nav::FollowTargetAINode::staticClass() ||
           c == &navigation::PickLockAINode::staticClass() || c == &navigation::UnlockAINode::staticClass() ||
           c == &navigation::EntranceAINode::staticClass();
}

runtime::Ref<nav::PathFollowerSystem> createPathFollower() {
    namespace cc = vesker::categories;
    return runtime::make<nav::PathFollowerSystem>(
        cc::CC_AI_PATH_GENERATION_RAY, cc::CC_STATIC_OBSTACLE | cc::CC_WALLS,
        std::vector<const runtime::Class*>{&AINode::staticClass(), &nav::GotoCoordinatesAINode::staticClass(),
                                           &nav::HotspotAINode::staticClass(),
                                           &navigation::EntranceAINode::staticClass()},
        &allowSkipping);
}

}  // namespace vesker::scenes
