/*
 * Registers the circuit component, whose unset texts and component list read as null, and prints
 * its switch and power flags as one line of text.
 */
#include "heist/components/CircuitComponent.h"

#include "heist/components/Conversions.h"
#include "heist/components/Package.h"

namespace vesker::components {

QUENDREL_DEFINE_CLASS(CircuitComponent, &Component::staticClass(), [](runtime::ClassBuilder<CircuitComponent>& b) {
    // Writing null replaces the "default" name with the empty text, which takes the part out of
    // every circuit.
    VESKER_FIELDS_AS(b, TextOrNull, circuit);
    VESKER_FIELDS_AS(b, Truth, isSwitch, isAreaSwitch, isSwitchOn, isPowerSource);
    // Null stays distinct from an empty list here; a value that is neither null nor a list becomes
    // an empty list.
    VESKER_FIELDS_AS(b, TextListOrNull, toggleComponents);
    VESKER_FIELDS_AS(b, Truth, toggleChildren);
    VESKER_FIELDS_AS(b, TextOrNull, onSpriteAnimationName, offSpriteAnimationName);
    QUENDREL_FIELDS(b, onSpawnDefinition, offSpawnDefinition, areaSwitchTriggerConditions);
    b.constructor(tarnwick::engine::componentConstructor<CircuitComponent>());
})

namespace {
const char* flag(bool b) { return b ? "true" : "false"; }
}  // namespace

// A component with untouched defaults gives "isSwitch: false, isSwitchOn: true, isPowerSource:
// false".
std::string CircuitComponent::toString() const {
    return std::string("isSwitch: ") + flag(isSwitch) + ", isSwitchOn: " + flag(isSwitchOn) +
           ", isPowerSource: " + flag(isPowerSource);
}

}  // namespace vesker::components
