// One node of the planner: a plan step (an entry of an entity's plan, carried out by the node
// handler registered for its exact class) and, the same object, a vertex of the decision graph
// (a waypoint that A* walks over). Every concrete plan step is a subclass.
//
// Ownership: nodes are shared through runtime::Ref by plans, the decision graph, step results
// and saved plans; a node lives while any of them holds it. `entity` holds its entity strongly
// so that `alive` stays readable after the entity left the engine (the planner drops dead
// nodes at its next `gc`). A node never keeps a pointer into a transform: an entity node reads
// the transform's world position each time it is asked.
//
// A* keeps its per-search state in arrays of its own (AStar.h) and at the end of a search
// writes `distance`, `heuristic` and `inQueue` back onto every node it reached. `position` is
// kept for the files that read it; the search does not use it.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ecs/core/Entity.h"
#include "engine/ai/DistanceCache.h"
#include "engine/ai/StepParams.h"
#include "engine/ai/fwd.h"
#include "engine/core/TransformComponent.h"
#include "geom/Vec2.h"
#include "runtime/Bind.h"

namespace tarnwick::engine::ai {

class AINode;

// The one-way dead mark of a node (`killme`): reads and is set as a bool, and every setting
// from clear to set is counted, so that the planner walks its graph for dead nodes only
// after a node was marked.
class DeadMark {
public:
    DeadMark& operator=(bool dead) {
        marks_ += dead && !dead_;
        dead_ = dead;
        return *this;
    }
    operator bool() const { return dead_; }
    // Nodes marked since the program started.
    static std::uint64_t marks() { return marks_; }

private:
    bool dead_ = false;
    static inline std::uint64_t marks_ = 0;
};

// Cost function of a node: (entity planning, node come from or null, this node) -> a number
// added to the arc's cost factor, -1 for impassable; nullopt counts as 0.
using DynamicCost = std::function<std::optional<double>(ecs::core::Entity*, AINode*, AINode*)>;

// A node's cost: reads and is set as a number. Setting it also updates the copy the graph
// keeps for its searches (DecisionGraph::SearchNode), so that a search does not have to
// visit every node it reaches only to read its cost.
class NodeCost {
public:
    explicit NodeCost(AINode& owner) : owner_(&owner) {}
    NodeCost(const NodeCost&) = delete;
    NodeCost& operator=(const NodeCost& other) { return *this = other.value_; }
    NodeCost& operator=(double value);
    operator double() const { return value_; }

private:
    double value_ = 0;
    AINode* owner_;
};

// A node's cost function, called and set as a DynamicCost; setting it also updates the
// graph's copy (whether the node has one), as NodeCost does.
class NodeCostFunction {
public:
    explicit NodeCostFunction(AINode& owner) : owner_(&owner) {}
    NodeCostFunction(const NodeCostFunction&) = delete;
    NodeCostFunction& operator=(const NodeCostFunction&) = delete;
    NodeCostFunction& operator=(DynamicCost fn);
    explicit operator bool() const { return static_cast<bool>(fn_); }
    std::optional<double> operator()(ecs::core::Entity* who, AINode* from, AINode* to) const { return fn_(who, from, to); }

private:
    DynamicCost fn_;
    AINode* owner_;
};

class AINode : public runtime::Object {
    QUENDREL_CLASS(AINode)
public:
    explicit AINode(ecs::core::Entity* entity = nullptr, std::optional<geom::Vec2> position = std::nullopt);
    ~AINode() override;

    static int nextNodeId();
    static int nodeIdCounter;  // 0 at program start; never reset

    // The entity's TransformComponent, looked up on first read and then cached.
    virtual core::TransformComponent* get_transform();
    // The fixed position of an entity-less node, else the transform's current world position;
    // nullopt for a node with neither.
    virtual std::optional<geom::Vec2> getPosition();
    // distance and heuristic 0, inQueue false.
    virtual void reset();
    // Straight-line distance to another entity node, computed once per pair and direction
    // and then kept (later moves do not change it); 0 when either node has no entity.
    virtual double distanceTo(AINode& other);
    virtual double calculateDistanceTo(AINode& other);
    // 1 when this node's heuristic is smaller, -1 when larger, 0 on ties and NaN.
    virtual int compare(const AINode& other) const;
    // The step entry that recreates this node: {"name", "params"}.
    virtual runtime::Value toStep();
    std::string toString() const override;

    // Also updates the graph's copy (whether the node has an entity): the entity is set here.
    void setEntity(ecs::core::Entity* e);
    ecs::core::Entity* getEntity() const { return entity.get(); }

    runtime::Ref<ecs::core::Entity> entity;
    // What a search reads of a node: cost and cost function (of which the graph keeps a
    // copy), the distances and the id other nodes key theirs by.
    NodeCost cost{*this};
    NodeCostFunction dynamicCost{*this};  // empty: none
    DistanceCache distanceCache;  // never cleared
    int id;
    int position = -1;        // heap slot, -1 when not in a heap
    double distance = std::numeric_limits<double>::quiet_NaN();
    double heuristic = std::numeric_limits<double>::quiet_NaN();
    bool inQueue = false;
    GraphNode* node = nullptr;  // the decision-graph node holding this node; null outside the graph
    DeadMark killme;            // one-way: used up or dead
    bool continuousExecution = false;
    runtime::Ref<core::TransformComponent> _transform;
    std::optional<geom::Vec2> _position;
};

// A plan: the dense array of steps, the step being executed first. Shared between the
// AIComponent that runs it and, for a state that retains its plan, the state's entry.
class Plan : public runtime::Object {
    QUENDREL_CLASS(Plan)
public:
    Plan() { steps.reserve(8); }
    explicit Plan(std::vector<runtime::Ref<AINode>> s) : steps(std::move(s)) {}
    std::string toString() const override;

    bool empty() const { return steps.empty(); }
    int length() const { return static_cast<int>(steps.size()); }
    AINode* first() const { return steps.empty() ? nullptr : steps.front().get(); }
    AINode* last() const { return steps.empty() ? nullptr : steps.back().get(); }
    void removeFirst() { steps.erase(steps.begin()); }
    void push(runtime::Ref<AINode> n) { steps.push_back(std::move(n)); }
    void clear() { steps.clear(); }
    runtime::Ref<Plan> copy() const { return runtime::make<Plan>(steps); }

    std::vector<runtime::Ref<AINode>> steps;
};

// The params of "gotoWaypoint", the step entry of a plain waypoint node (the path
// follower's step).
struct GotoWaypointStep {
    static constexpr const char* stepName = "gotoWaypoint";
    runtime::Ref<AINode> waypoint;
    QUENDREL_PARAMS(waypoint)
};

// The step that makes its entity choose its state again when the plan reaches it.
class CheckStateAINode : public AINode {
    QUENDREL_CLASS(CheckStateAINode)
public:
    CheckStateAINode() = default;
    runtime::Value toStep() override;  // {"name": "checkState"}
};

}  // namespace tarnwick::engine::ai

namespace runtime {
// A node's cost is a number to the scripts.
template <>
struct Convert<tarnwick::engine::ai::NodeCost> : Convert<double> {};
}  // namespace runtime
