#include "engine/ai/AStar.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::engine::ai {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

void AStar::free() {
    graph = nullptr;
    heap_.clear();
    visits_.clear();
    touched_.clear();
    written_.clear();
}

// --- Per-search state --------------------------------------------------------------------

// A new generation makes every node fresh; when the stamp wraps, the stamps start over.
void AStar::begin() {
    heap_.clear();
    touched_.clear();
    if (++generation_ == 0) {
        for (Visit& v : visits_) v.generation = 0;
        generation_ = 1;
    }
    if (visits_.size() < static_cast<std::size_t>(graph->size()))
        visits_.resize(static_cast<std::size_t>(graph->size()), Visit{kNaN, kNaN, 0, -1, -1, 0, false, false});
}

AStar::Visit& AStar::touch(int node) {
    Visit& v = visits_[static_cast<std::size_t>(node)];
    if (v.generation == generation_) return v;
    const AINode& n = *graph->valAt(node);
    v = {kNaN, kNaN, n.cost, -1, -1, generation_, false, static_cast<bool>(n.dynamicCost)};
    touched_.push_back(node);
    return v;
}

void AStar::writeBack() {
    for (const auto& [index, val] : written_) {
        if (index >= graph->size() || graph->valAt(index) != val) continue;  // left the graph meanwhile
        if (visits_[static_cast<std::size_t>(index)].generation == generation_) continue;  // written below
        AINode& n = *graph->valAt(index);
        n.distance = 0;
        n.heuristic = 0;
        n.inQueue = false;
    }
    written_.clear();
    for (int index : touched_) {
        const Visit& v = visits_[static_cast<std::size_t>(index)];
        AINode& n = *graph->valAt(index);
        const bool reached = !std::isnan(v.cost);  // the source, or a node given a route
        n.distance = reached ? v.cost : 0;
        n.heuristic = reached ? v.cost + v.toTarget : 0;
        n.inQueue = v.slot >= 0;
        written_.emplace_back(index, &n);
    }
}

// --- Open set ----------------------------------------------------------------------------

void AStar::place(int slot, const Open& entry) {
    heap_[static_cast<std::size_t>(slot)] = entry;
    visits_[static_cast<std::size_t>(entry.node)].slot = slot;
}

void AStar::push(int node, double estimate) {
    heap_.push_back({estimate, node});
    up(static_cast<int>(heap_.size()) - 1);
}

int AStar::pop() {
    const Open top = heap_.front();
    const Open last = heap_.back();
    heap_.pop_back();
    visits_[static_cast<std::size_t>(top.node)].slot = -1;
    if (!heap_.empty()) {
        place(0, last);
        down(0);
    }
    return top.node;
}

// A child rises over its parent only when its estimate is strictly smaller, so equal entries
// keep the order in which they arrived along each path of the heap (NaN never rises).
void AStar::up(int i) {
    const Open n = heap_[static_cast<std::size_t>(i)];
    while (i > 0) {
        const int p = (i - 1) / 2;
        if (!(n.estimate < heap_[static_cast<std::size_t>(p)].estimate)) break;
        place(i, heap_[static_cast<std::size_t>(p)]);
        i = p;
    }
    place(i, n);
}

void AStar::down(int i) {
    const int count = static_cast<int>(heap_.size());
    const Open n = heap_[static_cast<std::size_t>(i)];
    for (;;) {
        int c = 2 * i + 1;
        if (c >= count) break;
        if (c + 1 < count && heap_[static_cast<std::size_t>(c + 1)].estimate < heap_[static_cast<std::size_t>(c)].estimate)
            ++c;
        if (!(heap_[static_cast<std::size_t>(c)].estimate < n.estimate)) break;
        place(i, heap_[static_cast<std::size_t>(c)]);
        i = c;
    }
    place(i, n);
}

// --- Searches ----------------------------------------------------------------------------

void AStar::relax(int from, GraphArc& arc, AINode& target, ecs::core::Entity* context, bool ignoreDynamicCost) {
    Visit& next = touch(arc.to);
    if (next.closed) return;
    AINode* waypoint1 = graph->valAt(from);
    double arcCost = arc.cost;
    if (!ignoreDynamicCost && next.dynamic) {
        AINode* waypoint2 = graph->valAt(arc.to);
        std::optional<double> extra = waypoint2->dynamicCost(context, waypoint1, waypoint2);
        const double e = extra.value_or(0.0);
        if (e == -1) return;
        arcCost += e;
    }
    double length = arc.length;
    if (std::isnan(length)) {
        AINode* waypoint2 = graph->valAt(arc.to);
        length = waypoint1->distanceTo(*waypoint2);
        // Kept only where the node kept it: between two entity nodes (see AINode::distanceTo).
        if (waypoint1->entity && waypoint2->entity) arc.length = length;
    }
    const Visit& here = visits_[static_cast<std::size_t>(from)];
    const double cost = length * arcCost + here.cost + next.nodeCost;
    if (next.parent >= 0 && !(next.cost > cost)) return;
    next.parent = from;
    next.cost = cost;
    if (std::isnan(next.toTarget)) next.toTarget = graph->valAt(arc.to)->distanceTo(target);
    const double estimate = next.toTarget + cost;
    if (next.slot < 0) {
        push(arc.to, estimate);
    } else {
        // A cheaper route to a node already open: it moves up to its new place.
        heap_[static_cast<std::size_t>(next.slot)].estimate = estimate;
        up(next.slot);
    }
}

bool AStar::find(AINode* source, AINode* target, ecs::core::Entity* context, Plan& path, bool ignoreDynamicCost) {
    pathExists = false;
    if (!source->node || !target->node) return false;
    begin();
    const int from = source->node->index, to = target->node->index;
    Visit& start = touch(from);
    start.cost = 0;
    start.toTarget = 0;
    push(from, 0);

    while (!heap_.empty()) {
        const int i = pop();
        visits_[static_cast<std::size_t>(i)].closed = true;
        if (i == to) {
            pathExists = true;
            break;
        }
        // Most recent arc first. The arc list is not changed during the search.
        const std::span<GraphArc> arcs = graph->arcsAt(i);
        for (auto it = arcs.rbegin(); it != arcs.rend(); ++it) relax(i, *it, *target, context, ignoreDynamicCost);
    }
    writeBack();
    heap_.clear();
    if (!pathExists) return false;

    const std::size_t first = path.steps.size();
    for (int k = to;; k = visits_[static_cast<std::size_t>(k)].parent) {
        path.push(runtime::Ref<AINode>(graph->valAt(k)));
        if (k == from) break;
    }
    std::reverse(path.steps.begin() + static_cast<std::ptrdiff_t>(first), path.steps.end());
    return true;
}

bool AStar::findPrioritized(AINode* source, const std::vector<runtime::Ref<AINode>>& targets,
                            ecs::core::Entity* context, Plan& path, bool ignoreDynamicCost) {
    for (const auto& t : targets)
        if (find(source, t.get(), context, path, ignoreDynamicCost)) return true;
    return false;
}

runtime::Ref<Plan> AStar::findBest(AINode* source, const std::vector<runtime::Ref<AINode>>& targets,
                                   ecs::core::Entity* context, bool ignoreDynamicCost) {
    double bound = kBestBound;
    runtime::Ref<Plan> result;
    for (const auto& t : targets) {
        auto route = runtime::make<Plan>();
        if (!find(source, t.get(), context, *route, ignoreDynamicCost)) continue;
        const double cost = route->last()->distance;
        if (!std::isnan(cost) && cost > bound) continue;
        result = route;
        bound = cost;
    }
    return result;
}

}  // namespace tarnwick::engine::ai
