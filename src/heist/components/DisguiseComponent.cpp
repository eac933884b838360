/*
 * Registers the disguise component's fields for access by name.
 */
#include "heist/components/DisguiseComponent.h"

#include "heist/components/Conversions.h"
#include "heist/components/Package.h"

namespace vesker::components {

QUENDREL_DEFINE_CLASS(DisguiseComponent, &Component::staticClass(), [](runtime::ClassBuilder<DisguiseComponent>& b) {
    QUENDREL_FIELDS(b, duration);
    VESKER_FIELDS_AS(b, Truth, inDisguise);
    // Null means no maps were given and is kept apart from an empty list; a single text is no list
    // and gives an empty one.
    VESKER_FIELDS_AS(b, TextListOrNull, disguiseCharMaps);
    QUENDREL_FIELDS(b, suspiciousnessMultiplier);
    b.constructor(tarnwick::engine::componentConstructor<DisguiseComponent>());
})

}  // namespace vesker::components
