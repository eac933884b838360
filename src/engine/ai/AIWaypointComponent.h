// Makes an entity a waypoint of the decision graph. Hotspots and doors extend it with nodes
// of their own AINode classes (set `aiNode` in their constructor).
#pragma once

#include "ecs/Component.h"
#include "engine/ai/AINode.h"

namespace tarnwick::engine::ai {

class AIWaypointComponent : public Component {
    QUENDREL_CLASS(AIWaypointComponent)
public:
    AIWaypointComponent();

    virtual double get_cost();
    // Also writes aiNode->cost.
    virtual double set_cost(double value);
    virtual const DynamicCost& get_dynamicCost();
    // Also writes aiNode->dynamicCost.
    virtual void set_dynamicCost(DynamicCost fn);
    std::string toString() const override;  // "AIWaypoint (cost)"

    runtime::Ref<AINode> aiNode;
    double _cost = 0;
    DynamicCost _dynamicCost;

protected:
    void constructed() override;
};

}  // namespace tarnwick::engine::ai
