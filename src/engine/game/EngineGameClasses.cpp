#include "engine/game/EngineGameClasses.h"

#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/HealthComponent.h"
#include "engine/game/TeamComponent.h"

namespace tarnwick::engine::game {

void registerEngineGameClasses() {
    (void)FogOfWarTargetComponent::staticClass();
    (void)HealthComponent::staticClass();
    (void)TeamComponent::staticClass();
}

}  // namespace tarnwick::engine::game
