// The weapon rules (default priority 6, after the planner, before physics): armed characters
// attack their AI target with the equipped weapon. Direct control fires through its two
// members `getWeaponEntity` and `fireWeapon` (the `control::WeaponFiring` seam).
#pragma once

#include <string>
#include <vector>

#include "ecs/core/System.h"
#include "heist/control/DirectControlFiring.h"
#include "runtime/Value.h"

namespace vesker::systems {

// The least of it: the weapon search and the shot's two timers; the plan steps, aiming,
// projectiles, melee damage, animation and sound come with the weapon rules.
class WeaponSystem : public ecs::core::System, public control::WeaponFiring {
    QUENDREL_CLASS(WeaponSystem)
public:
    using Entity = ecs::core::Entity;

    // The levels' path-ray filter (group, mask) and step filter; not kept yet.
    WeaponSystem(int collisionGroup = 0, int collisionMask = 0, const runtime::Value& allowSkipping = {});

    // The equipped item of type "weapon", else "melee", else "drill"; its `equippedEntity`
    // when that has a WeaponComponent, else null (the first type found decides).
    Entity* getWeaponEntity(components::InventoryComponent* inventory) override;
    // A shot attempt: nothing while `cooldownLeft` or `aimTimeLeft` is above 0; otherwise
    // `interval` goes onto the cool-down and `minAimTime` onto the aim time.
    void fireWeapon(Entity* weaponEntity, Entity* entity, components::WeaponComponent* weapon,
                    components::InventoryComponent* inventory, tarnwick::engine::ai::AIComponent* ai,
                    tarnwick::engine::spriter::SpriterComponent* spriter,
                    tarnwick::engine::audio::AudioSourceComponent* audio, double dt = 0) override;

    // Every fireWeapon call, in order (the least's record; the shot's effects come later).
    struct Shot {
        Entity* weaponEntity;
        Entity* entity;
        components::WeaponComponent* weapon;
        components::InventoryComponent* inventory;
        tarnwick::engine::ai::AIComponent* ai;
        tarnwick::engine::spriter::SpriterComponent* spriter;
        tarnwick::engine::audio::AudioSourceComponent* audio;
        double dt;
    };
    std::vector<Shot> shots;

    static inline const std::string WEAPON = "weapon";
    static inline const std::string MELEE = "melee";
};

}  // namespace vesker::systems
