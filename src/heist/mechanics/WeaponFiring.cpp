// One shot of a weapon: ammunition, projectiles with their spread and push, muzzle effects,
// shells, melee hits, the attack notice, the attack animation and the firing sound. Every
// random value comes from the game's one seedable source.
#include <cmath>
#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/spriter/AnimationPriorityComponent.h"
#include "engine/spriter/SpriterComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/ItemComponent.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/mechanics/WeaponSystem.h"
#include "heist/rules/DamageComponents.h"
#include "heist/rules/DamageSystem.h"
#include "heist/rules/HealthComponent.h"
#include "runtime/Objects.h"
#include "runtime/Random.h"

namespace vesker::systems {

namespace ai = tarnwick::engine::ai;
using components::InventoryComponent;
using components::ItemComponent;
using components::WeaponComponent;
using ecs::core::Entity;
using runtime::Value;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::physics::RigidBodyComponent;

namespace {
// The spread cone's width for this shot: a weapon entity with an accuracy narrows it toward
// `minRandomAngle`. The weapon keeps its own width, so the spread does not shrink shot by shot.
double spreadWidth(Entity* weaponEntity, const WeaponComponent& weapon) {
    // Accuracy narrows the width linearly: with `randomAngle` 20, `minRandomAngle` 4 and accuracy
    // 0.25 the shot gets 4 + 16 * 0.75 = 16 degrees, and accuracy 1 gets exactly 4. It is read
    // from the weapon entity, not from the shooter.
    auto* info = weaponEntity->get<components::CharacterInfoComponent>();
    if (!info || info->accuracy <= 0) return weapon.randomAngle;
    return weapon.minRandomAngle + (weapon.randomAngle - weapon.minRandomAngle) * std::abs(info->accuracy - 1);
}
// A uniform angle in [−width/2, width/2) radians for a width in degrees; 0 for no width.
double spread(double widthDegrees) {
    // A width of 30 degrees gives r = 0.5236, so the angle runs from -0.2618 up to 0.2618. The
    // early return draws no random number, so a zero width does not advance the seeded sequence
    // here.
    if (widthDegrees <= 0) return 0;
    const double r = widthDegrees * std::numbers::pi / 180;
    return -r / 2 + r * runtime::random();
}
}  // namespace

runtime::Ref<Entity> WeaponSystem::createEntity(const Value& definition, Entity* source, WeaponComponent*,
                                                TransformComponent* from, bool upright, double angle, bool poolable) {
    runtime::Ref<Entity> e = createFromDefinition(game, definition, poolable, "WeaponSystem: " + nameOf(source), "definition");
    if (!e) return nullptr;
    TransformComponent* t = &placeAt(*e, *from);
    // Upright cancels the parent's turn: under a parent rotated by 0.5 the local rotation becomes
    // -0.5. Without a parent, or with its rotation ignored, local 0 is already upright. The extra
    // angle must come after this, or it would be overwritten.
    if (upright) t->set_localRotation(t->parent && !t->ignoreParentRotation ? -t->parent->get_rotation() : 0);
    if (angle != 0) t->set_localRotation(t->get_localRotation() + angle);
    return e;
}

// Takes one round from the smallest stack of the weapon's ammunition type, so nearly empty stacks
// are used up first. False means the shot must not happen; infinite ammunition or an empty type
// answers true and touches no stack.
bool WeaponSystem::depleteAmmo(Entity* entity, WeaponComponent* weapon, InventoryComponent* inventory) {
    if (weapon->infiniteAmmo || weapon->ammoType.empty()) return true;
    Entity* smallest = nullptr;
    int least = 0;
    if (inventory && inventory->items)
        for (const Value& v : inventory->items->items) {
            auto* item = v.as<Entity>();
            auto* it = item ? item->get<ItemComponent>() : nullptr;
            // On a tie the earlier stack stays chosen: amounts 12, 3, 3 pick the first 3, which
            // becomes 2.
            if (!it || it->type != weapon->ammoType || (smallest && it->amount >= least)) continue;
            smallest = item, least = it->amount;
        }
    if (!smallest) {
        auto* at = entity->get<TransformComponent>();
        if (!weapon->outOfAmmoEffect.isNull() && at)
            if (auto effect = createEntity(weapon->outOfAmmoEffect, entity, weapon, at, true))
                engine->addEntity(effect.get());
        return false;
    }
    auto* it = smallest->get<ItemComponent>();
    it->amount -= 1;
    // Removal waits until the loop over the items has ended, since it changes the list that was
    // walked. The signal comes last, so listeners see the final amounts.
    if (it->amount < 1) inventory->removeItem(smallest);
    inventory->changed.dispatch(inventory);
    return true;
}

void WeaponSystem::spawnProjectile(Entity* weaponEntity, Entity* shooter, WeaponComponent& weapon,
                                   TransformComponent* muzzle, int index) {
    // Drawn once and shared by this projectile, its muzzle effect and its shell, so the three turn
    // together; the next index draws again.
    const double angle = spread(spreadWidth(weaponEntity, weapon));
    if (auto p = createEntity(weapon.projectile, weaponEntity, &weapon, muzzle, false, angle, true)) {
        // The dealer is the character, not the weapon entity, and is set before the projectile
        // joins the engine, so whatever reacts to its arrival can already read it.
        if (auto* damage = p->get<rules::DamageComponent>()) damage->dealer = runtime::Ref<Entity>(shooter);
        engine->addEntity(p.get());
        auto* body = p->get<RigidBodyComponent>();
        if (weapon.impulse != 0 && body && body->hasBody()) body->applyImpulseForward(weapon.impulse);
    }
    if (!weapon.effect.isNull())
        if (auto effect = createEntity(weapon.effect, weaponEntity, &weapon, muzzle, false, angle, true))
            engine->addEntity(effect.get());
    // A count of -1 or less means one shell per projectile. With 8 projectiles, a count of 1
    // ejects a shell for index 0 only, 0 ejects none and -1 ejects eight.
    const int shells = weapon.ejectedShellsPerShot > -1 ? weapon.ejectedShellsPerShot : weapon.projectilesPerShot;
    if (weapon.ejectedShell.isNull() || index >= shells) return;
    // The random part is a share of `shellAngle` itself: 1.5 with a random factor of 0.2 and a
    // draw of 0.5 adds 0.15, and a `shellAngle` of 0 gets no variation beyond the shot's own
    // spread.
    const double shellAngle = weapon.shellAngle + angle + weapon.shellAngle * runtime::random() * weapon.shellAngleRandom;
    auto shell = createEntity(weapon.ejectedShell, weaponEntity, &weapon, muzzle, false, shellAngle, false);
    if (!shell) return;
    engine->addEntity(shell.get());
    auto* body = shell->get<RigidBodyComponent>();
    if (!body || !body->hasBody()) return;
    // The variation only adds to the base: an impulse of 10 with a random factor of 0.3 lands
    // between 10 and 13. The spin below works the same way with a draw of its own.
    body->applyImpulseForward(weapon.shellImpulse + weapon.shellImpulseRandom * weapon.shellImpulse * runtime::random());
    body->applyAngularImpulse(weapon.shellAngularImpulse +
                              weapon.shellAngularImpulseRandom * weapon.shellAngularImpulse * runtime::random());
}

// Halves round up, so with three names the middle one comes twice as often as each end one.
// Without names no animation is asked for.
void WeaponSystem::playAttackAnimation(Entity* shooter, const WeaponComponent& weapon, double time) {
    auto* animation = shooter->get<tarnwick::engine::rendering::AnimationPriorityComponent>();
    auto* names = weapon.attackAnimations.as<runtime::Array>();
    if (!animation || !names || names->items.empty()) return;
    const double n = static_cast<double>(names->items.size());
    // With three names the draw is doubled and 0.5 added: below 0.25 gives index 0, from 0.25 to
    // below 0.75 gives 1, the rest 2. A single name always gives 0, and the index cannot pass the
    // last name.
    const auto index = static_cast<std::size_t>(std::floor(runtime::random() * (n - 1) + 0.5));
    const std::string name = runtime::Convert<std::string>::from(names->items[index]);
    auto* spriter = shooter->get<tarnwick::engine::spriter::SpriterComponent>();
    // The clip's length less this frame's time: a clip of 0.5 in a frame of 0.02 passes 0.48.
    const double delay = spriter ? spriter->getAnimLength(name) - time : 0;
    animation->setWeaponHandling(name, delay, true);
}

// A weapon entity without a transform, or a melee shot with no damage rules, only costs the
// timers.
void WeaponSystem::fireWeapon(Entity* weaponEntity, Entity* shooter, WeaponComponent* weapon,
                              InventoryComponent* inventory, ai::AIComponent* aic,
                              tarnwick::engine::spriter::SpriterComponent*,
                              tarnwick::engine::audio::AudioSourceComponent* audio, double time) {
    // Both timers must have run out. They are charged before the ammunition check, so an empty
    // weapon also waits out its interval before it tries again and shows its out-of-ammo effect.
    if (weapon->cooldownLeft > 0 || weapon->aimTimeLeft > 0) return;
    weapon->cooldownLeft += weapon->interval;
    weapon->aimTimeLeft += weapon->minAimTime;
    const bool ranged = !weapon->projectile.isNull();
    // One round pays for the whole shot, however many projectiles it spawns. A weapon without a
    // projectile definition is a melee weapon and never asks for ammunition.
    if (ranged && !depleteAmmo(weaponEntity, weapon, inventory)) return;
    auto* muzzle = weaponEntity->get<TransformComponent>();
    if (!muzzle) return;
    Entity* target = aic ? aic->targetEntity.get() : nullptr;
    if (!ranged) {
        auto* damage = engine->getSystem<rules::DamageSystem>();
        // A melee hit needs a target with health, while a ranged shot goes off without a target
        // and merely skips the notice below.
        auto* health = target ? target->get<rules::HealthComponent>() : nullptr;
        if (!damage || !health) return;
        damage->dealDamage(health, weapon->damage, weapon->damageType, target, shooter, shooter, weapon);
    } else {
        for (int i = 0; i < weapon->projectilesPerShot; ++i) spawnProjectile(weaponEntity, shooter, *weapon, muzzle, i);
    }
    // Sent when the shot is fired, not when a projectile lands, so the target of a miss hears of
    // it too.
    if (target) ais->trigger(events::kAttack, ai::EntityRefs{runtime::Ref<Entity>(target)}, shooter);
    playAttackAnimation(shooter, *weapon, time);
    if (audio && !weapon->firingSoundClipName.empty()) audio->play(weapon->firingSoundClipName);
}

}  // namespace vesker::systems
