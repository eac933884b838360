// The movement steps (to a waypoint, to coordinates, to the nearest or a random waypoint,
// somewhere close by), turning on the spot, wandering and remembered places.
#include <cmath>
#include <numbers>

#include "engine/core/TransformComponent.h"
#include "engine/navigation/NavigationNodes.h"
#include "engine/navigation/PathFollowerComponent.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "engine/steering/SteeringComponent.h"
#include "runtime/GeomValues.h"
#include "runtime/Random.h"
#include "util/ArrayUtils.h"

namespace tarnwick::engine::navigation {

using ai::AINode;
using ai::AISystem;
using ai::StepResult;
using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;

namespace {
// A null entity and one without a transform both give no position, so callers have a single case
// to check.
std::optional<Vec2> worldPosition(Entity* e) {
    auto* t = e ? e->get<core::TransformComponent>() : nullptr;
    return t ? std::optional(t->get_position()) : std::nullopt;
}
// Passes a missing entry on as null, so the result of a search can be handed in unchecked. An
// entry that does exist must have its waypoint component.
AINode* graphNodeOf(ai::WaypointNodeBase* entry) { return entry ? entry->waypointComponent()->aiNode.get() : nullptr; }
}  // namespace

// --- Movement steps ----------------------------------------------------------------------

PathFollowerSystem::StepAnswer PathFollowerSystem::gotoWaypoint(const ai::GotoWaypointStep& params, Entity*, Entity*) {
    if (!ais || !params.waypoint) return std::nullopt;
    // The flag is true for nodes that belong to the waypoint graph and false for nodes made on the
    // spot, here and in the other steps below.
    return AISystem::stepResultForNode(params.waypoint, true);
}

PathFollowerSystem::StepAnswer PathFollowerSystem::gotoCoordinates(const std::optional<GotoCoordinatesStep>& params,
                                                                   Entity* entity, Entity*) {
    if (!ais || !params) return std::nullopt;
    auto* follower = entity ? entity->get<PathFollowerComponent>() : nullptr;
    // A remembered place of that name wins over the coordinates. With no name, no follower or an
    // unknown name, `x` and `y` are used, so this step has a target even when nothing was
    // remembered.
    std::optional<Vec2> target = follower && params->name ? follower->rememberedLocation(*params->name) : std::nullopt;
    if (!target) target = Vec2{params->x, params->y};
    return AISystem::stepResultForNode(runtime::make<GotoCoordinatesAINode>(target->x, target->y), false);
}

// With params the search starts at their coordinates; without, at the triggering entity, and then
// there is no answer if that entity has no position. `gotoRememberedWaypoint` ends here too.
PathFollowerSystem::StepAnswer PathFollowerSystem::gotoNearestWaypoint(
    const std::optional<GotoNearestWaypointStep>& params, Entity*, Entity* triggering) {
    if (!ais) return std::nullopt;
    if (!params) {
        const std::optional<Vec2> p = worldPosition(triggering);
        if (!p) return std::nullopt;
        // `tempVec2` is a member shared between calls: it holds the search centre until the next
        // call overwrites it.
        tempVec2 = *p;
    } else {
        tempVec2 = {params->x, params->y};
    }
    // Without params the radius is the default of the step type, so both ways of calling share one
    // default.
    const double radius = params ? params->maxDistance : GotoNearestWaypointStep{}.maxDistance;
    AINode* node = graphNodeOf(ais->findNearestWaypointNodeInList(tempVec2, ais->waypointList, radius));
    if (!node) return std::nullopt;
    return AISystem::stepResultForNode(node, true);
}

PathFollowerSystem::StepAnswer PathFollowerSystem::gotoRandomWaypoint(
    const std::optional<GotoRandomWaypointStep>& params, Entity*, Entity*) {
    if (!ais || !params) return std::nullopt;
    const std::vector<ai::WaypointNodeBase*> inside =
        ais->findAllWaypointNodesWithin(params->minX, params->minY, params->maxX, params->maxY);
    // Has to come before the draw, which needs at least one entry to pick from.
    if (inside.empty()) return std::nullopt;
    return AISystem::stepResultForNode(graphNodeOf(util::ArrayUtils::pickAtRandom(inside)), true);
}

// Plans a short random walk over the graph, starting at the entity's current node or, when it has
// none, at a waypoint near it. The whole walk is returned as a ready plan instead of a single
// node.
PathFollowerSystem::StepAnswer PathFollowerSystem::gotoSomewhereClose(const Value&, Entity* entity, Entity*) {
    auto* aic = entity ? entity->get<ai::AIComponent>() : nullptr;
    if (!ais || !aic) return std::nullopt;
    Ref<AINode> start = aic->currentNode;
    if (!start) {
        const std::optional<Vec2> p = worldPosition(entity);
        if (p) start = Ref<AINode>(graphNodeOf(ais->findNearestWaypointNodeInList(*p, ais->waypointList, 5.0)));
        if (!start) return std::nullopt;
    }
    auto walk = runtime::make<ai::Plan>();
    // The start goes in first: `findRandomNode` then treats it as visited, and `steps.back()`
    // below is valid even when no hop is added.
    walk->push(start);
    // The cast cuts off the fraction, so a random value in [0, 1) gives 0, 1 or 2 hops: 0.2 gives
    // 0.6 and so 0, 0.9 gives 2.7 and so 2. With 0 hops the plan is the start alone.
    findRandomNode(start.get(), walk->steps, static_cast<int>(runtime::random() * 3));
    // The end of this walk is remembered so that later walks avoid it as their last hop.
    recentlyUsedRandomNodes.push_back(walk->steps.back());
    StepResult result;
    result.needsPhysicalNode = false;
    result.preplannedNodes = walk;
    return result;
}

// Appends up to `depth` random hops to `path`, which is both the result and the list of visited
// nodes. The walk ends early at a null node, at one without a graph node or when no neighbour
// qualifies; the hops made so far stay in `path`.
void PathFollowerSystem::findRandomNode(AINode* node, std::vector<Ref<AINode>>& path, int depth) {
    std::vector<AINode*> candidates;
    for (; depth > 0 && node && node->node; --depth) {
        candidates.clear();
        // In the graph's own order of its arcs, the most recent first.
        for (auto arc = node->node->arcs.rbegin(); arc != node->node->arcs.rend(); ++arc) {
            AINode* n = arc->node ? arc->node->val.get() : nullptr;
            // An exact class comparison: neighbours of a class derived from AINode are passed over
            // as well.
            if (!n || n->getClass() != &AINode::staticClass()) continue;
            if (std::find_if(path.begin(), path.end(), [n](const Ref<AINode>& p) { return p.get() == n; }) != path.end())
                continue;
            // Recently used nodes are barred only as the last hop. With depth 2 the first hop may
            // pass through one, the second may not land on one. A walk that gets stuck after the
            // first hop can therefore still end there.
            if (depth == 1 && std::find_if(recentlyUsedRandomNodes.begin(), recentlyUsedRandomNodes.end(),
                                           [n](const Ref<AINode>& p) { return p.get() == n; }) !=
                                  recentlyUsedRandomNodes.end())
                continue;
            candidates.push_back(n);
        }
        if (candidates.empty()) return;
        node = util::ArrayUtils::pickAtRandom(candidates);
        path.emplace_back(node);
    }
}

// --- Turning and wandering ---------------------------------------------------------------

PathFollowerSystem::StepAnswer PathFollowerSystem::turnInPlace(const TurnInPlaceStep& params, Entity* entity,
                                                               Entity* triggering) {
    if (!ais) return std::nullopt;
    // In degrees. The sources are tried in order: random, the given angle, the triggering entity.
    // It stays 0 when none applies.
    double angle = 0;
    core::TransformComponent* keepLooking = nullptr;
    const bool random = params.random;
    if (random) {
        angle = runtime::random() * 360;
    } else if (params.angle) {
        angle = *params.angle;
    } else if (auto* other = triggering ? triggering->get<core::TransformComponent>() : nullptr) {
        auto* own = entity ? entity->get<core::TransformComponent>() : nullptr;
        // When the look is to be kept, no angle is worked out here, since the handler measures it
        // anew on each call. Otherwise the direction is taken once, now, and turned from radians
        // into degrees: pi/2 becomes 90.
        if (params.keepLooking)
            keepLooking = other;
        else if (own)
            angle = own->globalAngleTo(other->get_position()) * 180 / std::numbers::pi;
    }
    return AISystem::stepResultForNode(runtime::make<TurnInPlaceAINode>(angle, random, std::nullopt, keepLooking),
                                       false);
}

bool PathFollowerSystem::turnInPlaceAINodeHandler(TurnInPlaceAINode& node, ai::AIComponentNode& entry, double dt) {
    auto* steering = entry.entity->get<steering::SteeringComponent>();
    auto* transform = entry.entity->get<core::TransformComponent>();
    // Without steering or a transform no turn is possible, so the step counts as done rather than
    // holding up the plan.
    if (!steering || !transform) return true;
    // A position to look at takes precedence over a transform to follow, and that over the fixed
    // angle.
    if (node.lookAtPosition) return !steering->face(*node.lookAtPosition, 0.001, true, dt);
    if (node.keepLookingAtTransform) {
        // The angle is taken from the other's present position, so the turn follows a moving
        // target. False is returned even once aligned: this step does not finish by itself.
        steering->align(transform->globalAngleTo(node.keepLookingAtTransform->get_position()), 0.1, true);
        return false;
    }
    return !steering->align(node.radAngle, 0.1, true, dt);
}

PathFollowerSystem::StepAnswer PathFollowerSystem::wander(const WanderStep& params, Entity*, Entity*) {
    if (!ais) return std::nullopt;
    return AISystem::stepResultForNode(runtime::make<WanderAINode>(params.strength, params.rate), false);
}

// The wander circle is the same for every wander step; the node's strength and rate are
// carried for its step entry only.
bool PathFollowerSystem::wanderAINodeHandler(WanderAINode&, ai::AIComponentNode& entry, double) {
    // Wandering leaves the graph, so the old node no longer tells where the entity is. With it
    // cleared, `gotoSomewhereClose` looks for a waypoint near the actual position.
    entry.ai->currentNode = nullptr;
    if (auto* steering = entry.entity->get<steering::SteeringComponent>()) steering->wander(0.24, 1.41421, 0.3);
    return false;
}

// --- Remembered places -------------------------------------------------------------------

PathFollowerSystem::StepAnswer PathFollowerSystem::rememberWaypoint(const std::optional<RememberWaypointStep>& params,
                                                                    Entity* entity, Entity* triggering) {
    if (!ais || !params) return std::nullopt;
    // Taken when the step is built, not when it runs: the place remembered is where the target or
    // triggering entity was at that moment. It may stay empty, which the handler deals with.
    std::optional<Vec2> position;
    if (params->useCurrentTargetEntitysPosition) {
        auto* aic = entity ? entity->get<ai::AIComponent>() : nullptr;
        position = worldPosition(aic ? aic->targetEntity.get() : nullptr);
    } else {
        position = worldPosition(triggering);
    }
    return AISystem::stepResultForNode(runtime::make<RememberWaypointAINode>(params->name, position), false);
}

bool PathFollowerSystem::rememberWaypointAINodeHandler(RememberWaypointAINode& node, ai::AIComponentNode& entry,
                                                       double) {
    auto* follower = entry.entity->get<PathFollowerComponent>();
    if (!follower) return true;
    // An empty position means the entity's own, read when the step runs. If that is missing too,
    // nothing is stored, and the step is still done.
    const std::optional<Vec2> position = node.targetPosition ? node.targetPosition : worldPosition(entry.entity);
    if (position) follower->rememberLocation(node.name, *position);
    return true;
}

PathFollowerSystem::StepAnswer PathFollowerSystem::clearRememberedWaypoint(
    const std::optional<ClearRememberedWaypointStep>& params, Entity*, Entity*) {
    if (!ais || !params) return std::nullopt;
    return AISystem::stepResultForNode(runtime::make<ClearRememberedWaypointAINode>(params->name), false);
}

bool PathFollowerSystem::clearRememberedWaypointAINodeHandler(ClearRememberedWaypointAINode& node,
                                                              ai::AIComponentNode& entry, double) {
    // Without a follower there is nothing to forget, and the step is done all the same.
    if (auto* follower = entry.entity->get<PathFollowerComponent>()) follower->forgetLocation(node.name);
    return true;
}

PathFollowerSystem::StepAnswer PathFollowerSystem::gotoRememberedWaypoint(const std::optional<PlaceName>& params,
                                                                          Entity* entity, Entity* triggering) {
    if (!ais || !params) return std::nullopt;
    auto* follower = entity ? entity->get<PathFollowerComponent>() : nullptr;
    const std::optional<Vec2> place = follower ? follower->rememberedLocation(params->name) : std::nullopt;
    // An unknown place gives no answer, whereas `gotoCoordinates` falls back to its coordinates.
    if (!place) return std::nullopt;
    // Heads for the waypoint nearest to the place, not for the place itself, within the default
    // distance. There is no answer if no waypoint is found. As params are given, the triggering
    // entity plays no part in the search.
    return gotoNearestWaypoint(GotoNearestWaypointStep{place->x, place->y}, entity, triggering);
}

bool PathFollowerSystem::hasRememberedWaypointCondition(const std::optional<PlaceName>& params, Entity* entity) {
    auto* follower = entity ? entity->get<PathFollowerComponent>() : nullptr;
    // A missing follower or missing params count as not remembered.
    return follower && params && follower->rememberedLocation(params->name);
}

bool PathFollowerSystem::hasRememberedWaypointTriggerCondition(const std::optional<PlaceName>& params, Entity* entity,
                                                               Entity*) {
    // The condition is about the entity itself; the other entity is ignored.
    return hasRememberedWaypointCondition(params, entity);
}

bool PathFollowerSystem::doesNotHaveRememberedWaypointCondition(const std::optional<PlaceName>& params,
                                                                Entity* entity) {
    // Not a plain negation: without params both this and `hasRememberedWaypointCondition` are
    // false. An entity without a follower remembers nothing, so with params this is true for it.
    return params && !hasRememberedWaypointCondition(params, entity);
}

bool PathFollowerSystem::doesNotHaveRememberedWaypointTriggerCondition(const std::optional<PlaceName>& params,
                                                                       Entity* entity, Entity*) {
    return doesNotHaveRememberedWaypointCondition(params, entity);
}

}  // namespace tarnwick::engine::navigation
