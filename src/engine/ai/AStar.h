// Least-cost routes over the decision graph: to one target (`find`), to the first reachable
// of several in priority order (`findPrioritized`), and to the cheapest of several
// (`findBest`, routes dearer than 100000 never returned, ties to the later target).
//
// Cost of entering node n from m: distanceTo(m, n) × (arc cost + n's cost function) + n's
// cost; a cost function answering -1 makes the arc impassable for that search. The heuristic
// is the straight-line distance to the target. A node is re-parented only by a strictly
// cheaper route, so of two equal routes the one found first wins. The open set is a binary
// heap whose entries move up when a cheaper route to them is found, so the cheapest open node
// is always expanded next; of equal entries the heap keeps the order of their arrival along
// each of its paths.
//
// A search keeps its per-node state (cost, parent, closed, heap slot) in arrays indexed by
// the graph's dense node indices and stamped with the search's generation: a node the search
// has not touched has the stamp of an older one, so no search walks the whole graph to reset
// it. A node's cost and whether it has a cost function are read from the graph's copy
// (SearchNode) once per search, when the search first reaches it, its distance to the target
// when it is first given a route; an arc's length once for good (GraphArc).
// At its end a search writes its values back, once, onto the AINodes it reached: `distance`
// (the cost of the best route found to the node), `heuristic` (that cost plus the straight
// line to the target) and `inQueue` (still open), 0, 0 and false for a node reached only by
// arcs it could not take; the nodes the search before had written and this one did not reach
// go back to 0, 0 and false, as a search that reset the whole graph would leave them, also
// when another node's removal gave them a new dense index meanwhile.
//
// The searches keep their working state in the object: they must not overlap (a cost function
// must not start another search) and must not change the graph.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/ai/DecisionGraph.h"

namespace tarnwick::engine::ai {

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
    bool pathExists = false;

protected:
    // The three steps of `find`, which a benchmark times one by one: the search itself
    // (setting `pathExists`), the write-back of its figures onto the AINodes, and the route,
    // appended to `path`. `find` clears the open set between the last two.
    void search(AINode& source, AINode& target, ecs::core::Entity* context, bool ignoreDynamicCost);
    void writeBack();
    void appendRoute(const AINode& source, const AINode& target, Plan& path);

private:
    // One node's state in the current search; stale (a fresh node) when `generation` differs.
    // Its cost and cost function are read from the graph's SearchNode at each arc into it.
    struct Visit {
        double cost;       // of the best route found so far
        double toTarget;   // straight-line distance to the target, NaN until needed
        int parent;        // dense index, -1 before a route reached the node
        int slot;          // in the heap, -1 outside it
        std::uint16_t generation;  // small, so that a visit takes half a cache line
        bool closed;
    };
    struct Open {
        double estimate;  // cost + distance to the target
        int node;
    };

    // Distances to the target by dense index, kept across searches to the same target.
    struct TargetDistance {
        double distance = 0;
        int node = 0;  // the AINode's id (never 0), 0 when empty
        std::uint32_t stamp = 0;
    };

    void begin();
    void aimAt(const AINode& target);
    double distanceToTarget(int index, AINode& target);
    void prefetchEnds(std::span<SearchArc> arcs) const;
    void prefetchArcs(int node);
    Visit& touch(int node);
    void followRemovals();
    void relax(int from, SearchArc& arc, AINode& target, ecs::core::Entity* context, bool ignoreDynamicCost);
    void push(int node, double estimate);
    int pop();
    void up(int slot);
    void down(int slot);
    void place(int slot, const Open& entry);

    std::vector<Visit> visits_;
    std::vector<int> touched_;  // the nodes this search reached, in the order it did
    std::vector<int> route_;    // the route found, target first
    // What the previous search wrote: a node's index and AINode (the index is taken again
    // only while the graph still holds that node there).
    std::vector<std::pair<int, const AINode*>> written_;
    std::vector<int> writtenAt_;  // followRemovals' place of each index in written_, -1 for none
    std::vector<Open> heap_;
    std::uint16_t generation_ = 0;
    std::vector<TargetDistance> toTarget_;
    int targetId_ = 0;
    std::uint32_t targetStamp_ = 0;
};

}  // namespace tarnwick::engine::ai
