/*
 * Calls the static class accessor of each listed component, step and system, and the node accessor
 * of each listed node, so that they enter the registry together. The results are discarded, since
 * the calls are made for that effect alone.
 */
#include "heist/ui/UiClasses.h"

#include "heist/ui/CharacterInfoSystem.h"
#include "heist/ui/CharacterMenuSystem.h"
#include "heist/ui/OffscreenAlertSystem.h"
#include "heist/ui/VeskerEscMenuSystem.h"
#include "heist/ui/VeskerHUDSystem.h"

namespace vesker::ui {

void registerUiClasses() {
    (void)OffscreenAlertComponent::staticClass();
    (void)FragCounterComponent::staticClass();
    (void)OffscreenAlertAINode::staticClass();
    (void)OffscreenAlertSystem::staticClass();
    (void)CharacterMenuSystem::staticClass();
    (void)CharacterInfoSystem::staticClass();
    (void)VeskerHUDSystem::staticClass();
    (void)VeskerEscMenuSystem::staticClass();
    (void)LooterHUDNode::nodeClass();
    (void)CharacterNode::nodeClass();
    (void)BodyNode::nodeClass();
}

}  // namespace vesker::ui
