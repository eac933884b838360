// The data of hits: what a damage entity deals, what it deals itself on touching, what a
// health pickup restores and what a body remembers of the one who died or went down.
#pragma once

#include <string>

#include "ecs/Component.h"
#include "ecs/core/Entity.h"
#include "heist/components/DamageType.h"

namespace vesker::rules {

using tarnwick::engine::game::DamageType;  // the damage types keep the engine's rules namespace

// The hit an entity carries (a bullet, a blow, an explosion) to everything it touches.
class DamageComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(DamageComponent)
public:
    DamageComponent() = default;
    void reuse() override;  // forgets the dealer
    std::string toString() const override;  // "dam: " and the amount

    double amount = 1.0;
    DamageType type = DamageType::base;
    runtime::Ref<ecs::core::Entity> dealer;  // answerable for the hit (the shooter); may be null
    double unconsciousDuration = 0.0;        // seconds of a knock-out this hit inflicts
};

// Damage the entity deals itself (as `fist`) for each entity it touches: a projectile wearing out.
class CollisionDamageComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(CollisionDamageComponent)
public:
    CollisionDamageComponent() = default;
    std::string toString() const override;  // "Damage on collision: " and the amount

    double amount = 1.0;
};

// The health a pickup restores (applied by the looting rules).
class HealthGiverComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(HealthGiverComponent)
public:
    HealthGiverComponent() = default;
    std::string toString() const override;  // "healthgiver: " and the amount

    double amount = 1.0;
};

// A body left at zero health. A knocked-out body holds its character (out of the engine) in
// `aliveCharacter` until the unconscious rules wake it; a dead body holds none.
class BodyComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(BodyComponent)
public:
    BodyComponent() = default;
    std::string toString() const override;  // "COD: " and the cause

    DamageType cause = DamageType::base;
    bool includedInBodyCount = true;
    double unconsciousDuration = 0.0;  // seconds left until the character wakes
    double unconsciousStart = 0.0;     // the full length of the knock-out, kept by the unconscious rules
    runtime::Ref<ecs::core::Entity> aliveCharacter;
    runtime::Value spawnOnKnockout;  // entity definition made a child of a knocked-out body; null: none
};

}  // namespace vesker::rules
