#include "heist/components/LevelComponents.h"

#include "ecs/core/Entity.h"
#include "heist/components/Conversions.h"
#include "heist/components/Package.h"
#include "runtime/Reflect.h"

namespace vesker::components {

using tarnwick::engine::componentConstructor;

QUENDREL_DEFINE_CLASS(ObjectiveComponent, &Component::staticClass(), [](runtime::ClassBuilder<ObjectiveComponent>& b) {
    VESKER_FIELDS_AS(b, Truth, wasCompleted, completed, repeatable);
    VESKER_FIELDS_AS(b, Text, name);
    b.constructor(componentConstructor<ObjectiveComponent>());
})

QUENDREL_DEFINE_CLASS(MemoComponent, &Component::staticClass(), [](runtime::ClassBuilder<MemoComponent>& b) {
    QUENDREL_FIELDS(b, screenEntity);
    VESKER_FIELDS_AS(b, Truth, shown);
    b.constructor(componentConstructor<MemoComponent>());
})

QUENDREL_DEFINE_CLASS(GoonSpawnComponent, &Component::staticClass(), [](runtime::ClassBuilder<GoonSpawnComponent>& b) {
    QUENDREL_FIELDS(b, goonIndex);
    b.constructor(componentConstructor<GoonSpawnComponent>());
})

// The team belongs to the gameplay rules, a layer above this one: it is reached as the map
// loader reaches the game's components, by its short class name in the scene's component
// registry and its `name` by property access.
void ObjectiveComponent::hotspotEnteredBy(ecs::core::Entity& goer) {
    const runtime::Class* teamClass = Component::getRegisteredComponentType("TeamComponent");
    Component* team = teamClass ? goer.get(*teamClass) : nullptr;
    if (team && runtime::toString(runtime::getProperty(runtime::Value(team), "name")) == "goons") wasCompleted = true;
}

}  // namespace vesker::components
