// Least-cost routes over the decision graph: to one target (`find`), to the first reachable
// of several in priority order (`findPrioritized`), and to the cheapest of several
// (`findBest`, routes dearer than 100000 never returned, ties to the later target).
//
// Cost of entering node n from m: distanceTo(m, n) × (arc cost + n's cost function) + n's
// cost; a cost function answering -1 makes the arc impassable for that search. The heuristic
// is the straight-line distance to the target. A node is re-parented only by a strictly
// cheaper route, so of two equal routes the one found first wins. The open set is a binary
// heap of AINodes (slot in AINode::position) whose entries move up when a cheaper route to
// them is found, so the cheapest open node is always expanded next.
//
// The searches mark the shared graph and keep their working state in the object: they must
// not overlap (a cost function must not start another search).
#pragma once

#include <vector>

#include "engine/ai/DecisionGraph.h"

namespace tarnwick::engine::ai {

// The open set: a binary max-heap by AINode::compare (the smallest heuristic on top). It is
// emptied at the end of every search, so it never holds a node between searches.
class NodeHeap {
public:
    void clear();
    void add(AINode* n);
    AINode* pop();
    // Moves a node already in the heap up after its heuristic fell.
    void decreased(AINode* n);
    int size() const { return static_cast<int>(items_.size()); }

private:
    void up(int i);
    void down(int i);
    std::vector<AINode*> items_;
};

class AStar {
public:
    explicit AStar(DecisionGraph* graph) : graph(graph) {}

    void free();
    bool findPrioritized(AINode* source, const std::vector<runtime::Ref<AINode>>& targets,
                         ecs::core::Entity* context, Plan& path, bool ignoreDynamicCost = false);
    runtime::Ref<Plan> findBest(AINode* source, const std::vector<runtime::Ref<AINode>>& targets,
                                ecs::core::Entity* context, bool ignoreDynamicCost = false);
    // Appends the route source..target (inclusive) to `path` when one exists.
    bool find(AINode* source, AINode* target, ecs::core::Entity* context, Plan& path,
              bool ignoreDynamicCost = false);

    static constexpr double kBestBound = 100000.0;

    DecisionGraph* graph;
    NodeHeap queue;
    bool pathExists = false;
};

}  // namespace tarnwick::engine::ai
