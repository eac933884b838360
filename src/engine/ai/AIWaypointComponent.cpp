#include "engine/ai/AIWaypointComponent.h"

#include "engine/ai/AIWaypointNode.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::ai {

using runtime::Value;

QUENDREL_DEFINE_CLASS(AIWaypointComponent, "tarnwick.engine.ai.AIWaypointComponent", &Component::staticClass(),
                      [](runtime::ClassBuilder<AIWaypointComponent>& b) {
                          using T = AIWaypointComponent;
                          b.field("aiNode", &T::aiNode);
                          b.field("_cost", &T::_cost);
                          b.method("get_cost", &T::get_cost);
                          b.method("set_cost", &T::set_cost);
                          b.constructor(componentConstructor<T>());
                      })

AIWaypointComponent::AIWaypointComponent() : aiNode(runtime::make<AINode>()) {}

void AIWaypointComponent::constructed() { aiNode->cost = _cost; }

double AIWaypointComponent::get_cost() { return _cost; }

double AIWaypointComponent::set_cost(double value) {
    _cost = value;
    aiNode->cost = value;
    return value;
}

const DynamicCost& AIWaypointComponent::get_dynamicCost() { return _dynamicCost; }

void AIWaypointComponent::set_dynamicCost(DynamicCost fn) {
    _dynamicCost = fn;
    aiNode->dynamicCost = std::move(fn);
}

std::string AIWaypointComponent::toString() const { return "AIWaypoint (" + runtime::numberToString(_cost) + ")"; }

const ecs::core::NodeClass& AIWaypointNode::nodeClass() {
    static const auto cls = ecs::core::NodeClass::make<AIWaypointNode>(
        "tarnwick.engine.ai.AIWaypointNode",
        {ecs::core::NodeClass::field<&AIWaypointNode::waypoint>("waypoint"),
         ecs::core::NodeClass::field<&AIWaypointNode::transform>("transform")});
    return cls;
}

}  // namespace tarnwick::engine::ai
