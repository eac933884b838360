/*
 * Touches the class object of the engine's gameplay components, systems, nodes and enum in one
 * pass, so that they are defined before anything looks them up by name. The calls are made for
 * that effect alone, and their results are discarded. The sight, fog, pause and team component
 * classes come first, then the helper handles the rules: teams, destroyers, spawning and
 * cinematics.
 */
#include "engine/game/EngineGameClasses.h"

#include "engine/game/CinematicSystem.h"
#include "engine/game/DestroyerSystems.h"

#include "engine/game/FieldOfViewMarkerVisibilitySystem.h"
#include "engine/game/FieldOfViewSystem.h"
#include "engine/game/FogOfWarAreaVisibilitySystem.h"
#include "engine/game/FogOfWarSystem.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/PauseSystem.h"
#include "engine/game/SightComponents.h"
#include "engine/game/SpawnerSystem.h"
#include "engine/game/TeamComponent.h"
#include "engine/game/TeamSystem.h"

namespace tarnwick::engine::game {

namespace {

// The gameplay rules.
void registerRulesClasses() {
    (void)TeamSystem::staticClass();
    (void)TimerDestroyerComponent::staticClass();
    (void)DistanceDestroyerComponent::staticClass();
    (void)TimerDestroyerSystem::staticClass();
    (void)DistanceDestroyerSystem::staticClass();
    (void)spawnOrderEnum();
    (void)SpawnerComponent::staticClass();
    (void)SpawnerSystem::staticClass();
    (void)CinematicSystem::staticClass();
}

}  // namespace

// A new class with a runtime definition needs a line here or in the helper; otherwise nothing in
// this pass touches it.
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
    (void)PauseSystem::staticClass();
    (void)TeamComponent::staticClass();
    // Runs last, after the sight and team component classes.
    registerRulesClasses();
}

}  // namespace tarnwick::engine::game
