// What a weapon is and how it fires: reach and aiming cone, projectiles and shells per shot,
// spread, the definitions of projectile and effects, timing, animations, sound, shell
// physics, ammunition and damage; `cooldownLeft` and `aimTimeLeft` are its state between
// shots. Sits on the entity that shows an equipped weapon, and on weapons that are no items.
#pragma once

#include <numbers>
#include <string>

#include "ecs/Component.h"
#include "heist/components/DamageType.h"

namespace vesker::components {

class WeaponComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(WeaponComponent)
public:
    WeaponComponent() = default;

    // `maxAngle` in degrees as data give it; a negative value is no limit, stored as -1 in
    // both `_maxAngle` and `radMaxAngle`. The setter returns its argument as it came.
    virtual double get_maxAngle();
    virtual double set_maxAngle(double value);

    double maxRange = 0.0;  // game units
    int projectilesPerShot = 1;
    int ejectedShellsPerShot = -1;  // negative: as many as projectilesPerShot
    double _maxAngle = -1.0;        // degrees
    double radMaxAngle = -1.0;
    double randomAngle = 0.0;     // degrees
    double minRandomAngle = 0.0;  // degrees
    runtime::Value projectile;
    runtime::Value effect;
    runtime::Value outOfAmmoEffect;
    runtime::Value ejectedShell;
    double impulse = 10.0;
    double interval = 1.0;    // seconds
    double minAimTime = 0.0;  // seconds
    std::string aimAnimation;  // empty reads null
    runtime::Value attackAnimations;
    std::string firingSoundClipName;  // empty reads null
    double shellImpulse = 0.0002;
    double shellImpulseRandom = 1.0;
    double shellAngularImpulse = 0.1;
    double shellAngularImpulseRandom = 0.5;
    double shellAngle = -std::numbers::pi / 2;  // radians
    double shellAngleRandom = 0.1;              // radians
    double cooldownLeft = 0.0;
    double aimTimeLeft = 0.0;
    std::string ammoType;  // the ammunition items' type; empty needs none
    double damage = 0.0;
    tarnwick::engine::game::DamageType damageType = tarnwick::engine::game::DamageType::base;
    bool infiniteAmmo = false;
    double unconsciousDuration = 0.0;  // seconds
};

}  // namespace vesker::components
