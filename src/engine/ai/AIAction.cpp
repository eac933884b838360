/*
 * Builds the text form of an arc, writing null where there is no target node.
 */
#include "engine/ai/AIAction.h"

#include "runtime/Reflect.h"

namespace tarnwick::engine::ai {

std::string AIAction::toString() const {
    return "AIAction: \"" + name + "\" (" + runtime::numberToString(cost) + ") -> " +
           (targetNode ? targetNode->toString() : std::string("null"));
}

}  // namespace tarnwick::engine::ai
