#include "engine/ai/AStar.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::engine::ai {

// --- Open set ----------------------------------------------------------------------------

void NodeHeap::clear() {
    for (AINode* n : items_) n->position = -1;
    items_.clear();
}

void NodeHeap::add(AINode* n) {
    n->position = static_cast<int>(items_.size());
    items_.push_back(n);
    up(n->position);
}

AINode* NodeHeap::pop() {
    AINode* top = items_.front();
    AINode* last = items_.back();
    items_.pop_back();
    top->position = -1;
    if (!items_.empty()) {
        items_[0] = last;
        last->position = 0;
        down(0);
    }
    return top;
}

void NodeHeap::decreased(AINode* n) {
    if (n->position >= 0 && n->position < size() && items_[n->position] == n) up(n->position);
}

// A child rises over its parent only when it compares strictly greater, so equal entries
// keep the order in which they arrived along each path of the heap.
void NodeHeap::up(int i) {
    AINode* n = items_[i];
    while (i > 0) {
        const int p = (i - 1) / 2;
        if (n->compare(*items_[p]) <= 0) break;
        items_[i] = items_[p];
        items_[i]->position = i;
        i = p;
    }
    items_[i] = n;
    n->position = i;
}

void NodeHeap::down(int i) {
    const int count = size();
    AINode* n = items_[i];
    for (;;) {
        int c = 2 * i + 1;
        if (c >= count) break;
        if (c + 1 < count && items_[c + 1]->compare(*items_[c]) > 0) ++c;
        if (items_[c]->compare(*n) <= 0) break;
        items_[i] = items_[c];
        items_[i]->position = i;
        i = c;
    }
    items_[i] = n;
    n->position = i;
}

// --- Searches ----------------------------------------------------------------------------

void AStar::free() {
    graph = nullptr;
    queue.clear();
}

bool AStar::find(AINode* source, AINode* target, ecs::core::Entity* context, Plan& path, bool ignoreDynamicCost) {
    pathExists = false;
    for (GraphNode* w = graph->head(); w; w = w->next) {
        w->marked = false;
        w->parent = nullptr;
        if (w->val) w->val->reset();
    }
    queue.clear();
    if (!source->node || !target->node) return false;
    queue.add(source);

    while (queue.size() > 0) {
        AINode* waypoint1 = queue.pop();
        waypoint1->inQueue = false;
        GraphNode* node1 = waypoint1->node;
        if (node1->marked) continue;
        node1->marked = true;
        if (node1 == target->node) {
            pathExists = true;
            break;
        }
        // Most recent arc first. The arc list is not changed during the search.
        for (auto it = node1->arcs.rbegin(); it != node1->arcs.rend(); ++it) {
            GraphNode* node2 = it->node;
            if (node2->marked) continue;
            AINode* waypoint2 = node2->val.get();
            double arcCost = it->cost;
            if (!ignoreDynamicCost && waypoint2->dynamicCost) {
                std::optional<double> extra = waypoint2->dynamicCost(context, waypoint1, waypoint2);
                const double e = extra.value_or(0.0);
                if (e == -1) continue;
                arcCost += e;
            }
            const double distance =
                waypoint1->distanceTo(*waypoint2) * arcCost + waypoint1->distance + waypoint2->cost;
            if (node2->parent && !(waypoint2->distance > distance)) continue;
            node2->parent = node1;
            waypoint2->distance = distance;
            waypoint2->heuristic = waypoint2->distanceTo(*target) + distance;
            if (!waypoint2->inQueue) {
                waypoint2->inQueue = true;
                queue.add(waypoint2);
            } else {
                // A cheaper route to a node already open: it moves up to its new place.
                queue.decreased(waypoint2);
            }
        }
    }

    // The open set keeps no pointers past the search: a node may be freed before the next one.
    queue.clear();
    if (pathExists) {
        AINode* walk = target;
        while (walk != source) {
            path.push(runtime::Ref<AINode>(walk));
            walk = walk->node->parent->val.get();
        }
        path.push(runtime::Ref<AINode>(source));
        std::reverse(path.steps.begin(), path.steps.end());
    }
    return pathExists;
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
