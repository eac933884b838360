#include "heist/control/CommandClasses.h"

#include "heist/control/UserCommandNodes.h"
#include "heist/control/UserCommandSystem.h"

namespace vesker::control {

void registerCommandClasses() {
    (void)PossibleAction::staticClass();
    (void)ActionVisualization::staticClass();
    (void)UserCommandAINode::staticClass();
    (void)UserCommandSystem::staticClass();
}

}  // namespace vesker::control
