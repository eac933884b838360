// State solving: a goal's step list becomes a plan, the walk between the places where steps
// happen chained over the decision graph with A*.
//
// Step nodes not yet in the graph get a graph node for the call, hung by one two-way arc of
// cost 1 from the current node (so they never open routes between waypoints). On failure
// they are marked dead and leave at the next gc; on success they stay until the step that
// carries them out marks them dead.
#include "engine/ai/AISystem.h"

namespace tarnwick::engine::ai {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
namespace v = runtime::content;

namespace {
// Appends a route, without its first node when that repeats the plan's last node.
void appendRoute(Plan& plan, const Plan& route) {
    auto from = route.steps.begin();
    if (!plan.empty() && !route.empty() && route.first() == plan.last()) ++from;
    plan.steps.insert(plan.steps.end(), from, route.steps.end());
}
}  // namespace

Ref<Plan> AISystem::solveState(const runtime::Record* goal, AINode* startNode, Entity* entity, Entity* triggering,
                               bool ignoreDynamicCost) {
    if (!goal) return nullptr;
    runtime::Array* steps = v::array(goal->get("steps"));
    if (!steps || steps->length() == 0) return nullptr;

    plannedSteps.clear();
    temporaryNodes_.clear();
    AINode* current = nullptr;
    bool physical = false;
    auto fail = [this]() -> Ref<Plan> {
        for (const auto& n : temporaryNodes_) n->killme = true;
        temporaryNodes_.clear();
        plannedSteps.clear();
        return nullptr;
    };

    for (int i = 0; i < steps->length(); ++i) {
        const Value entry = steps->get(i);
        const StepHandler* handler = stepHandler(v::text(v::get(entry, "name")));
        if (!handler) continue;
        std::optional<StepResult> result = (*handler)(v::get(entry, "params"), entity, triggering);
        if (!result) return fail();

        if (!physical && result->needsPhysicalNode) {
            if (!startNode) return fail();  // nowhere to walk from
            plannedSteps.push(Ref<AINode>(startNode));
            current = startNode;
            physical = true;
        }

        if (result->preplannedNodes) {
            appendRoute(plannedSteps, *result->preplannedNodes);
        } else {
            if (result->nodes.empty()) return fail();
            for (const auto& n : result->nodes)
                if (!n) return fail();
            for (const auto& n : result->nodes) {
                if (n->node) continue;
                GraphNode* g = createGraphNode(n.get());
                if (current && current->node) decisionGraph->addMutualArc(current->node, g, 1);
                temporaryNodes_.push_back(n);
            }
            if (current) {
                Ref<Plan> route = solveGraph(current, *result, entity, ignoreDynamicCost);
                if (!route || route->empty()) return fail();
                appendRoute(plannedSteps, *route);
            } else {
                plannedSteps.push(result->nodes.front());
            }
        }
        current = plannedSteps.last();
    }

    temporaryNodes_.clear();
    if (plannedSteps.empty()) return nullptr;
    if (!v::truthy(goal->get("doNotOptimize")))
        for (std::size_t k = 0; k < planOptimizerCallbacks.size(); ++k) planOptimizerCallbacks[k](plannedSteps, entity);
    Ref<Plan> out = plannedSteps.copy();
    plannedSteps.clear();
    return out;
}

Ref<Plan> AISystem::solveGraph(AINode* startNode, const StepResult& result, Entity* context, bool ignoreDynamicCost) {
    if (result.nodes.size() == 1) {
        auto route = runtime::make<Plan>();
        aStar->find(startNode, result.nodes.front().get(), context, *route, ignoreDynamicCost);
        return route;
    }
    if (result.strategy == AIStepStrategy::prioritized) {
        auto route = runtime::make<Plan>();
        aStar->findPrioritized(startNode, result.nodes, context, *route, ignoreDynamicCost);
        return route;
    }
    return aStar->findBest(startNode, result.nodes, context, ignoreDynamicCost);
}

}  // namespace tarnwick::engine::ai
