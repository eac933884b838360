// Following the AI's target: seek it while it is in sight, walk a graph path toward it while
// it is not, end when near it, too far from it, or when it is gone.
#include <algorithm>

#include "engine/core/TransformComponent.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/navigation/NavigationNodes.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/steering/SteeringComponent.h"

namespace tarnwick::engine::navigation {

using ai::AINode;
using ai::StepResult;
using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;

namespace {
constexpr int kMaxInsertedPathNodes = 100;
}

PathFollowerSystem::StepAnswer PathFollowerSystem::followTarget(const FollowTargetStep& params, Entity*, Entity*) {
    if (!ais) return std::nullopt;
    return ai::AISystem::stepResultForNode(
        runtime::make<FollowTargetAINode>(params.closeEnoughDistance, params.maxDistance), false);
}

bool PathFollowerSystem::followAINodeHandler(FollowTargetAINode& node, ai::AIComponentNode& aiEntry, double) {
    Entity* entity = aiEntry.entity;
    ai::AIComponent& ai = *aiEntry.ai;
    auto* transform = entity->get<core::TransformComponent>();
    auto* steering = entity->get<steering::SteeringComponent>();
    if (!ais || !transform || !steering) return true;
    const Vec2 position = transform->get_position();
    ai.currentNode = nullptr;

    Entity* target = ai.targetEntity.get();
    auto* targetTransform = target && target->alive ? target->get<core::TransformComponent>() : nullptr;
    if (!targetTransform) {
        steering->stop();
        ai.checkState = true;
        return true;
    }
    const Vec2 targetPosition = targetTransform->get_position();
    auto* targetCollider = target->get<physics::ColliderComponent>();
    auto end = [&] {
        steering->stop();
        return true;
    };
    if (node.maxDistance > 0 && Vec2::distance(position, targetPosition) > node.maxDistance) return end();
    if (closeEnough(entity, targetCollider, position, targetPosition, node.closeEnoughDistance)) return end();
    if (sees(position, targetPosition, 0)) {
        steering->seek(targetPosition, target);
        return false;
    }

    // Out of sight: a path from the follower's waypoint to the waypoints nearest the target.
    // Without a waypoint by the follower there is nothing to search from.
    ai::WaypointNodeBase* start = ais->findNearestWaypointNodeInList(position, ais->waypointList, 5.0);
    if (!start) return end();
    // The search circle around the target doubles until it holds a waypoint; once it
    // reaches every waypoint of the level (or there are none) it stops growing.
    waypointList.clear();
    double reach = -1;  // the distance to the farthest waypoint, once the first circle is empty
    for (double radius = 1.1;; radius *= 2) {
        ais->findWaypointNodes(targetPosition, radius, nullptr, waypointList);
        if (!waypointList.empty()) break;
        if (reach < 0)
            for (ai::WaypointNodeBase* w : ais->waypointList)
                reach = std::max(reach, Vec2::distance(w->transformComponent()->get_position(), targetPosition));
        if (!(radius <= reach)) break;
    }
    std::vector<Ref<AINode>> candidates;
    for (ai::WaypointNodeBase* w : waypointList) {
        if (w == start) {
            steering->seek(targetPosition, target);
            return false;
        }
        auto* hotspot = w->entity->get<HotspotComponent>();
        if (hotspot && !hotspot->get_enabled()) continue;
        candidates.emplace_back(w->waypointComponent()->aiNode);
    }
    waypointList.clear();
    if (candidates.empty()) return end();
    Ref<ai::Plan> path = ais->aStar->findBest(start->waypointComponent()->aiNode.get(), candidates, entity);
    if (!path || !ai.currentPlan) return end();
    if (path->empty()) {
        steering->seek(targetPosition, target);
        return false;
    }
    const auto count = std::min<std::ptrdiff_t>(path->length(), kMaxInsertedPathNodes);
    auto& steps = ai.currentPlan->steps;
    steps.insert(steps.begin(), path->steps.begin(), path->steps.begin() + count);
    return false;
}

std::optional<Vec2> PathFollowerSystem::getPredictedPosition(Entity* entity, double time) {
    auto* rigidBody = entity ? entity->get<physics::RigidBodyComponent>() : nullptr;
    if (!rigidBody || !rigidBody->hasBody()) return std::nullopt;
    const Vec2 velocity = rigidBody->get_velocity();
    const Vec2 position = rigidBody->get_position();
    if (velocity.x == 0 && velocity.y == 0) return position;
    return velocity * time + position;
}

}  // namespace tarnwick::engine::navigation
