#include "heist/navigation/EntranceSystem.h"

#include "heist/components/InventoryComponent.h"
#include "heist/components/SkillComponent.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/navigation/Package.h"
#include "runtime/Objects.h"

namespace vesker::navigation {

QUENDREL_DEFINE_CLASS(EntranceSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<EntranceSystem>& b) {
    b.constructor([](runtime::Args) { return runtime::make<EntranceSystem>(); });
})

using ecs::core::Entity;
using components::InventoryComponent;

namespace {

// The door's entrance when it can be worked on at all (neither jammed nor destroyed).
EntranceComponent* workable(Entity* door) {
    auto* entrance = door ? door->get<EntranceComponent>() : nullptr;
    return entrance && !entrance->jammed && !entrance->destroyed ? entrance : nullptr;
}

bool withKey(Entity* character, Entity* door, bool locked) {
    auto* inventory = character ? character->get<InventoryComponent>() : nullptr;
    EntranceComponent* entrance = inventory ? workable(door) : nullptr;
    return entrance && entrance->locked == locked && !entrance->keyName.empty() &&
           inventory->hasItemWithName(entrance->keyName);
}

}  // namespace

bool EntranceSystem::canUnlockDoor(Entity* character, Entity* door) { return withKey(character, door, true); }

bool EntranceSystem::canLockDoor(Entity* character, Entity* door) { return withKey(character, door, false); }

bool EntranceSystem::canPickLock(Entity* character, Entity* door) {
    auto* inventory = character ? character->get<InventoryComponent>() : nullptr;
    if (!inventory || !character->has<components::SkillComponent>()) return false;
    EntranceComponent* entrance = workable(door);
    return entrance && entrance->locked && inventory->hasItemOfType("lockpick") && entrance->keyName == "grayKey";
}

}  // namespace vesker::navigation
