/*
 * Calls staticClass() on the system and plan-step classes of the heist mechanics, and on the
 * achievement and store systems, and drops the results. The calls are made for their effect, the
 * registration the header speaks of, and not for the class objects they return.
 */
#include "heist/progression/SystemsClasses.h"

#include "heist/mechanics/AlarmSystem.h"
#include "heist/mechanics/CircuitSystem.h"
#include "heist/mechanics/InventorySystem.h"
#include "heist/mechanics/LootingSystem.h"
#include "heist/mechanics/MemoInventorySystem.h"
#include "heist/mechanics/SpecialActionSystem.h"
#include "heist/mechanics/UnlockTargetSystem.h"
#include "heist/mechanics/UseWeaponOnTargetAINode.h"
#include "heist/mechanics/VehicleSystem.h"
#include "heist/mechanics/WeaponSystem.h"
#include "heist/progression/AchievementSystem.h"
#include "heist/progression/StoreSystem.h"

namespace vesker::systems {

// The casts to void mark the results as dropped on purpose. The list is kept by hand: a new system
// or AI node class that should be registered here needs its own line, and its header among the
// includes above. Several node classes share the header of their system, so one include can serve
// more than one line.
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
    (void)PickTargetFromVisibleAINode::staticClass();
    (void)UseWeaponOnTargetAINode::staticClass();
    (void)VehicleSystem::staticClass();
    (void)AlarmSystem::staticClass();
    (void)CircuitSystem::staticClass();
    (void)Circuit::staticClass();
    (void)ToggleCircuitAINode::staticClass();
    (void)GetInVehicleAINode::staticClass();
    (void)StoreSystem::staticClass();
}

}  // namespace vesker::systems
