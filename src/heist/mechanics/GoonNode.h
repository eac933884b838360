// A character the crew management and the saves know: health, character information and an
// inventory. Crew and not: the users test the team themselves.
#pragma once

#include "ecs/core/Node.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/InventoryComponent.h"
#include "heist/rules/HealthComponent.h"

namespace vesker::systems {

// The crew management system (GoonManagementSystem) lists these to save the crew.
struct GoonNode : ecs::core::Node {
    rules::HealthComponent* health = nullptr;
    components::CharacterInfoComponent* charInfo = nullptr;
    components::InventoryComponent* inventory = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

}  // namespace vesker::systems
