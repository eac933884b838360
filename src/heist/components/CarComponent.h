// The getaway vehicle of a level (which also carries an InventoryComponent for the crew and
// loot aboard): its two buttons, the requests they raise, team settings, power and the level
// to load. The vehicle system acts on it.
#pragma once

#include <string>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"

namespace vesker::components {

class CarComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(CarComponent)
public:
    CarComponent();
    std::string toString() const override { return "Car"; }

    runtime::Value unloadButtonDefinition;
    runtime::Value getawayButtonDefinition;
    runtime::Ref<ecs::core::Entity> unloadButton;
    runtime::Ref<ecs::core::Entity> getawayButton;
    bool unloadQueued = false;  // raised by the unload button, consumed by the vehicle system
    bool getawayQueued = false;
    std::string originalTeam = "civilians";
    std::string goonTeamName = "goons";
    bool requiresAllGoons = false;
    bool powered = true;
    runtime::Ref<runtime::Array> poweredEntities;
    std::string loadLevel;  // empty for none
};

}  // namespace vesker::components
