/*
 * Binds a weapon's data to reflection and keeps its aiming limit in degrees and radians in step
 * through the `maxAngle` setter.
 */
#include "heist/components/WeaponComponent.h"

#include "heist/components/Conversions.h"
#include "heist/components/Package.h"

namespace vesker::components {

QUENDREL_DEFINE_CLASS(WeaponComponent, &Component::staticClass(), [](runtime::ClassBuilder<WeaponComponent>& b) {
    QUENDREL_FIELDS(b, maxRange, projectilesPerShot, ejectedShellsPerShot);
    QUENDREL_PROPERTY(b, maxAngle);
    // `_maxAngle` and `radMaxAngle` are bound as plain fields too; writing one of them directly
    // leaves the other as it was.
    QUENDREL_FIELDS(b, _maxAngle, radMaxAngle, randomAngle, minRandomAngle, projectile, effect, outOfAmmoEffect,
                    ejectedShell, impulse, interval, minAimTime);
    VESKER_FIELDS_AS(b, TextOrNull, aimAnimation);
    QUENDREL_FIELDS(b, attackAnimations);
    VESKER_FIELDS_AS(b, TextOrNull, firingSoundClipName);
    QUENDREL_FIELDS(b, shellImpulse, shellImpulseRandom, shellAngularImpulse, shellAngularImpulseRandom, shellAngle,
                    shellAngleRandom, cooldownLeft, aimTimeLeft);
    VESKER_FIELDS_AS(b, Text, ammoType);
    QUENDREL_FIELDS(b, damage, damageType);
    VESKER_FIELDS_AS(b, Truth, infiniteAmmo);
    QUENDREL_FIELDS(b, unconsciousDuration);
    b.constructor(tarnwick::engine::componentConstructor<WeaponComponent>());
})

double WeaponComponent::get_maxAngle() { return _maxAngle; }

double WeaponComponent::set_maxAngle(double value) {
    // 90 is stored as 90 and about 1.571; -30 is stored as -1 twice, though -30 is returned. Zero
    // is not negative, so it stays a limit of zero degrees.
    _maxAngle = value < 0 ? -1.0 : value;
    radMaxAngle = value < 0 ? -1.0 : value * std::numbers::pi / 180;
    return value;
}

}  // namespace vesker::components
