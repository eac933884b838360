// What a step handler answers while a goal is solved: the candidate nodes of the step (one is
// chosen), whether the entity must walk there over the graph, optionally a complete route of
// its own, and how to choose among several candidates. A handler returns nullopt when the
// step cannot be planned now.
#pragma once

#include <optional>
#include <vector>

#include "engine/ai/AINode.h"

namespace tarnwick::engine::ai {

enum class AIStepStrategy {
    best,         // route to the cheapest reachable candidate
    prioritized,  // route to the first reachable candidate in array order
};

struct StepResult {
    std::vector<runtime::Ref<AINode>> nodes;  // a null entry makes the goal fail
    bool needsPhysicalNode = true;
    runtime::Ref<Plan> preplannedNodes;  // when set, used unchanged and `nodes` is not read
    AIStepStrategy strategy = AIStepStrategy::best;
};

}  // namespace tarnwick::engine::ai
