/*
 * Binds two plain data components to reflection; apart from their text forms they have no
 * behaviour of their own.
 */
#include "heist/components/UnlockComponents.h"

#include "heist/components/Conversions.h"
#include "heist/components/Package.h"

namespace vesker::components {

using tarnwick::engine::componentConstructor;

QUENDREL_DEFINE_CLASS(UnlockTargetComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<UnlockTargetComponent>& b) {
                          // Bound as TextOrNull, so an entity without a target name shows null to
                          // readers rather than an empty text.
                          VESKER_FIELDS_AS(b, TextOrNull, name);
                          b.constructor(componentConstructor<UnlockTargetComponent>());
                      })

QUENDREL_DEFINE_CLASS(UnlockComponent, &Component::staticClass(), [](runtime::ClassBuilder<UnlockComponent>& b) {
    // Bound as Text, unlike `name` above, so the rule that empty reads as null is not asked for
    // here.
    VESKER_FIELDS_AS(b, Text, level, item, target);
    QUENDREL_FIELDS(b, unlockedElement, notFoundElement, onMapElement);
    b.constructor(componentConstructor<UnlockComponent>());
})

std::string UnlockTargetComponent::toString() const { return "UnlockTarget: " + printed(name); }

}  // namespace vesker::components
