/*
 * Describes the suspicion components to the reflection layer and implements their few methods. The
 * components hold data that the suspicion system changes; the one rule enforced here is that a
 * write of currentLevel also moves delta.
 */
#include "heist/game/SuspicionComponents.h"

#include "heist/components/Conversions.h"
#include "heist/game/Package.h"
#include "heist/game/PropertyFields.h"
#include "runtime/Reflect.h"

namespace vesker::game {

using components::EntityOrNull;
using components::Truth;
using tarnwick::engine::componentConstructor;

QUENDREL_DEFINE_CLASS(EyewitnessComponent, &Component::staticClass(), [](runtime::ClassBuilder<EyewitnessComponent>& b) {
    using T = EyewitnessComponent;
    QUENDREL_FIELDS(b, growthRate, shrinkRate, hardSuspicionAmount, hardSuspicionTargets, delta);
    // Writing currentLevel by name goes through the setter and so counts in delta, whereas
    // _currentLevel, registered below as a plain field, changes the level alone.
    setterField(b, "currentLevel", &T::get_currentLevel, &T::set_currentLevel);
    QUENDREL_PROPERTY(b, currentLevel);
    QUENDREL_FIELDS(b, _currentLevel, witnessIndicatorDefinition);
    VESKER_FIELDS_AS(b, EntityOrNull, witnessIndicator);
    QUENDREL_FIELDS(b, smallWitnessIconDefinition);
    VESKER_FIELDS_AS(b, EntityOrNull, smallWitnessIcon);
    VESKER_FIELDS_AS(b, Truth, flashSmallWitnessIcon);
    QUENDREL_FIELDS(b, suspects);
    VESKER_FIELDS_AS(b, EntityOrNull, lastSuspect);
    QUENDREL_FIELDS(b, closeDistanceSuspectRate, farDistanceSuspectRate);
    b.constructor(componentConstructor<T>());
})

QUENDREL_DEFINE_CLASS(SuspectComponent, &Component::staticClass(), [](runtime::ClassBuilder<SuspectComponent>& b) {
    QUENDREL_FIELDS(b, suspectedBy, eyewitnesses);
    b.constructor(componentConstructor<SuspectComponent>());
})

QUENDREL_DEFINE_CLASS(SuspicionIncreaserComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<SuspicionIncreaserComponent>& b) {
                          QUENDREL_FIELDS(b, increaseAmount);
                          b.constructor(componentConstructor<SuspicionIncreaserComponent>());
                      })

EyewitnessComponent::EyewitnessComponent()
    : hardSuspicionTargets(runtime::newArray()), suspects(runtime::newArray()) {}

std::string EyewitnessComponent::toString() const {
    return "Suspicion level: " + runtime::numberToString(_currentLevel);
}

double EyewitnessComponent::set_currentLevel(double value) {
    delta += value - _currentLevel;
    _currentLevel = value;
    return value;
}

// Each component gets arrays of its own, so the lists start empty rather than null and are not
// shared between suspects.
SuspectComponent::SuspectComponent() : suspectedBy(runtime::newArray()), eyewitnesses(runtime::newArray()) {}

std::string SuspicionIncreaserComponent::toString() const {
    return "Suspicion Increaser: " + runtime::numberToString(increaseAmount);
}

}  // namespace vesker::game
