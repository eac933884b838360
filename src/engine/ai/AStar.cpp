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
    toTarget_.clear();
    writtenAt_.clear();
    targetId_ = 0;
    touched_.clear();
    route_.clear();
    written_.clear();
}

// --- Per-search state --------------------------------------------------------------------

// A new generation makes every node fresh; when the stamp wraps, the stamps start over.
void AStar::begin() {
    graph->packArcs();
    heap_.clear();
    touched_.clear();
    if (++generation_ == 0) {  // every 65536 searches
        for (Visit& v : visits_) v.generation = 0;
        generation_ = 1;
    }
    if (visits_.size() < static_cast<std::size_t>(graph->size()))
        visits_.resize(static_cast<std::size_t>(graph->size()), Visit{kNaN, kNaN, -1, -1, 0, false});
    if (toTarget_.size() < visits_.size()) toTarget_.resize(visits_.size());
}

// The kept distances are to `target`'s node: another target, or another node under its id,
// starts a new stamp.
void AStar::aimAt(const AINode& target) {
    if (target.id == targetId_ && targetStamp_ != 0) return;
    targetId_ = target.id;
    if (++targetStamp_ == 0) {
        for (TargetDistance& t : toTarget_) t.stamp = 0;
        targetStamp_ = 1;
    }
}

[[gnu::always_inline]] inline AStar::Visit& AStar::touch(int node) {
    Visit& v = visits_[static_cast<std::size_t>(node)];
    if (v.generation == generation_) return v;
    v = {kNaN, kNaN, -1, -1, generation_, false};
    touched_.push_back(node);
    return v;
}

// The nodes the last search wrote, followed through the graph's removals since: a removed
// node's entry goes, the node that took its index goes with it.
void AStar::followRemovals() {
    const std::vector<DecisionGraph::Removal>& removals = graph->removals();
    if (removals.empty() || written_.empty() || graph->removalsOverflowed()) return;
    std::size_t span = 0;
    for (const auto& entry : written_) span = std::max(span, static_cast<std::size_t>(entry.first) + 1);
    for (const DecisionGraph::Removal& r : removals)
        span = std::max(span, static_cast<std::size_t>(std::max(r.index, r.movedFrom)) + 1);
    if (writtenAt_.size() < span) writtenAt_.resize(span, -1);
    for (std::size_t k = 0; k < written_.size(); ++k) writtenAt_[static_cast<std::size_t>(written_[k].first)] = static_cast<int>(k);
    for (const DecisionGraph::Removal& r : removals) {
        int& removed = writtenAt_[static_cast<std::size_t>(r.index)];
        if (removed >= 0) written_[static_cast<std::size_t>(removed)].first = -1;
        removed = -1;
        if (r.movedFrom == r.index) continue;
        int& moved = writtenAt_[static_cast<std::size_t>(r.movedFrom)];
        if (moved >= 0) {
            written_[static_cast<std::size_t>(moved)].first = r.index;
            writtenAt_[static_cast<std::size_t>(r.index)] = moved;
            moved = -1;
        }
    }
    for (const auto& entry : written_)
        if (entry.first >= 0) writtenAt_[static_cast<std::size_t>(entry.first)] = -1;
}

void AStar::writeBack() {
    for (const auto& [index, val] : written_) {
        // Left the graph meanwhile (the check also holds when the removals were too many to follow).
        if (index < 0 || index >= graph->size() || graph->valAt(index) != val) continue;
        if (visits_[static_cast<std::size_t>(index)].generation == generation_) continue;  // written below
        AINode& n = *graph->valAt(index);
        n.distance = 0;
        n.heuristic = 0;
        n.inQueue = false;
    }
    written_.clear();
    // The AINodes lie apart in memory: the ones a few places ahead are asked for meanwhile.
    constexpr std::size_t kAhead = 8;
    for (std::size_t k = 0; k < touched_.size(); ++k) {
        if (k + kAhead < touched_.size()) __builtin_prefetch(graph->valAt(touched_[k + kAhead]), 1);
        const int index = touched_[k];
        const Visit& v = visits_[static_cast<std::size_t>(index)];
        AINode& n = *graph->valAt(index);
        const bool reached = !std::isnan(v.cost);  // the source, or a node given a route
        n.distance = reached ? v.cost : 0;
        n.heuristic = reached ? v.cost + v.toTarget : 0;
        n.inQueue = v.slot >= 0;
        written_.emplace_back(index, &n);
    }
}

// Asks for the state and the SearchNode of every arc's end at once, so that their reads overlap
// instead of waiting one after the other.
void AStar::prefetchEnds(std::span<SearchArc> arcs) const {
    for (const SearchArc& arc : arcs) {
        __builtin_prefetch(&visits_[static_cast<std::size_t>(arc.to)]);
        __builtin_prefetch(&graph->searchNodeAt(arc.to));
        __builtin_prefetch(&toTarget_[static_cast<std::size_t>(arc.to)]);
    }
}

// Asks for a node's arcs (the first and the last cache line they take).
inline void AStar::prefetchArcs(int node) {
    const std::span<SearchArc> arcs = graph->arcsAt(node);
    if (arcs.empty()) return;
    __builtin_prefetch(arcs.data());
    //__builtin_prefetch(&arcs.back());
}

// A node's distance to the target, as AINode::distanceTo answers it. Between two entity nodes
// that answer never changes once given (the node keeps it), so it is also kept here by dense
// index for the searches to the same target, without the node's look-up; a slot holds the id
// of the node it was taken for and the stamp of the target it was taken to.
[[gnu::always_inline]] inline double AStar::distanceToTarget(int index, AINode& target) {
    const SearchNode& seen = graph->searchNodeAt(index);
    TargetDistance& kept = toTarget_[static_cast<std::size_t>(index)];
    if (kept.stamp == targetStamp_ && kept.node == seen.id && seen.entity && target.entity) return kept.distance;
    const double d = graph->valAt(index)->distanceTo(target);
    if (seen.entity && target.entity) kept = {d, seen.id, targetStamp_};
    return d;
}

// --- Open set ----------------------------------------------------------------------------

[[gnu::always_inline]] inline void AStar::place(int slot, const Open& entry) {
    heap_[static_cast<std::size_t>(slot)] = entry;
    visits_[static_cast<std::size_t>(entry.node)].slot = slot;
}

[[gnu::always_inline]] inline void AStar::push(int node, double estimate) {
    heap_.push_back({estimate, node});
    up(static_cast<int>(heap_.size()) - 1);
}

[[gnu::always_inline]] inline int AStar::pop() {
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
[[gnu::always_inline]] inline void AStar::up(int i) {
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

[[gnu::always_inline]] inline void AStar::relax(int from, SearchArc& arc, AINode& target, ecs::core::Entity* context, bool ignoreDynamicCost) {
    Visit& next = touch(arc.to);
    if (next.closed) return;
    AINode* waypoint1 = graph->valAt(from);
    double arcCost = arc.cost;
    const SearchNode& nextNode = graph->searchNodeAt(arc.to);
    if (!ignoreDynamicCost && nextNode.dynamic) {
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
        if (waypoint1->entity && waypoint2->entity) graph->keepLength(from, arc, length);
    }
    const Visit& here = visits_[static_cast<std::size_t>(from)];
    const double cost = length * arcCost + here.cost + nextNode.cost;
    if (next.parent >= 0 && !(next.cost > cost)) return;
    next.parent = from;
    next.cost = cost;
    if (std::isnan(next.toTarget)) next.toTarget = distanceToTarget(arc.to, target);
    const double estimate = next.toTarget + cost;
    const int slot = next.slot;
    if (slot < 0) {
        push(arc.to, estimate);
        // Its arcs are read when it is expanded: on their way meanwhile.
        prefetchArcs(arc.to);
    } else {
        // A cheaper route to a node already open: it moves up to its new place.
        heap_[static_cast<std::size_t>(slot)].estimate = estimate;
        up(slot);
    }
}

bool AStar::find(AINode* source, AINode* target, ecs::core::Entity* context, Plan& path, bool ignoreDynamicCost) {
    pathExists = false;
    if (!source->node || !target->node) return false;
    search(*source, *target, context, ignoreDynamicCost);
    writeBack();
    heap_.clear();
    if (pathExists) appendRoute(*source, *target, path);
    return pathExists;
}

void AStar::search(AINode& source, AINode& target, ecs::core::Entity* context, bool ignoreDynamicCost) {
    begin();
    followRemovals();
    graph->forgetRemovals();
    aimAt(target);
    const int from = source.node->index, to = target.node->index;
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
        const std::span<SearchArc> arcs = graph->arcsAt(i);
        prefetchEnds(arcs);
        for (auto it = arcs.rbegin(); it != arcs.rend(); ++it) relax(i, *it, target, context, ignoreDynamicCost);
        // The node expanded next is most often the heap's top now: its arcs are on their way.
        if (!heap_.empty()) prefetchArcs(heap_.front().node);
    }
}

// The route's indices first (from the dense parents), then its AINodes in place, each asked
// for a few steps ahead, since they lie apart in memory.
void AStar::appendRoute(const AINode& source, const AINode& target, Plan& path) {
    const int from = source.node->index;
    route_.clear();
    for (int k = target.node->index;; k = visits_[static_cast<std::size_t>(k)].parent) {
        route_.push_back(k);
        if (k == from) break;
    }
    path.steps.reserve(path.steps.size() + route_.size());
    constexpr std::size_t kAhead = 8;
    for (std::size_t k = route_.size(); k-- > 0;) {
        if (k >= kAhead) __builtin_prefetch(graph->valAt(route_[k - kAhead]), 1);
        path.push(runtime::Ref<AINode>(graph->valAt(route_[k])));
    }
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
