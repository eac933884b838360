/*
 * Calls staticClass on the damage, health, body, health bar and indicator classes, and
 * damageTypeEnum, purely for the effect of the call, so the results are discarded. A class added
 * to these rules needs its own line here.
 */
#include "heist/rules/RulesClasses.h"

#include "heist/rules/DamageComponents.h"
#include "heist/rules/DamageSystem.h"
#include "heist/rules/HealthBarSystem.h"
#include "heist/rules/HealthComponent.h"
#include "heist/rules/IndicatorSystem.h"

namespace vesker::rules {

void registerHeistRulesClasses() {
    (void)HealthComponent::staticClass();
    (void)tarnwick::engine::game::damageTypeEnum();
    (void)DamageComponent::staticClass();
    (void)CollisionDamageComponent::staticClass();
    (void)HealthGiverComponent::staticClass();
    (void)BodyComponent::staticClass();
    (void)DamageSystem::staticClass();
    (void)HealthBarComponent::staticClass();
    (void)HealthBarSystem::staticClass();
    (void)IndicatorComponent::staticClass();
    (void)IndicatorSystem::staticClass();
}

}  // namespace vesker::rules
