/*
 * Brings the data components and the two enumerations into the runtime's registry in one call.
 * Each class is described in its own source file, and the function here only asks for each class
 * object in turn. The includes are needed for those calls alone, since no component is created
 * here.
 */
#include "heist/components/ComponentsClasses.h"

#include "heist/components/AIPlanVisualizationComponent.h"
#include "heist/components/ActionableComponent.h"
#include "heist/components/CarComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/CircuitComponent.h"
#include "heist/components/DamageType.h"
#include "heist/components/DirectControlComponent.h"
#include "heist/components/DisguiseComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LOSVisualizationComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/components/LootableComponent.h"
#include "heist/components/SkillComponent.h"
#include "heist/components/SpeakerComponent.h"
#include "heist/components/SpecialActionComponent.h"
#include "heist/components/UnlockComponents.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/components/WeaponComponent.h"

namespace vesker::components {

// Names each class and enumeration outright, so that registration does not depend on which of them
// other code happens to use first. The calls are made for their effect, and the casts to void drop
// the returned references. The enumerations sit in function-local statics, so a repeated call does
// not add them again. A new data component needs its include above and its line here.
void registerComponentsClasses() {
    (void)equipmentSlotEnum();
    (void)tarnwick::engine::game::damageTypeEnum();
    (void)ItemComponent::staticClass();
    (void)InventoryComponent::staticClass();
    (void)WeaponComponent::staticClass();
    (void)CarComponent::staticClass();
    (void)UnlockTargetComponent::staticClass();
    (void)UnlockComponent::staticClass();
    (void)SpecialActionComponent::staticClass();
    (void)SpokenText::staticClass();
    (void)SpeakerComponent::staticClass();
    (void)ObjectiveComponent::staticClass();
    (void)MemoComponent::staticClass();
    (void)GoonSpawnComponent::staticClass();
    (void)DisguiseComponent::staticClass();
    (void)CharacterMenuComponent::staticClass();
    (void)CharacterInfoComponent::staticClass();
    (void)AIPlanVisualizationComponent::staticClass();
    (void)CircuitComponent::staticClass();
    (void)LOSVisualizationComponent::staticClass();
    (void)LootableComponent::staticClass();
    (void)PackableComponent::staticClass();
    (void)SkillComponent::staticClass();
    (void)control::ActionableComponent::staticClass();
    (void)control::DirectControlComponent::staticClass();
    (void)control::UserCommandComponent::staticClass();
}

}  // namespace vesker::components
