// Going to hotspots: the step "gotoHotspot" with its queue, patrol and random behaviours, the
// condition that asks whether it could be walked, and the arrival at a hotspot's node.
#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/navigation/HotspotSystem.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "util/ArrayUtils.h"

namespace tarnwick::engine::navigation {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;

namespace {

bool holdsEntity(const std::vector<Entity*>& entities, const Entity* e) {
    return std::find(entities.begin(), entities.end(), e) != entities.end();
}

bool standsIn(const HotspotNode& hotspot, const Entity* entity) {
    return holdsEntity(hotspot.collider->collidingWithEntities, entity);
}

// The index of the first member of the group the entity stands in, or -1.
int placeIn(const HotspotSystem::HotspotNodes& group, const Entity* entity) {
    for (std::size_t i = 0; i < group.size(); ++i)
        if (standsIn(*group[i], entity)) return static_cast<int>(i);
    return -1;
}

ai::StepResult nodeOf(const HotspotNode* hotspot) {
    return ai::AISystem::stepResultForNode(hotspot->waypoint->aiNode.get());
}

}  // namespace

std::optional<ai::StepResult> HotspotSystem::gotoHotspot(const GotoHotspotStep& params, Entity* entity, Entity*) {
    const HotspotNodes hotspots = getMatchingHotspots(params, true);
    // Only a goer keeps the state a walk to a hotspot needs.
    auto* goer = entity ? entity->get<HotspotGoerComponent>() : nullptr;
    if (hotspots.empty() || !goer) return std::nullopt;
    bool hasToBeEmpty = params.hasToBeEmpty;
    goer->checkForOccupancy = hasToBeEmpty;
    goer->patrolling = false;

    if (!params.name.empty() && (!hasToBeEmpty || !occupiedBySomeoneElse(*hotspots.front(), entity)))
        return nodeOf(hotspots.front());

    const std::string& behavior = params.behavior;
    const auto candidates = [&]() -> ai::StepResult {
        std::vector<Ref<ai::AINode>> nodes;
        for (const HotspotNode* h : hotspots)
            if (!hasToBeEmpty || !occupiedBySomeoneElse(*h, entity)) nodes.emplace_back(h->waypoint->aiNode);
        if (behavior == "random" && !nodes.empty()) nodes = {util::ArrayUtils::pickAtRandom(nodes)};
        return ai::AISystem::stepResultForNodes(std::move(nodes));
    };

    if (behavior == "queue") {
        hasToBeEmpty = true;
        goer->checkForOccupancy = true;
        const auto in = std::find_if(hotspots.begin(), hotspots.end(),
                                     [&](const HotspotNode* h) { return standsIn(*h, entity); });
        if (in == hotspots.end()) return candidates();
        const HotspotNodes& group = groupOf(*(*in)->waypoint);
        const int place = placeIn(group, entity);
        if (place == 0) return std::nullopt;  // at the head of the queue
        if (!occupiedBySomeoneElse(*group[place - 1], entity)) return nodeOf(group[place - 1]);
        return candidates();
    }
    if (behavior == "patrol" || behavior == "patrolBackAndForth") {
        goer->patrolling = true;
        HotspotComponent* previous = goer->previousHotspot.get();
        if (!previous || std::none_of(hotspots.begin(), hotspots.end(),
                                      [&](const HotspotNode* h) { return h->waypoint == previous; }))
            return candidates();
        const HotspotNodes& route = groupOf(*previous);
        const int k = placeIn(route, entity);
        const int last = static_cast<int>(route.size()) - 1;
        // Off every post of the round (pushed aside, called away, or up again after lying
        // where he fell), the goer walks back to the round, whichever way he was going: a
        // returning one left without a way back would stand where he is for good.
        if (k < 0) return candidates();
        if (behavior == "patrolBackAndForth" && goer->patrolReturning) {
            if (k == 0) {
                goer->patrolReturning = false;
                if (last < 1) return std::nullopt;  // a route of one post has nowhere to turn to
                return nodeOf(route[1]);
            }
            return nodeOf(route[k - 1]);
        }
        if (k == last) {
            if (behavior == "patrol") return nodeOf(route[0]);
            goer->patrolReturning = true;
            if (k < 1) return std::nullopt;
            return nodeOf(route[k - 1]);
        }
        return nodeOf(route[k + 1]);
    }
    return candidates();
}

bool HotspotSystem::canGotoHotspot(const GotoHotspotStep& params, Entity* entity) {
    const std::optional<ai::StepResult> result = gotoHotspot(params, entity, nullptr);
    if (!result || result->nodes.empty() || !ais) return false;
    auto* transform = entity->get<core::TransformComponent>();
    ai::WaypointNodeBase* start =
        transform ? ais->findNearestWaypointNodeInList(transform->get_position(), ais->waypointList) : nullptr;
    auto* paths = engine->getSystem<PathFollowerSystem>();
    if (!start || !paths) return false;
    ai::AINode* from = start->waypointComponent()->aiNode.get();
    return std::any_of(result->nodes.begin(), result->nodes.end(), [&](const Ref<ai::AINode>& to) {
        return paths->getAIStepsFromWaypointToWaypoint(from, to.get(), entity, true) != nullptr;
    });
}

bool HotspotSystem::canNotGotoHotspot(const GotoHotspotStep& params, Entity* entity) {
    return !canGotoHotspot(params, entity);
}

bool HotspotSystem::hotspotAINodeHandler(ai::AINode& node, ai::AIComponentNode& aiNode, double dt) {
    auto* paths = engine->getSystem<PathFollowerSystem>();
    const ai::Plan* plan = aiNode.ai->currentPlan.get();
    // Only a point on the way.
    if (paths && plan && plan->length() > 1 && plan->steps[1]->getClass() == &ai::AINode::staticClass())
        return paths->aiNodeHandler(node, aiNode, dt);
    Entity* hotspotEntity = node.getEntity();
    auto* hotspot = hotspotEntity ? hotspotEntity->get<HotspotComponent>() : nullptr;
    Entity* self = aiNode.entity;
    auto* steering = self->get<steering::SteeringComponent>();
    auto* goer = self->get<HotspotGoerComponent>();
    if (!hotspot || !hotspot->enabled()) {
        if (steering) steering->stop();
        aiNode.ai->currentNode = nullptr;
        aiNode.ai->checkState = true;
        if (goer) {
            goer->checkForOccupancy = false;
            goer->patrolTime = -1;
        }
        return true;
    }
    auto* collider = self->get<physics::ColliderComponent>();
    if (collider && holdsEntity(collider->collidingWithEntities, hotspotEntity)) {
        if (hotspot->hasFacing && steering) {
            const double facing = hotspotEntity->get<core::TransformComponent>()->get_rotation() + hotspot->radFacing;
            if (steering->align(facing, 0.1, true, dt)) return false;  // still turning
        }
        if (steering) steering->stop();
        aiNode.ai->currentNode = Ref<ai::AINode>(&node);
        if (goer) {
            goer->previousHotspot = Ref<HotspotComponent>(hotspot);
            goer->checkForOccupancy = false;
            goer->patrolTime = goer->patrolling ? hotspot->patrolTime : -1;
        }
        return true;
    }
    // Walking on: the step ends only once the goer stands in the hotspot.
    if (paths) (void)paths->aiNodeHandler(node, aiNode, dt);
    return false;
}

}  // namespace tarnwick::engine::navigation
