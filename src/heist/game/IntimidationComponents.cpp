/*
 * Makes the data of both intimidation components reachable by name and implements their two
 * computed properties. The angle is converted between degrees and the stored radians, and each
 * level change made through the setter is also summed in delta. The stored values behind both
 * properties are registered as well, under their underscore names.
 */
#include "heist/game/IntimidationComponents.h"

#include <numbers>

#include "heist/components/Conversions.h"
#include "heist/game/Package.h"
#include "heist/game/PropertyFields.h"
#include "runtime/Reflect.h"

namespace vesker::game {

using components::EntityOrNull;
using components::Truth;
using tarnwick::engine::componentConstructor;

namespace {
// Each call builds a new array, so changing the types of one component leaves those of the others
// alone.
runtime::Ref<runtime::Array> weaponTypes() { return runtime::newArray({runtime::Value("weapon")}); }
}  // namespace

QUENDREL_DEFINE_CLASS(IntimidatorComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<IntimidatorComponent>& b) {
                          using T = IntimidatorComponent;
                          QUENDREL_FIELDS(b, range);
                          // By name, "angle" goes through the accessors in degrees, while
                          // "_radAngle" is the same half-width in radians.
                          setterField(b, "angle", &T::get_angle, &T::set_angle);
                          QUENDREL_PROPERTY(b, angle);
                          QUENDREL_FIELDS(b, _radAngle, power, intimidateShoutDelay, equipmentTypes, intimidates,
                                          intimidatorIndicatorDefinition);
                          VESKER_FIELDS_AS(b, EntityOrNull, intimidatorIndicator);
                          b.constructor(componentConstructor<T>());
                      })

QUENDREL_DEFINE_CLASS(IntimidatedComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<IntimidatedComponent>& b) {
                          using T = IntimidatedComponent;
                          QUENDREL_FIELDS(b, delta);
                          setterField(b, "intimidationLevel", &T::get_intimidationLevel, &T::set_intimidationLevel);
                          QUENDREL_PROPERTY(b, intimidationLevel);
                          // A write to this field by name skips the setter, so delta does not
                          // record it; "intimidationLevel" is the name that keeps both in step.
                          QUENDREL_FIELDS(b, _intimidationLevel, willpower);
                          VESKER_FIELDS_AS(b, Truth, hasBeenIntimidated);
                          QUENDREL_FIELDS(b, intimidationThreshold);
                          VESKER_FIELDS_AS(b, Truth, hasDroppedToZero);
                          QUENDREL_FIELDS(b, userCommandParameters, selectableParameters, equipmentTypes,
                                          aiPlanVisualizationParameters, intimidators, intimidatedIndicatorDefinition);
                          VESKER_FIELDS_AS(b, EntityOrNull, intimidatedIndicator);
                          b.constructor(componentConstructor<T>());
                      })

IntimidatorComponent::IntimidatorComponent()
    : _radAngle(std::numbers::pi), equipmentTypes(weaponTypes()), intimidates(runtime::newArray()) {}

std::string IntimidatorComponent::toString() const { return "Intimidation power: " + runtime::numberToString(power); }

double IntimidatorComponent::get_angle() { return _radAngle * 180 / std::numbers::pi; }

// For 45 degrees about 0.785 is stored, which IntimidatorSystem compares with the bearing on
// either side. The result is the argument itself, not a value converted back.
double IntimidatorComponent::set_angle(double degrees) {
    _radAngle = degrees * std::numbers::pi / 180;
    return degrees;
}

IntimidatedComponent::IntimidatedComponent() : equipmentTypes(weaponTypes()), intimidators(runtime::newArray()) {}

std::string IntimidatedComponent::toString() const {
    return "Intimidated, level: " + runtime::numberToString(_intimidationLevel);
}

// Changes add up over several calls: from level 0.5 with delta 0, setting 0.4 and then 0.6 leaves
// delta at 0.1, the net change. Nothing is reset here; IntimidatedSystem sets delta to 0 at the
// start of its update of the node.
double IntimidatedComponent::set_intimidationLevel(double value) {
    delta += value - _intimidationLevel;
    _intimidationLevel = value;
    return value;
}

}  // namespace vesker::game
