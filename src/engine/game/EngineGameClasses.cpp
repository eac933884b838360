#include "engine/game/EngineGameClasses.h"

#include "engine/game/CinematicSystem.h"
#include "engine/game/DamageComponents.h"
#include "engine/game/DamageSystem.h"
#include "engine/game/DestroyerSystems.h"

#include "engine/game/FieldOfViewMarkerVisibilitySystem.h"
#include "engine/game/FieldOfViewSystem.h"
#include "engine/game/FogOfWarAreaVisibilitySystem.h"
#include "engine/game/FogOfWarSystem.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/HealthBarSystem.h"
#include "engine/game/HealthComponent.h"
#include "engine/game/IndicatorSystem.h"
#include "engine/game/PauseSystem.h"
#include "engine/game/SightComponents.h"
#include "engine/game/SpawnerSystem.h"
#include "engine/game/TeamComponent.h"
#include "engine/game/TeamSystem.h"

namespace tarnwick::engine::game {

namespace {

// The gameplay rules.
void registerRulesClasses() {
    (void)damageTypeEnum();
    (void)DamageComponent::staticClass();
    (void)CollisionDamageComponent::staticClass();
    (void)HealthGiverComponent::staticClass();
    (void)BodyComponent::staticClass();
    (void)DamageSystem::staticClass();
    (void)TeamSystem::staticClass();
    (void)TimerDestroyerComponent::staticClass();
    (void)DistanceDestroyerComponent::staticClass();
    (void)TimerDestroyerSystem::staticClass();
    (void)DistanceDestroyerSystem::staticClass();
    (void)spawnOrderEnum();
    (void)SpawnerComponent::staticClass();
    (void)SpawnerSystem::staticClass();
    (void)HealthBarComponent::staticClass();
    (void)HealthBarSystem::staticClass();
    (void)CinematicSystem::staticClass();
    (void)IndicatorComponent::staticClass();
    (void)IndicatorSystem::staticClass();
}

}  // namespace

void registerEngineGameClasses() {
    (void)FieldOfViewComponent::staticClass();
    (void)FieldOfViewMarkerComponent::staticClass();
    (void)SetRelayStateAINode::staticClass();
    (void)FieldOfViewSystem::staticClass();
    (void)FieldOfViewMarkerVisibilitySystem::staticClass();
    (void)FogOfWarTargetComponent::staticClass();
    (void)FogOfWarObserverComponent::staticClass();
    (void)FogOfWarSystem::staticClass();
    (void)RaySourceComponent::staticClass();
    (void)RayTargetComponent::staticClass();
    (void)FogOfWarAreaVisibilitySystem::staticClass();
    (void)HealthComponent::staticClass();
    (void)PauseSystem::staticClass();
    (void)TeamComponent::staticClass();
    registerRulesClasses();
}

}  // namespace tarnwick::engine::game
