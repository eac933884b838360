#include "engine/ai/DecisionGraph.h"

#include <algorithm>

namespace tarnwick::engine::ai {

GraphArc* GraphNode::arcTo(const GraphNode* target) {
    for (GraphArc& a : arcs)
        if (a.node == target) return &a;
    return nullptr;
}

DecisionGraph::~DecisionGraph() { clear(); }

void DecisionGraph::reserve(std::size_t more) {
    const std::size_t n = nodes_.size() + more;
    nodes_.reserve(n);
    vals_.reserve(n);
    searchNodes_.reserve(n);
    slabs_.reserve(n);
    // A waypoint of a grid gets up to eight arcs, given one by one: its slab takes 4 places
    // and then 10 as they come, so the pool grows by that much a node without moving.
    pool_.reserve(pool_.size() + more * kSlabPlacesPerNode);
}

GraphNode* DecisionGraph::addNode(runtime::Ref<AINode> val) {
    auto* n = new GraphNode();
    n->val = std::move(val);
    if (n->val) n->val->node = n;
    n->next = head_;
    if (head_) head_->previous = n;
    head_ = n;
    n->index = size();
    n->graph = this;
    nodes_.push_back(n);
    vals_.push_back(n->val.get());
    searchNodes_.emplace_back();
    nodeChanged(*n);
    slabs_.emplace_back();
    return n;
}

void DecisionGraph::nodeChanged(const GraphNode& node) {
    const AINode* val = node.val.get();
    searchNodes_[static_cast<std::size_t>(node.index)] =
        val ? SearchNode{val->cost, val->id, static_cast<bool>(val->dynamicCost), static_cast<bool>(val->entity)}
            : SearchNode{0, 0, false, false};
}

void DecisionGraph::arcsChanged(GraphNode* node) {
    Slab& slab = slabs_[static_cast<std::size_t>(node->index)];
    const int count = static_cast<int>(node->arcs.size());
    const bool moves = count > slab.capacity;
    if (moves) {
        poolInUse_ -= static_cast<std::size_t>(slab.capacity);
        slab.capacity = std::max(4, count * 2);
        slab.first = static_cast<int>(pool_.size());
        pool_.resize(pool_.size() + static_cast<std::size_t>(slab.capacity));
        poolInUse_ += static_cast<std::size_t>(slab.capacity);
    }
    // An arc appended to a slab that kept its place: the ones before it are in the pool already
    // (every change of an arc copies the node's arcs at once).
    const bool appended = !moves && count == slab.count + 1;
    arcsInPool_ += static_cast<std::size_t>(count) - static_cast<std::size_t>(slab.count);
    slab.count = count;
    for (int k = appended ? count - 1 : 0; k < count; ++k) {
        const GraphArc& a = node->arcs[static_cast<std::size_t>(k)];
        pool_[static_cast<std::size_t>(slab.first + k)] = {a.cost, a.length, a.to, k};
    }
    if (pool_.size() > 2 * poolInUse_ + 1024) compactPool(false);
}

void DecisionGraph::compactPool(bool tight) {
    std::vector<SearchArc> pool;
    pool.reserve(tight ? arcsInPool_ : poolInUse_);
    poolInUse_ = 0;
    for (Slab& slab : slabs_) {
        const auto from = pool_.begin() + slab.first;
        slab.first = static_cast<int>(pool.size());
        if (tight) slab.capacity = slab.count;
        pool.insert(pool.end(), from, from + slab.capacity);
        poolInUse_ += static_cast<std::size_t>(slab.capacity);
    }
    pool_ = std::move(pool);
}

void DecisionGraph::packArcs() {
    if (pool_.size() > arcsInPool_ + arcsInPool_ / 4 + 64) compactPool(true);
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
    for (GraphNode* src : n->inbound) {
        std::erase_if(src->arcs, [n](const GraphArc& a) { return a.node == n; });
        arcsChanged(src);
    }
    if (n->previous)
        n->previous->next = n->next;
    else
        head_ = n->next;
    if (n->next) n->next->previous = n->previous;
    if (n->val && n->val->node == n) n->val->node = nullptr;
    moveLastInto(n->index);
    if (n->planSlot >= 0) {
        GraphNode* last = planSteps_.back();
        planSteps_[static_cast<std::size_t>(n->planSlot)] = last;
        last->planSlot = n->planSlot;
        planSteps_.pop_back();
    }
    delete n;
}

void DecisionGraph::addPlanStep(GraphNode* n) {
    if (n->planSlot >= 0) return;
    n->planSlot = static_cast<int>(planSteps_.size());
    planSteps_.push_back(n);
}

// The node last in the index takes the place `index`: it and the arcs into it change index.
void DecisionGraph::moveLastInto(int index) {
    GraphNode* last = nodes_.back();
    if (removals_.size() < kMaxRemovals)
        removals_.push_back({index, last->index});
    else
        removalsOverflowed_ = true;
    nodes_.pop_back();
    vals_.pop_back();
    const SearchNode moved = searchNodes_.back();
    searchNodes_.pop_back();
    // The removed node's slab is left behind in the pool; the last node's goes with it.
    poolInUse_ -= static_cast<std::size_t>(slabs_[static_cast<std::size_t>(index)].capacity);
    arcsInPool_ -= static_cast<std::size_t>(slabs_[static_cast<std::size_t>(index)].count);
    slabs_[static_cast<std::size_t>(index)] = slabs_.back();
    slabs_.pop_back();
    if (last->index == index) return;
    last->index = index;
    nodes_[static_cast<std::size_t>(index)] = last;
    vals_[static_cast<std::size_t>(index)] = last->val.get();
    searchNodes_[static_cast<std::size_t>(index)] = moved;
    for (GraphNode* src : last->inbound) {
        for (GraphArc& a : src->arcs)
            if (a.node == last) a.to = index;
        arcsChanged(src);
    }
}

void DecisionGraph::addSingleArc(GraphNode* from, GraphNode* to, double cost) {
    from->arcs.push_back({to, cost, to->index});
    arcsChanged(from);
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
    arcsChanged(from);
    eraseOne(to->inbound, from);
}

void DecisionGraph::clear() {
    while (head_) {
        GraphNode* n = head_;
        head_ = n->next;
        if (n->val && n->val->node == n) n->val->node = nullptr;
        delete n;
    }
    nodes_.clear();
    vals_.clear();
    searchNodes_.clear();
    slabs_.clear();
    pool_.clear();
    poolInUse_ = 0;
    arcsInPool_ = 0;
    // Every index is gone: what a search wrote is found by none.
    removals_.clear();
    removalsOverflowed_ = false;
    planSteps_.clear();
}

}  // namespace tarnwick::engine::ai
