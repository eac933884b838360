/*
 * Registers a component without fields, so its presence on an entity is all it carries.
 */
#include "engine/game/HealthComponent.h"

#include "engine/game/Package.h"

namespace tarnwick::engine::game {

QUENDREL_DEFINE_CLASS(HealthComponent, &Component::staticClass(), [](runtime::ClassBuilder<HealthComponent>& b) {
    b.constructor(componentConstructor<HealthComponent>());
})

}  // namespace tarnwick::engine::game
