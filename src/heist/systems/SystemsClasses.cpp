/*
 * Touches the static class of the item, looting, weapon and related systems and of their AI nodes
 * in one call, so that whatever staticClass() sets up for them is done when it returns.
 */
#include "heist/systems/SystemsClasses.h"

#include "heist/systems/AchievementSystem.h"
#include "heist/systems/InventorySystem.h"
#include "heist/systems/LootingSystem.h"
#include "heist/systems/MemoInventorySystem.h"
#include "heist/systems/SpecialActionSystem.h"
#include "heist/systems/UnlockTargetSystem.h"
#include "heist/systems/WeaponSystem.h"

namespace vesker::systems {

// The list is kept by hand: a class is covered only when its own line stands here. The void casts
// discard the returned class, as only the call itself matters.
void registerHeistSystemsClasses() {
    (void)InventorySystem::staticClass();
    (void)EquipInventoryItemAINode::staticClass();
    (void)RemoveEquippedInventoryItemAINode::staticClass();
    (void)RemoveAllEquippedInventoryItemsAINode::staticClass();
    (void)DropInventoryItemAINode::staticClass();
    (void)DeployIventoryItemAINode::staticClass();
    (void)PackItemAINode::staticClass();
    (void)DisguiseAINode::staticClass();
    (void)SpecialActionSystem::staticClass();
    (void)SpecialActionAINode::staticClass();
    (void)LootingSystem::staticClass();
    (void)LootAINode::staticClass();
    (void)PickupAINode::staticClass();
    (void)MoveStuffAINode::staticClass();
    (void)UnlockTargetSystem::staticClass();
    (void)MemoInventorySystem::staticClass();
    (void)AchievementSystem::staticClass();
    (void)WeaponSystem::staticClass();
}

}  // namespace vesker::systems
