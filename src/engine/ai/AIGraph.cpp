// The waypoint graph: waypoints entering and leaving, arcs from the node action generators,
// the rules for connecting two nodes, the per-frame removal of dead nodes, and the queries
// that find waypoints by position.
#include <algorithm>

#include "engine/ai/AISystem.h"

namespace tarnwick::engine::ai {

// Makes room ahead of a batch of `more` entering waypoints, so that waypointList does not
// reallocate on every few push_backs. The graph is optional here, but not in createGraphNode.
void AISystem::reserveWaypoints(std::size_t more) {
    waypointList.reserve(waypointList.size() + more);
    waypointIndex.reserve(more);
    if (decisionGraph) decisionGraph->reserve(more);
}

void AISystem::waypointNodeAdded(ecs::core::Node* n) {
    auto* w = static_cast<WaypointNodeBase*>(n);
    // waypointList and waypointIndex must hold the same waypoints, because nearest queries answer
    // from either one. waypointNodeRemoved takes the waypoint out of both again.
    waypointList.push_back(w);
    waypointIndex.add(w);
    AINode* aiNode = w->waypointComponent()->aiNode.get();
    aiNode->setEntity(w->entity);
    createGraphNode(aiNode);
    // Arcs are only queued here; buildNodeArcs makes them later and skips a node that has no graph
    // node.
    buildNodeArcsQueue.emplace_back(aiNode);
}

void AISystem::waypointNodeRemoved(ecs::core::Node* n) {
    auto* w = static_cast<WaypointNodeBase*>(n);
    AINode* aiNode = w->waypointComponent()->aiNode.get();
    // Clearing the entity while the graph node still exists lets setEntity update the graph's copy
    // as well.
    aiNode->setEntity(nullptr);
    // The first marking raises DeadMark::marks(), so the next pruneGraph runs a gc even though
    // this node is taken out of the graph directly below.
    aiNode->killme = true;
    if (aiNode->node && decisionGraph) decisionGraph->removeNode(aiNode->node);
    auto it = std::find(waypointList.begin(), waypointList.end(), w);
    // erase keeps the order of the remaining waypoints, and the list walk in
    // findNearestWaypointNodeInList settles equal distances by that order.
    if (it != waypointList.end()) waypointList.erase(it);
    waypointIndex.remove(w);
}

void AISystem::pruneGraph() {
    releaseFinishedPlanSteps();
    // The full walk over the graph runs only if an entity left or a node was marked dead since the
    // last gc; finished plan steps are released on every call.
    if (entityLeft_ || DeadMark::marks() != deadMarksSeen_) gc();
}

// From the back: a removed step's slot takes the last one, which was looked at already.
void AISystem::releaseFinishedPlanSteps() {
    if (!decisionGraph) return;
    // A reference, not a copy: the list shrinks under the loop as removeNode takes steps out. A
    // reference count of 1 means the graph is the last holder, so no plan can still reach the
    // step.
    const std::vector<GraphNode*>& steps = decisionGraph->planSteps();
    for (std::size_t i = steps.size(); i-- > 0;)
        if (steps[i]->val->refCount() == 1) decisionGraph->removeNode(steps[i]);
}

void AISystem::gc() {
    if (!decisionGraph) return;
    // Both triggers are reset before the walk, so a mark made while nodes are being removed still
    // counts as new and causes another gc.
    deadMarksSeen_ = DeadMark::marks();
    entityLeft_ = false;
    for (GraphNode* g = decisionGraph->head(); g;) {
        // The successor is read first because removeNode may leave g unusable.
        GraphNode* next = g->next;
        AINode* a = g->val.get();
        if (!a || a->killme || (a->entity && !a->entity->alive)) decisionGraph->removeNode(g);
        g = next;
    }
}

WaypointNodeBase* AISystem::findNearestWaypointNode(const geom::Vec2& position, double maxDistance,
                                                    const std::vector<const runtime::Class*>* excludedClasses) {
    return findNearestWaypointNodeInList(position, waypointList, maxDistance, excludedClasses);
}

// Returns null when nothing lies within range. The index is asked only when `list` is the very
// waypointList object; a copy with equal contents is walked, and so is the full list when the
// index returns false.
WaypointNodeBase* AISystem::findNearestWaypointNodeInList(const geom::Vec2& position,
                                                          const std::vector<WaypointNodeBase*>& list,
                                                          double maxDistance,
                                                          const std::vector<const runtime::Class*>* excludedClasses,
                                                          const std::function<bool(AINode&)>& filter) {
    WaypointNodeBase* best = nullptr;
    // Over every waypoint the index answers the same as the walk below, from a few cells.
    if (&list == &waypointList && waypointIndex.nearest(position, maxDistance, excludedClasses, filter, best))
        return best;
    double bestSquared = maxDistance * maxDistance;
    for (WaypointNodeBase* w : list) {
        if (waypointRejected(*w->waypointComponent()->aiNode, excludedClasses, filter)) continue;
        const double d = geom::Vec2::dsq(position, w->transformComponent()->get_position());
        // Strictly less, so the limit itself is out of range and the first of two equal waypoints
        // wins. With maxDistance 10 the limit is 100, and a waypoint offset by (6, 8) gives 36 +
        // 64 = 100 and is not taken.
        if (d < bestSquared) {
            best = w;
            bestSquared = d;
        }
    }
    return best;
}

// Appends to `result` without clearing it and returns the same vector, so a caller can gather
// several searches in one list. The order is that of waypointList, not of distance.
std::vector<WaypointNodeBase*>& AISystem::findWaypointNodes(const geom::Vec2& position, double maxDistance,
                                                            const std::vector<const runtime::Class*>* excludedClasses,
                                                            std::vector<WaypointNodeBase*>& result) {
    const double limit = maxDistance * maxDistance;
    for (WaypointNodeBase* w : waypointList) {
        if (excludedClass(excludedClasses, *w->waypointComponent()->aiNode)) continue;
        if (geom::Vec2::dsq(position, w->transformComponent()->get_position()) < limit) result.push_back(w);
    }
    return result;
}

std::vector<WaypointNodeBase*> AISystem::findAllWaypointNodesWithin(double minX, double minY, double maxX,
                                                                    double maxY) {
    std::vector<WaypointNodeBase*> out;
    for (WaypointNodeBase* w : waypointList) {
        const geom::Vec2& p = w->transformComponent()->get_position();
        // Unlike the radius searches, the box includes its edges.
        if (minX <= p.x && p.x <= maxX && minY <= p.y && p.y <= maxY) out.push_back(w);
    }
    return out;
}

WaypointNodeBase* AISystem::getWaypointNode(const AINode* aiNode) const {
    for (WaypointNodeBase* w : waypointList)
        if (w->waypointComponent()->aiNode.get() == aiNode) return w;
    return nullptr;
}

// Needs an existing decisionGraph. Callers read aiNode->node right afterwards, so adding must have
// set it.
GraphNode* AISystem::createGraphNode(AINode* aiNode) { return decisionGraph->addNode(runtime::Ref<AINode>(aiNode)); }

void AISystem::buildNodeArcs(AINode* aiNode) {
    // The lookup uses the node's exact class; a generator registered for a base class is not found
    // for a subclass.
    auto it = nodeActionGeneratorCallbacks.find(aiNode->getClass());
    if (it == nodeActionGeneratorCallbacks.end() || !aiNode->node) return;
    const std::vector<AIAction> actions = it->second(*aiNode);
    for (const AIAction& action : actions) {
        AINode* target = action.targetNode.get();
        // A target may not have a graph node yet, and both ends need one before an arc can join
        // them.
        if (!target->node) createGraphNode(target);
        connectGraphNodes(aiNode->node, target->node, action.cost, action.mutual);
    }
}

bool AISystem::connectNodes(AINode* from, AINode* to, double cost, bool mutual) {
    if (!from->node || !to->node) return false;
    return connectGraphNodes(from->node, to->node, cost, mutual);
}

bool AISystem::connectGraphNodes(GraphNode* a, GraphNode* b, double cost, bool mutual) {
    // An existing arc keeps its old cost, and the call adds nothing, not even the return arc of a
    // mutual request.
    if (a->arcTo(b)) return false;
    // If b already leads to a, only the missing direction is added. With b to a at cost 3, a
    // mutual call with cost 5 gives a to b at 5 and leaves b to a at 3.
    if (mutual && !b->arcTo(a))
        decisionGraph->addMutualArc(a, b, cost);
    else
        decisionGraph->addSingleArc(a, b, cost);
    return true;
}

}  // namespace tarnwick::engine::ai
