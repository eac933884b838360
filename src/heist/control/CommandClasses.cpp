/*
 * Calls the accessor of each command class once, so that the classes are known to the registry.
 */
#include "heist/control/CommandClasses.h"

#include "heist/control/DirectControlSystem.h"
#include "heist/control/DirectInputBehavior.h"
#include "heist/control/DirectInputSlideKillingFilter.h"
#include "heist/control/UserCommandNodes.h"
#include "heist/control/UserCommandSystem.h"

namespace vesker::control {

// The results are dropped because only the effect of the calls counts: `axisEnum`, for one, adds
// its enum on the first call and returns the same one afterwards.
void registerCommandClasses() {
    (void)PossibleAction::staticClass();
    (void)ActionVisualization::staticClass();
    (void)UserCommandAINode::staticClass();
    (void)UserCommandSystem::staticClass();
    (void)DirectControlSystem::staticClass();
    (void)DirectControlNode::nodeClass();
    (void)axisEnum();
    (void)DirectInputBehavior::staticClass();
    (void)DirectInputSlideKillingFilter::staticClass();
}

}  // namespace vesker::control
