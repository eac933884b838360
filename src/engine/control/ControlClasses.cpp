/*
 * Gathers the folder's class registrations into one function, so that a lookup by class name can
 * find them.
 */
#include "engine/control/ControlClasses.h"

#include "engine/control/CameraControlSystem.h"
#include "engine/control/PointerDragSystem.h"
#include "engine/control/PointerStateResetSystem.h"
#include "engine/control/PointerSystem.h"
#include "engine/control/PointerTrackerSystem.h"
#include "engine/control/SelectableComponent.h"
#include "engine/control/CameraTrackerRemover.h"
#include "engine/control/KeyboardSelectionSystem.h"
#include "engine/control/GamepadSystem.h"
#include "engine/control/ClickAndSelectSystem.h"
#include "engine/control/ClickableComponent.h"

namespace tarnwick::engine::control {

// Asking a class for its static class object is what registers it, so the results are discarded on
// purpose. This has to run before a system resolves another by name: KeyboardSelectionSystem::init
// looks up ClickAndSelectSystem that way. A new class of this folder that must be found by name
// needs a line here.
void registerControlClasses() {
    (void)PointerSystem::staticClass();
    (void)PointerStateResetSystem::staticClass();
    (void)PointerTrackerComponent::staticClass();
    (void)PointerTrackerSystem::staticClass();
    (void)SelectableComponent::staticClass();
    (void)CameraControlComponent::staticClass();
    (void)CameraControlSystem::staticClass();
    (void)DraggableComponent::staticClass();
    (void)PointerDragSystem::staticClass();
    (void)CameraTrackerRemover::staticClass();
    (void)KeyboardSelectionSystem::staticClass();
    (void)GamepadComponent::staticClass();
    (void)Gamepad::staticClass();
    (void)GamepadSystem::staticClass();
    (void)ClickableComponent::staticClass();
    (void)ClickAndSelectSystem::staticClass();
}

}  // namespace tarnwick::engine::control
