// The planner's directed graph of AINodes (one per level).
//
// Nodes are owned by the graph and hold their AINode (`val`) strongly; AINode::node points
// back while the node is in the graph and is cleared when it leaves, so the graph never holds
// a removed node and a removed node holds no graph state. New nodes go to the head of the node
// list; a node's arcs are walked most recent first. Each node also records the nodes whose
// arcs lead to it, so removing a node removes every arc into it, one-way arcs included, and a
// search can never walk into a removed waypoint.
//
// Every node also has a dense index (0 .. size-1; a removed node's index goes to the node last
// in the index), and every arc the index of the node it leads to, so that a search keeps its
// per-node state in arrays indexed by them.
#pragma once

#include <limits>
#include <span>
#include <vector>

#include "engine/ai/AINode.h"

namespace tarnwick::engine::ai {

struct GraphNode;

struct GraphArc {
    GraphNode* node;  // the node the arc leads to
    double cost;      // cost factor
    int to;           // its dense index
    // The straight-line length the search took for the arc (AINode::distanceTo of its ends,
    // which never changes once taken), NaN until a search needed it.
    double length = std::numeric_limits<double>::quiet_NaN();
};

struct GraphNode {
    runtime::Ref<AINode> val;
    // Outgoing arcs in order of creation; walked from the back (most recent first).
    std::vector<GraphArc> arcs;
    // Nodes with an arc to this one (one entry per arc).
    std::vector<GraphNode*> inbound;
    int index = -1;             // dense, see above
    int planSlot = -1;          // in the graph's plan steps, -1 when not one
    GraphNode* next = nullptr;  // the graph's node list
    GraphNode* previous = nullptr;

    GraphArc* arcTo(const GraphNode* target);
};

class DecisionGraph {
public:
    DecisionGraph() = default;
    ~DecisionGraph();
    DecisionGraph(const DecisionGraph&) = delete;
    DecisionGraph& operator=(const DecisionGraph&) = delete;

    // A new node holding `val`, at the head of the node list; sets val->node.
    GraphNode* addNode(runtime::Ref<AINode> val);
    // Takes the node out with every arc from and to it, clears val->node and frees the node.
    void removeNode(GraphNode* node);
    void addSingleArc(GraphNode* from, GraphNode* to, double cost);
    void addMutualArc(GraphNode* a, GraphNode* b, double cost);
    // Takes out the arc from `from` to `to`, if there is one; the other direction stays.
    void removeArc(GraphNode* from, GraphNode* to);
    void clear();

    // Plan steps: nodes a plan hung into the graph for its own steps (AISystem::solveState).
    void addPlanStep(GraphNode* node);
    const std::vector<GraphNode*>& planSteps() const { return planSteps_; }

    GraphNode* head() const { return head_; }
    int size() const { return static_cast<int>(nodes_.size()); }
    // The node of a dense index, its AINode and its arcs (valid until its arcs change).
    GraphNode* at(int index) const { return nodes_[static_cast<std::size_t>(index)]; }
    AINode* valAt(int index) const { return vals_[static_cast<std::size_t>(index)]; }
    std::span<GraphArc> arcsAt(int index) const { return arcs_[static_cast<std::size_t>(index)]; }

private:
    void moveLastInto(int index);
    void arcsChanged(GraphNode* node) { arcs_[static_cast<std::size_t>(node->index)] = node->arcs; }

    GraphNode* head_ = nullptr;
    std::vector<GraphNode*> nodes_;  // by dense index
    std::vector<AINode*> vals_;      // nodes_[i]->val, read by the searches without the hop
    std::vector<std::span<GraphArc>> arcs_;  // nodes_[i]->arcs, likewise
    std::vector<GraphNode*> planSteps_;
};

}  // namespace tarnwick::engine::ai
