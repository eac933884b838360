#include "heist/ui/UiClasses.h"

#include "heist/ui/CharacterInfoSystem.h"
#include "heist/ui/CharacterMenuSystem.h"
#include "heist/ui/OffscreenAlertSystem.h"

namespace vesker::ui {

void registerUiClasses() {
    (void)OffscreenAlertComponent::staticClass();
    (void)FragCounterComponent::staticClass();
    (void)OffscreenAlertAINode::staticClass();
    (void)OffscreenAlertSystem::staticClass();
    (void)CharacterMenuSystem::staticClass();
    (void)CharacterInfoSystem::staticClass();
}

}  // namespace vesker::ui
