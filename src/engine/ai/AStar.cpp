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
    heapSlot_.clear();
    toTarget_.clear();
    writtenAt_.clear();
    targetId_ = 0;
    touched_.clear();
    written_.clear();
}

// --- Per-search state --------------------------------------------------------------------

// A new generation makes every node fresh; when the stamp wraps, the stamps start over.
void AStar::begin() {
    heap_.clear();
    touched_.clear();
    if (++generation_ == 0) {  // every 65536 searches
        for (Visit& v : visits_) v.generation = 0;
        generation_ = 1;
    }
    if (visits_.size() < static_cast<std::size_t>(graph->size()))
        visits_.resize(static_cast<std::size_t>(graph->size()), Visit{kNaN, kNaN, 0, -1, 0, false, false});
    if (heapSlot_.size() < visits_.size()) heapSlot_.resize(visits_.size(), -1);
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

AStar::Visit& AStar::touch(int node) {
    Visit& v = visits_[static_cast<std::size_t>(node)];
    if (v.generation == generation_) return v;
    const AINode& n = *graph->valAt(node);
    v = {kNaN, kNaN, n.cost, -1, generation_, false, static_cast<bool>(n.dynamicCost)};
    heapSlot_[static_cast<std::size_t>(node)] = -1;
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
    for (int index : touched_) {
        const Visit& v = visits_[static_cast<std::size_t>(index)];
        AINode& n = *graph->valAt(index);
        const bool reached = !std::isnan(v.cost);  // the source, or a node given a route
        n.distance = reached ? v.cost : 0;
        n.heuristic = reached ? v.cost + v.toTarget : 0;
        n.inQueue = heapSlot_[static_cast<std::size_t>(index)] >= 0;
        written_.emplace_back(index, &n);
    }
}

// Asks for the state and the AINode of every arc's end at once, so that their reads overlap
// instead of waiting one after the other.
void AStar::prefetchEnds(std::span<SearchArc> arcs) const {
    for (const SearchArc& arc : arcs) {
        __builtin_prefetch(&visits_[static_cast<std::size_t>(arc.to)]);
        __builtin_prefetch(graph->valAt(arc.to));
        __builtin_prefetch(&toTarget_[static_cast<std::size_t>(arc.to)]);
    }
}

// A node's distance to the target, as AINode::distanceTo answers it. Between two entity nodes
// that answer never changes once given (the node keeps it), so it is also kept here by dense
// index for the searches to the same target, without the node's look-up; a slot holds the id
// of the node it was taken for and the stamp of the target it was taken to.
double AStar::distanceToTarget(int index, AINode& target) {
    AINode& n = *graph->valAt(index);
    TargetDistance& kept = toTarget_[static_cast<std::size_t>(index)];
    if (kept.stamp == targetStamp_ && kept.node == n.id && n.entity && target.entity) return kept.distance;
    const double d = n.distanceTo(target);
    if (n.entity && target.entity) kept = {d, n.id, targetStamp_};
    return d;
}

// --- Open set ----------------------------------------------------------------------------

void AStar::place(int slot, const Open& entry) {
    heap_[static_cast<std::size_t>(slot)] = entry;
    heapSlot_[static_cast<std::size_t>(entry.node)] = slot;
}

void AStar::push(int node, double estimate) {
    heap_.push_back({estimate, node});
    up(static_cast<int>(heap_.size()) - 1);
}

int AStar::pop() {
    const Open top = heap_.front();
    const Open last = heap_.back();
    heap_.pop_back();
    heapSlot_[static_cast<std::size_t>(top.node)] = -1;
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

void AStar::relax(int from, SearchArc& arc, AINode& target, ecs::core::Entity* context, bool ignoreDynamicCost) {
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
        if (waypoint1->entity && waypoint2->entity) graph->keepLength(from, arc, length);
    }
    const Visit& here = visits_[static_cast<std::size_t>(from)];
    const double cost = length * arcCost + here.cost + next.nodeCost;
    if (next.parent >= 0 && !(next.cost > cost)) return;
    next.parent = from;
    next.cost = cost;
    if (std::isnan(next.toTarget)) next.toTarget = distanceToTarget(arc.to, target);
    const double estimate = next.toTarget + cost;
    const int slot = heapSlot_[static_cast<std::size_t>(arc.to)];
    if (slot < 0) {
        push(arc.to, estimate);
        // Its arcs are read when it is expanded: on their way meanwhile.
        const std::span<SearchArc> ahead = graph->arcsAt(arc.to);
        if (!ahead.empty()) __builtin_prefetch(ahead.data());
    } else {
        // A cheaper route to a node already open: it moves up to its new place.
        heap_[static_cast<std::size_t>(slot)].estimate = estimate;
        up(slot);
    }
}

bool AStar::find(AINode* source, AINode* target, ecs::core::Entity* context, Plan& path, bool ignoreDynamicCost) {
    pathExists = false;
    if (!source->node || !target->node) return false;
    begin();
    followRemovals();
    graph->forgetRemovals();
    aimAt(*target);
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
        const std::span<SearchArc> arcs = graph->arcsAt(i);
        prefetchEnds(arcs);
        for (auto it = arcs.rbegin(); it != arcs.rend(); ++it) relax(i, *it, *target, context, ignoreDynamicCost);
        // The node expanded next is most often the heap's top now: its arcs are on their way.
        if (!heap_.empty()) {
            const std::span<SearchArc> upcoming = graph->arcsAt(heap_.front().node);
            if (!upcoming.empty()) __builtin_prefetch(upcoming.data());
        }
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
