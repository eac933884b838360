/*
 * Mirrors a waypoint's cost and dynamic cost function onto the AINode it holds: the component
 * keeps its own copies for the getters, and each setter writes both sides so that they agree.
 */
#include "engine/ai/AIWaypointComponent.h"

#include "engine/ai/AIWaypointNode.h"
#include "engine/ai/Package.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::ai {

using runtime::Value;

QUENDREL_DEFINE_CLASS(AIWaypointComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<AIWaypointComponent>& b) {
                          using T = AIWaypointComponent;
                          QUENDREL_FIELDS(b, aiNode, _cost);
                          QUENDREL_PROPERTY(b, cost);
                          b.constructor(componentConstructor<T>());
                      })

AIWaypointComponent::AIWaypointComponent() : aiNode(runtime::make<AINode>()) {}

// Overwrites the node's cost with _cost, because the constructor makes the AINode without passing
// it one.
void AIWaypointComponent::constructed() { aiNode->cost = _cost; }

double AIWaypointComponent::get_cost() { return _cost; }

double AIWaypointComponent::set_cost(double value) {
    _cost = value;
    aiNode->cost = value;
    return value;
}

const DynamicCost& AIWaypointComponent::get_dynamicCost() { return _dynamicCost; }

void AIWaypointComponent::set_dynamicCost(DynamicCost fn) {
    // Copied here and moved only in the next step; the other order would leave the component with
    // a moved-from function.
    _dynamicCost = fn;
    aiNode->dynamicCost = std::move(fn);
}

std::string AIWaypointComponent::toString() const { return "AIWaypoint (" + runtime::numberToString(_cost) + ")"; }

QUENDREL_DEFINE_NODE(AIWaypointNode, waypoint, transform)

}  // namespace tarnwick::engine::ai
