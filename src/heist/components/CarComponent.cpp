/*
 * Describes the car component to the class registry, field by field, and gives each car its own
 * empty list of powered entities.
 */
#include "heist/components/CarComponent.h"

#include "heist/components/Conversions.h"
#include "heist/components/Package.h"

namespace vesker::components {

QUENDREL_DEFINE_CLASS(CarComponent, &Component::staticClass(), [](runtime::ClassBuilder<CarComponent>& b) {
    QUENDREL_FIELDS(b, unloadButtonDefinition, getawayButtonDefinition);
    // A value that is not an entity is stored as null, without a refusal.
    VESKER_FIELDS_AS(b, EntityOrNull, unloadButton, getawayButton);
    // Any text counts as true, even "false" or an empty one.
    VESKER_FIELDS_AS(b, Truth, unloadQueued, getawayQueued);
    VESKER_FIELDS_AS(b, Text, originalTeam, goonTeamName);
    VESKER_FIELDS_AS(b, Truth, requiresAllGoons, powered);
    QUENDREL_FIELDS(b, poweredEntities);
    VESKER_FIELDS_AS(b, Text, loadLevel);
    b.constructor(tarnwick::engine::componentConstructor<CarComponent>());
})

CarComponent::CarComponent() : poweredEntities(runtime::newArray()) {}

}  // namespace vesker::components
