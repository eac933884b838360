/*
 * Finds the armed entity behind a character's equipped item and starts a weapon's timers when a
 * shot is allowed. A caller passes the inventory to getWeaponEntity, then gives the result and its
 * weapon to fireWeapon. The two share no state; fireWeapon alone writes the shot list, and nothing
 * here counts the timers down.
 */
#include "heist/systems/WeaponSystem.h"

#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/WeaponComponent.h"
#include "heist/systems/Package.h"
#include "runtime/Reflect.h"

namespace vesker::systems {

using components::WeaponComponent;

QUENDREL_DEFINE_CLASS(WeaponSystem, &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<WeaponSystem>& b) {
                          QUENDREL_METHODS(b, getWeaponEntity);
                          b.staticField("WEAPON", [] { return runtime::Value(WEAPON); });
                          b.staticField("MELEE", [] { return runtime::Value(MELEE); });
                          b.constructor([](runtime::Args a) {
                              return runtime::make<WeaponSystem>(
                                  runtime::fromValue<int>(runtime::argAt(a, 0)),
                                  runtime::fromValue<int>(runtime::argAt(a, 1)), runtime::argAt(a, 2));
                          });
                      })

WeaponSystem::WeaponSystem(int, int, const runtime::Value&) {}

ecs::core::Entity* WeaponSystem::getWeaponEntity(components::InventoryComponent* inventory) {
    if (!inventory) return nullptr;
    Entity* item = nullptr;
    // The order is the priority, and the search ends at the first equipped type. With a "weapon"
    // item that has no armed entity and a "melee" item that has one, the answer is still null.
    for (const char* type : {"weapon", "melee", "drill"})
        if ((item = inventory->getEquippedItemOfType(type))) break;
    auto* c = item ? item->get<components::ItemComponent>() : nullptr;
    Entity* armed = c ? c->equippedEntity.get() : nullptr;
    return armed && armed->has<WeaponComponent>() ? armed : nullptr;
}

void WeaponSystem::fireWeapon(Entity* weaponEntity, Entity* entity, WeaponComponent* weapon,
                              components::InventoryComponent* inventory,
                              tarnwick::engine::ai::AIComponent* ai,
                              tarnwick::engine::spriter::SpriterComponent* spriter,
                              tarnwick::engine::audio::AudioSourceComponent* audio, double dt) {
    // Recorded before the checks, so refused attempts and those with a null weapon are listed too.
    // The entries are raw pointers and keep nothing alive.
    shots.push_back({weaponEntity, entity, weapon, inventory, ai, spriter, audio, dt});
    if (!weapon || weapon->cooldownLeft > 0 || weapon->aimTimeLeft > 0) return;
    // Added, not assigned: the check above lets values below 0 through, and the overshoot carries
    // over. With -0.1 left and an interval of 0.5, the next wait is 0.4.
    weapon->cooldownLeft += weapon->interval;
    weapon->aimTimeLeft += weapon->minAimTime;
}

}  // namespace vesker::systems
