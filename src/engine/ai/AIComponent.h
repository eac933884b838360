// An entity's AI state: its states and reactions, cooldowns, flags and timed flags, the state
// it is in with its current plan, the waypoint node it stands on and its target.
//
// State entries are the entity's own records (copies made when it takes its brain: "name",
// "steps", "maxDuration", "cooldown", "doNotOptimize", "conditions", "retainPlan"), into which
// the planner writes "currentPlan" (a Plan or null) for states that retain their plan.
// Reaction entries are the loaded reaction records themselves, shared by every entity.
//
// Other systems steer an entity's AI through `checkState`, `getStatePlan`, `replaceStatePlan`
// and a CheckStateAINode in the plan, and read `targetEntity`, `currentPlan` and the flags.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ecs/Component.h"
#include "ecs/core/Node.h"
#include "engine/ai/AINode.h"
#include "engine/ai/NamedValues.h"

namespace tarnwick::engine::ai {

class AIComponent : public Component {
    QUENDREL_CLASS(AIComponent)
public:
    AIComponent() = default;

    // Write: empties the map and copies the record's fields in (flags as booleans: true or a
    // non-zero number is true; timed flags as numbers, null 0). Read: the map as a record.
    virtual runtime::Value set_flagStates(const runtime::Value& values);
    virtual runtime::Value get_flagStates();
    virtual runtime::Value set_timedFlags(const runtime::Value& values);
    virtual runtime::Value get_timedFlags();

    // Set in the flag map, else a timed flag of 0 or more seconds left.
    virtual bool isFlagSet(std::string_view name) const;
    // The first state entry of the name, or null.
    virtual runtime::Record* getState(std::string_view name) const;
    // The plan kept in that state entry, or null.
    virtual Plan* getStatePlan(std::string_view name) const;
    virtual void forceNamedState(std::string_view name);
    // Installs the plan under the name ("Forced state" when null) with no state entry.
    virtual void forceNewState(runtime::Ref<Plan> plan, std::optional<std::string> name = std::nullopt);
    // Keeps the plan in the first entry of the name and runs it when that state is current.
    virtual void replaceStatePlan(runtime::Ref<Plan> plan, std::string_view name);
    // Forgets node, state, saved plans, target and flags; empties the current plan in place.
    virtual void reset();
    std::string toString() const override;

    std::vector<runtime::Ref<runtime::Record>> states;  // priority order
    NamedValues<double> cooldowns;                      // seconds left, per state or reaction name
    std::vector<runtime::Ref<runtime::Record>> reactions;
    runtime::Ref<AINode> currentNode;
    bool checkState = true;
    runtime::Ref<runtime::Record> currentState;  // null for a forced plan
    std::optional<std::string> currentStateName;
    double currentStateDuration = 0;
    runtime::Ref<Plan> currentPlan;
    double pathFindDelay = 0;  // set by definitions; the planner does not read it
    NamedValues<bool> _flagStates;
    NamedValues<double> _timedFlags;  // seconds left; set while 0 or more
    runtime::Ref<ecs::core::Entity> targetEntity;
    std::optional<std::string> brain;
};

// The planner's node: every entity with an AIComponent has one.
struct AIComponentNode : ecs::core::Node {
    AIComponent* ai = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

}  // namespace tarnwick::engine::ai
