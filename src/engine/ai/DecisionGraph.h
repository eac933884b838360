// The planner's directed graph of AINodes (one per level).
//
// Nodes are owned by the graph and hold their AINode (`val`) strongly; AINode::node points
// back while the node is in the graph and is cleared when it leaves, so the graph never holds
// a removed node and a removed node holds no graph state. New nodes go to the head of the node
// list; a node's arcs are walked most recent first. Each node also records the nodes whose
// arcs lead to it, so removing a node removes every arc into it, one-way arcs included, and a
// search can never walk into a removed waypoint.
#pragma once

#include <vector>

#include "engine/ai/AINode.h"

namespace tarnwick::engine::ai {

struct GraphNode;

struct GraphArc {
    GraphNode* node;  // the node the arc leads to
    double cost;      // cost factor
};

struct GraphNode {
    runtime::Ref<AINode> val;
    // Outgoing arcs in order of creation; walked from the back (most recent first).
    std::vector<GraphArc> arcs;
    // Nodes with an arc to this one (one entry per arc).
    std::vector<GraphNode*> inbound;
    bool marked = false;
    GraphNode* parent = nullptr;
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

    GraphNode* head() const { return head_; }
    int size() const { return size_; }

private:
    GraphNode* head_ = nullptr;
    int size_ = 0;
};

}  // namespace tarnwick::engine::ai
