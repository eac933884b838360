#include "engine/game/EngineGameClasses.h"

#include "engine/game/FieldOfViewMarkerVisibilitySystem.h"
#include "engine/game/FieldOfViewSystem.h"
#include "engine/game/FogOfWarSystem.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/HealthComponent.h"
#include "engine/game/PauseSystem.h"
#include "engine/game/SightComponents.h"
#include "engine/game/TeamComponent.h"

namespace tarnwick::engine::game {

void registerEngineGameClasses() {
    (void)FieldOfViewComponent::staticClass();
    (void)FieldOfViewMarkerComponent::staticClass();
    (void)SetRelayStateAINode::staticClass();
    (void)FieldOfViewSystem::staticClass();
    (void)FieldOfViewMarkerVisibilitySystem::staticClass();
    (void)FogOfWarTargetComponent::staticClass();
    (void)FogOfWarObserverComponent::staticClass();
    (void)FogOfWarSystem::staticClass();
    (void)HealthComponent::staticClass();
    (void)PauseSystem::staticClass();
    (void)TeamComponent::staticClass();
}

}  // namespace tarnwick::engine::game
