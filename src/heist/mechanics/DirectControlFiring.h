// What direct control asks of the weapon rules: the weapon system implements this interface
// with its own two members, and direct control (heist/control, above this folder) finds it
// among the engine's systems (`tarnwick::engine::game::findSystem`); its tests put a probe
// in the weapon system's place.
#pragma once

#include "ecs/fwd.h"
#include "engine/ai/fwd.h"
#include "engine/audio/fwd.h"
#include "engine/spriter/fwd.h"
#include "heist/components/fwd.h"

namespace vesker::systems {

class WeaponFiring {
public:
    // The armed entity of the inventory's equipped weapon, or null.
    virtual ecs::core::Entity* getWeaponEntity(components::InventoryComponent* inventory) = 0;
    // One shot attempt of the weapon entity held by `entity`; cool-down and ammunition are
    // the weapon rules' business. The skeletal and audio components are null when absent.
    virtual void fireWeapon(ecs::core::Entity* weaponEntity, ecs::core::Entity* entity,
                            components::WeaponComponent* weapon, components::InventoryComponent* inventory,
                            tarnwick::engine::ai::AIComponent* ai,
                            tarnwick::engine::spriter::SpriterComponent* spriter,
                            tarnwick::engine::audio::AudioSourceComponent* audio, double dt) = 0;

protected:
    ~WeaponFiring() = default;
};

}  // namespace vesker::systems
