/*
 * Takes or refuses animation requests for the four slots and registers the fields and setters with
 * the runtime's reflection. The public setters differ only in the slot and delay they hand to the
 * shared rule in request. Nothing here counts time: a delay stands until AnimationPrioritySystem
 * lowers it, so without that system's updates a held slot refuses every request that lacks
 * overwrite.
 */
#include "engine/spriter/AnimationPriorityComponent.h"

#include "engine/rendering/gpu/Package.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {

using runtime::Value;

namespace {

using Setter = bool (AnimationPriorityComponent::*)(std::string_view, double, bool);

// A setter over the raw arguments (name, delay = 0, overwrite = false).
auto setterMethod(Setter setter) {
    // The captured member pointer lets one adapter serve all four setters, and calling through it
    // still reaches an override. A null delay becomes 0 before the conversion to double.
    return [setter](AnimationPriorityComponent& c, runtime::Args a) {
        const Value& delay = runtime::argAt(a, 1);
        return Value((c.*setter)(runtime::fromValue<std::string>(runtime::argAt(a, 0)),
                                 delay.isNull() ? 0.0 : runtime::fromValue<double>(delay),
                                 runtime::fromValue<bool>(runtime::argAt(a, 2))));
    };
}

}  // namespace

QUENDREL_DEFINE_CLASS(AnimationPriorityComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<AnimationPriorityComponent>& b) {
                          using T = AnimationPriorityComponent;
                          QUENDREL_FIELDS(b, movement, movementDelay, weaponHandling, weaponHandlingDelay,
                                          action, actionDelay, idleAction, idleActionDelay, overwriteCurrent);
                          b.methodRaw("setMovement", setterMethod(&T::setMovement));
                          b.methodRaw("setWeaponHandling", setterMethod(&T::setWeaponHandling));
                          b.methodRaw("setAction", setterMethod(&T::setAction));
                          b.methodRaw("setIdleAction", setterMethod(&T::setIdleAction));
                          b.constructor(componentConstructor<T>());
                      })

bool AnimationPriorityComponent::request(std::string& slot, double& slotDelay, std::string_view name, double delay,
                                         bool overwrite) {
    // The delay alone holds a slot, not its name: with 0.5 left, a plain request for 0.2 returns
    // false and the 0.5 stays, while one with overwrite cuts the hold to 0.2. A request made with
    // delay 0 can be replaced at once.
    if (slotDelay > 0 && !overwrite) return false;
    // The flag is shared by all slots and only ever raised here, so a later plain request does not
    // cancel a restart already asked for.
    if (overwrite) overwriteCurrent = true;
    slot.assign(name);
    slotDelay = delay;
    return true;
}

bool AnimationPriorityComponent::setMovement(std::string_view name, double delay, bool overwrite) {
    return request(movement, movementDelay, name, delay, overwrite);
}
bool AnimationPriorityComponent::setWeaponHandling(std::string_view name, double delay, bool overwrite) {
    return request(weaponHandling, weaponHandlingDelay, name, delay, overwrite);
}
bool AnimationPriorityComponent::setAction(std::string_view name, double delay, bool overwrite) {
    return request(action, actionDelay, name, delay, overwrite);
}
bool AnimationPriorityComponent::setIdleAction(std::string_view name, double delay, bool overwrite) {
    return request(idleAction, idleActionDelay, name, delay, overwrite);
}

}  // namespace tarnwick::engine::rendering
