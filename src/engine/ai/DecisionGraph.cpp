#include "engine/ai/DecisionGraph.h"

#include <algorithm>

namespace tarnwick::engine::ai {

GraphArc* GraphNode::arcTo(const GraphNode* target) {
    for (GraphArc& a : arcs)
        if (a.node == target) return &a;
    return nullptr;
}

DecisionGraph::~DecisionGraph() { clear(); }

GraphNode* DecisionGraph::addNode(runtime::Ref<AINode> val) {
    auto* n = new GraphNode();
    n->val = std::move(val);
    if (n->val) n->val->node = n;
    n->next = head_;
    if (head_) head_->previous = n;
    head_ = n;
    ++size_;
    return n;
}

namespace {
void eraseOne(std::vector<GraphNode*>& v, GraphNode* n) {
    auto it = std::find(v.begin(), v.end(), n);
    if (it != v.end()) v.erase(it);
}
}  // namespace

void DecisionGraph::removeNode(GraphNode* n) {
    // Arcs out of the node: the targets forget it as a source.
    for (GraphArc& a : n->arcs) eraseOne(a.node->inbound, n);
    // Arcs into it, one-way ones included: their sources drop them.
    for (GraphNode* src : n->inbound)
        std::erase_if(src->arcs, [n](const GraphArc& a) { return a.node == n; });
    if (n->previous)
        n->previous->next = n->next;
    else
        head_ = n->next;
    if (n->next) n->next->previous = n->previous;
    if (n->val && n->val->node == n) n->val->node = nullptr;
    --size_;
    delete n;
}

void DecisionGraph::addSingleArc(GraphNode* from, GraphNode* to, double cost) {
    from->arcs.push_back({to, cost});
    to->inbound.push_back(from);
}

void DecisionGraph::addMutualArc(GraphNode* a, GraphNode* b, double cost) {
    addSingleArc(a, b, cost);
    addSingleArc(b, a, cost);
}

void DecisionGraph::removeArc(GraphNode* from, GraphNode* to) {
    auto it = std::find_if(from->arcs.begin(), from->arcs.end(), [to](const GraphArc& a) { return a.node == to; });
    if (it == from->arcs.end()) return;
    from->arcs.erase(it);
    eraseOne(to->inbound, from);
}

void DecisionGraph::clear() {
    while (head_) {
        GraphNode* n = head_;
        head_ = n->next;
        if (n->val && n->val->node == n) n->val->node = nullptr;
        delete n;
    }
    size_ = 0;
}

}  // namespace tarnwick::engine::ai
