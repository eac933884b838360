/*
 * Describes the components of hits, pickups and bodies to the runtime's class system, listing for
 * each its fields by name and its constructor, and gives each a short text form.
 */
#include "heist/rules/DamageComponents.h"

#include "heist/rules/Package.h"
#include "runtime/Objects.h"

namespace vesker::rules {

using tarnwick::engine::componentConstructor;
using tarnwick::engine::game::damageTypeEnum;
using runtime::Value;

// The field list is written by hand, so a field added to the class in the header has to be added
// here too before the runtime can see it by name.
QUENDREL_DEFINE_CLASS(DamageComponent, &Component::staticClass(), [](runtime::ClassBuilder<DamageComponent>& b) {
    QUENDREL_FIELDS(b, amount, type, dealer, unconsciousDuration);
    b.constructor(componentConstructor<DamageComponent>());
})

QUENDREL_DEFINE_CLASS(CollisionDamageComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<CollisionDamageComponent>& b) {
                          QUENDREL_FIELDS(b, amount);
                          b.constructor(componentConstructor<CollisionDamageComponent>());
                      })

QUENDREL_DEFINE_CLASS(HealthGiverComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<HealthGiverComponent>& b) {
                          QUENDREL_FIELDS(b, amount);
                          b.constructor(componentConstructor<HealthGiverComponent>());
                      })

QUENDREL_DEFINE_CLASS(BodyComponent, &Component::staticClass(), [](runtime::ClassBuilder<BodyComponent>& b) {
    QUENDREL_FIELDS(b, cause, includedInBodyCount, unconsciousDuration, unconsciousStart, aliveCharacter,
                    spawnOnKnockout);
    b.constructor(componentConstructor<BodyComponent>());
})

void DamageComponent::reuse() {
    // The dealer is a held reference, and clearing it keeps a component waiting for reuse from
    // holding on to the shooter. This override leaves amount, type and unconsciousDuration as they
    // were.
    Component::reuse();
    dealer = nullptr;
}

std::string DamageComponent::toString() const { return "dam: " + runtime::toString(Value(amount)); }
std::string CollisionDamageComponent::toString() const {
    return "Damage on collision: " + runtime::toString(Value(amount));
}
std::string HealthGiverComponent::toString() const { return "healthgiver: " + runtime::toString(Value(amount)); }
std::string BodyComponent::toString() const {
    // The cause is used as an index, so the enumerators of DamageType must stay in the same order
    // as the constructors that damageTypeEnum() lists.
    return "COD: " + damageTypeEnum().constructors()[static_cast<std::size_t>(cause)].name;
}

}  // namespace vesker::rules
