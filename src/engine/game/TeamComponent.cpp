/*
 * Binds the team component to the runtime's class system; its text form shows an empty name as
 * null, as the bound field does.
 */
#include "engine/game/TeamComponent.h"

#include "engine/game/Package.h"

namespace tarnwick::engine::game {

QUENDREL_DEFINE_CLASS(TeamComponent, &Component::staticClass(), [](runtime::ClassBuilder<TeamComponent>& b) {
    QUENDREL_FIELDS_AS(b, runtime::TextOrNull, name);
    b.constructor(componentConstructor<TeamComponent>());
})

std::string TeamComponent::toString() const { return "Team: " + (name.empty() ? std::string("null") : name); }

}  // namespace tarnwick::engine::game
