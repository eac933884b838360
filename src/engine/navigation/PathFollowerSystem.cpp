/*
 * Registers the navigation steps, conditions and handlers with the planner and walks characters
 * from place to place. The planner calls aiNodeHandler with a place step; the handler steers
 * toward it, may shorten the plan, and answers true once the step is done. The per-frame
 * updateNode only switches path following off when the plan's head has no place, and the handler
 * reads that flag to decide whether to start afresh. The planner link, ray filter and system
 * pointers are set in init and dropped in removeFromEngine, so the walking code belongs between
 * those two calls.
 */
#include "engine/navigation/PathFollowerSystem.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/core/TransformComponent.h"
#include "engine/ai/PlannerKit.h"
#include "engine/navigation/NavigationNodes.h"
#include "engine/navigation/Package.h"
#include "engine/navigation/PathFollowerComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/steering/PathFollowingBehavior.h"
#include "engine/steering/SteeringComponent.h"
#include "runtime/GeomValues.h"
#include "runtime/Objects.h"
#include "runtime/SafeCall.h"

namespace tarnwick::engine::navigation {

using ai::AINode;
using ai::Plan;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using steering::PathFollowingBehavior;
using steering::SteeringComponent;

int PathFollowerSystem::maxNodesToOptimizeFromBeginning = 20;

// updateNode uses ai and steering without null checks, relying on these components being present
// on its nodes.
QUENDREL_DEFINE_NODE(PathFollowerNode, transform, ai, follower, rigidBody, collider, steering)

namespace {
// A plan of the class's by-name calls; a missing or non-plan argument reads as an empty plan.
const Plan& planArg(runtime::Args a, std::size_t i) {
    // Static because the function returns a reference, which must stay valid after the call; it is
    // const and shared by all such calls.
    static const Plan empty;
    const Plan* p = runtime::argAt(a, i).as<Plan>();
    return p ? *p : empty;
}
Value vecValue(const std::optional<geom::Vec2>& v) {
    return v ? runtime::Convert<geom::Vec2>::to(*v) : Value();
}
}  // namespace

QUENDREL_DEFINE_CLASS(
    PathFollowerSystem,
    &ecs::tools::ListIteratingSystem::staticClass(), [](runtime::ClassBuilder<PathFollowerSystem>& b) {
        using T = PathFollowerSystem;
        QUENDREL_FIELDS(b, maxSegmentCount, rayCollisionGroup, rayCollisionTargets,
                        sinceLastPoppedFromRecentlyUsed);
        // A script rule replaces the system's: it is called with the two steps and its
        // answer read as a Bool (a failure answers false).
        b.field(
            "allowSkipping",
            [](T& s) {
                // Copies the rule, so a function already handed to a script keeps this rule even
                // if allowSkipping is replaced later.
                SkippingRule rule = s.allowSkipping;
                return Value(runtime::newFunction([rule](runtime::Args a) {
                    return Value(rule(runtime::argAt(a, 0).as<AINode>(), runtime::argAt(a, 1).as<AINode>()));
                }));
            },
            [](T& s, const Value& fn) {
                // Null is ignored and the current rule stays. Storing an empty rule would make the
                // next allowSkipping call throw.
                if (fn.isNull()) return;
                s.allowSkipping = [fn](AINode* node, AINode* following) {
                    Value args[] = {node ? Value(node) : Value(), following ? Value(following) : Value()};
                    return runtime::Convert<bool>::from(runtime::callSafely(fn, args, "PathFollowerSystem.allowSkipping"));
                };
            });
        // Static, so a change made through any system or script applies to every
        // PathFollowerSystem.
        b.staticField(
            "maxNodesToOptimizeFromBeginning", [] { return Value(T::maxNodesToOptimizeFromBeginning); },
            [](const Value& x) { T::maxNodesToOptimizeFromBeginning = runtime::Convert<int>::from(x); });
        b.methodRaw("getNumberOfSkippableWaypoints",
                    [](T& s, runtime::Args a) { return Value(s.getNumberOfSkippableWaypoints(planArg(a, 0))); });
        b.methodRaw("getClosestWaypointIndex", [](T& s, runtime::Args a) {
            using V = runtime::Convert<geom::Vec2>;
            // The fourth argument may be left out or null; it then reaches the query as nullopt
            // rather than as a point at the origin.
            const Value point = runtime::argAt(a, 3);
            return Value(s.getClosestWaypointIndex(planArg(a, 0), V::from(runtime::argAt(a, 1)),
                                                   V::from(runtime::argAt(a, 2)),
                                                   point.isNull() ? std::nullopt : std::optional(V::from(point))));
        });
        b.methodRaw("getPredictedPosition", [](T&, runtime::Args a) {
            return vecValue(T::getPredictedPosition(runtime::argAt(a, 0).as<Entity>(),
                                                    runtime::Convert<double>::from(runtime::argAt(a, 1))));
        });
        b.methodRaw("canGoFromPositionToPosition", [](T& s, runtime::Args a) {
            using V = runtime::Convert<geom::Vec2>;
            return Value(s.canGoFromPositionToPosition(V::from(runtime::argAt(a, 0)), V::from(runtime::argAt(a, 1)),
                                                       runtime::argAt(a, 2).as<Entity>()));
        });
    })

PathFollowerSystem::PathFollowerSystem(int group, int targets, std::vector<const runtime::Class*> pathNodes,
                                       SkippingRule rule)
    : rayCollisionGroup(group),
      rayCollisionTargets(targets),
      countAsPathNodes(std::move(pathNodes)),
      allowSkipping(std::move(rule)) {
    // The fallback ignores the following step and compares exact classes, so a subclass of a
    // listed class does not count. With an empty list no node may be passed, and the walker does
    // not cut corners.
    if (!allowSkipping)
        allowSkipping = [this](AINode* node, AINode*) {
            return node && std::find(countAsPathNodes.begin(), countAsPathNodes.end(), node->getClass()) !=
                               countAsPathNodes.end();
        };
}

PathFollowerSystem::~PathFollowerSystem() = default;

// --- Life in the engine ------------------------------------------------------------------

void PathFollowerSystem::init() {
    ListIteratingSystemOf::init();
    tempVec2 = {};
    // The count is clamped before the cast to an unsigned size: -1 gives 0 entries instead of a
    // huge number, and the default 4 gives 4.
    segments.assign(static_cast<std::size_t>(std::max(maxSegmentCount, 0)), {});
    physics::kit::InteractionFilter filter;
    filter.collisionGroup = rayCollisionGroup;
    filter.collisionMask = rayCollisionTargets;
    // The filter is a copy taken now; changing rayCollisionGroup or rayCollisionTargets later has
    // no effect on line tests until init runs again.
    pathOptimizationFilter = filter;

    ais = engine->getSystem<ai::AISystem>();
    physicsSystem = engine->getSystem<physics::PhysicsSystem>();
    // Without an AI system there is no planner to bind to, so no step, condition or handler is
    // registered.
    if (!ais) return;
    using S = PathFollowerSystem;
    auto binding = planner.bind(*ais, *this);
    // Steps with their own params struct carry the name in stepName. A name is spelled out where
    // the params are a raw Value or the PlaceName shared by several entries. Plain AINode and
    // GotoCoordinatesAINode share one handler, since walking needs only a position.
    binding.step(&S::gotoWaypoint)
        .step(&S::gotoCoordinates)
        .step(&S::gotoNearestWaypoint)
        .step(&S::gotoRandomWaypoint)
        .step("gotoSomewhereClose", &S::gotoSomewhereClose)
        .step(&S::turnInPlace)
        .step(&S::wander)
        .step(&S::rememberWaypoint)
        .step("gotoRememberedWaypoint", &S::gotoRememberedWaypoint)
        .step(&S::clearRememberedWaypoint)
        .condition("hasRememberedWaypoint", &S::hasRememberedWaypointCondition)
        .triggerCondition("hasRememberedWaypoint", &S::hasRememberedWaypointTriggerCondition)
        .condition("doesNotHaveRememberedWaypoint", &S::doesNotHaveRememberedWaypointCondition)
        .triggerCondition("doesNotHaveRememberedWaypoint", &S::doesNotHaveRememberedWaypointTriggerCondition)
        .step(&S::followTarget)
        .node<AINode>(&S::aiNodeHandler)
        .node<GotoCoordinatesAINode>(&S::aiNodeHandler)
        .node(&S::turnInPlaceAINodeHandler)
        .node(&S::wanderAINodeHandler)
        .node(&S::followAINodeHandler)
        .node(&S::rememberWaypointAINodeHandler)
        .node(&S::clearRememberedWaypointAINodeHandler);
    // Without physics every line test in sees answers false, so the optimisers are bound only when
    // a physics system exists.
    if (physicsSystem) binding.optimizer(&S::optimizeAIPlanBeginning).optimizer(&S::optimizeAIPlanEnd);
}

void PathFollowerSystem::removeFromEngine(ecs::core::Engine& e) {
    // Released first, before the state that the bound steps and handlers work on is cleared below.
    planner.release();
    ListIteratingSystemOf::removeFromEngine(e);
    pathOptimizationFilter.reset();
    segments.clear();
    recentlyUsedRandomNodes.clear();
    waypointList.clear();
    ais = nullptr;
    physicsSystem = nullptr;
}

void PathFollowerSystem::update(double dt) {
    ListIteratingSystemOf::update(dt);
    sinceLastPoppedFromRecentlyUsed += dt;
    // At most one entry leaves each time, and the surplus time is dropped: 9.99 plus a frame of
    // 0.02 gives 10.01 and restarts at 0, not 0.01. The timer also runs while the list is empty.
    if (sinceLastPoppedFromRecentlyUsed > 10.0) {
        sinceLastPoppedFromRecentlyUsed = 0;
        if (!recentlyUsedRandomNodes.empty()) recentlyUsedRandomNodes.pop_front();
    }
}

void PathFollowerSystem::updateNode(PathFollowerNode* node, double dt) {
    // A frame without elapsed time changes nothing, so path following keeps its state.
    if (dt == 0) return;
    Plan* plan = node->ai->currentPlan.get();
    if (!plan || plan->empty()) return;
    // A head with a place is left to aiNodeHandler. Nothing is switched on here; the flag is only
    // ever cleared.
    if (plan->first()->getPosition()) return;
    if (auto* walker = node->steering->getByType<PathFollowingBehavior>()) walker->enabled = false;
}

bool PathFollowerSystem::closeEnough(Entity* entity, physics::ColliderComponent* collider, const Vec2& position,
                                     const Vec2& otherPosition, double maxDistance) {
    // Contact counts as close whatever the distance, which matters for large bodies whose centres
    // cannot come within maxDistance.
    if (collider && std::find(collider->collidingWithEntities.begin(), collider->collidingWithEntities.end(),
                              entity) != collider->collidingWithEntities.end())
        return true;
    // The limit is inclusive: positions (0, 0) and (3, 4) are 5 apart and pass with maxDistance 5.
    return Vec2::distance(position, otherPosition) <= maxDistance;
}

double PathFollowerSystem::lineMargin(Entity* entity) {
    auto* collider = entity ? entity->get<physics::ColliderComponent>() : nullptr;
    // A radius of 0.5 gives a margin of 0.3. A null entity or one without a collider is tested
    // along a bare line.
    return collider ? 0.6 * collider->get_radius() : 0.0;
}

bool PathFollowerSystem::sees(const Vec2& from, const Vec2& to, double margin) {
    // Without a physics system the answer is false, so callers treat the way as blocked rather
    // than clear. Before init there is no filter and null is passed.
    return physicsSystem && physicsSystem->canSee(from, to, pathOptimizationFilter ? &*pathOptimizationFilter : nullptr,
                                                  margin);
}

// --- Walking one place step --------------------------------------------------------------

bool PathFollowerSystem::aiNodeHandler(AINode& node, ai::AIComponentNode& aiEntry, double dt) {
    // The entry comes from the AI system's node, not from PathFollowerNode, so the components are
    // fetched and checked here instead of being taken for granted.
    Entity* entity = aiEntry.entity;
    auto* transform = entity->get<core::TransformComponent>();
    auto* steering = entity->get<SteeringComponent>();
    auto* follower = entity->get<PathFollowerComponent>();
    ai::AIComponent& ai = *aiEntry.ai;
    // A counted reference, so the plan stays alive through this call even if the component is
    // given another one.
    Ref<Plan> plan = ai.currentPlan;
    std::optional<Vec2> target = node.getPosition();
    // A step this handler cannot walk (a walker without its components, a step without place)
    // is finished at once.
    if (!transform || !steering || !follower || !plan || !target) return true;
    const Ref<AINode> hold(&node);  // the look-ahead and the optimiser may take it off the plan
    const Vec2 position = transform->get_position();
    PathFollowingBehavior* walker = steering->getByType<PathFollowingBehavior>();
    // A walker that exists but was switched off by updateNode counts as not walking, which makes
    // the leg below start from the current position.
    const bool walking = walker && walker->enabled;

    // Cut the corner: head for the following step at once when the line to it is clear.
    if (walking && plan->length() > 1) {
        AINode* next = plan->steps[1].get();
        // The rule is asked before the line test, so a step that must be visited is not skipped
        // even with a clear view.
        if (allowSkipping(&node, next)) {
            const std::optional<Vec2> nextPosition = next->getPosition();
            if (nextPosition && sees(position, *nextPosition, lineMargin(entity))) {
                // The new leg starts here, not at the start of the old one. With plan A, B, C and
                // a clear line to B, A is removed, the target becomes B, and the rest of this call
                // works with B as head and C as next.
                walker->from = position;
                plan->removeFirst();
                target = nextPosition;
            }
        }
    }
    // The planner removes a finished step only while it heads the plan; when the look-ahead
    // took this one off, the step reached is the new head, which leaves here.
    auto finished = [&] {
        // If A was cut and B is reached in the same call, the head is B rather than this node, so
        // B is removed here. If this node still heads the plan, the planner removes it on true.
        if (plan->first() != &node && !plan->empty()) plan->removeFirst();
        return true;
    };

    std::optional<Vec2> nextPosition;
    // Read after the look-ahead, because steps[1] may now be a different step. It stays empty at
    // the last step or when the next step has no place.
    if (plan->length() > 1) nextPosition = plan->steps[1]->getPosition();
    const double d = Vec2::distance(position, *target);
    const double radius = follower->closeEnoughDistance;

    // A distance exactly equal to the radius already counts as reached.
    if (d > radius) {
        // The character is between places while it walks, so no node is recorded as current.
        ai.currentNode = nullptr;
        // Start again from the present position if path following was off, or if the stored start
        // equals the target, which would leave a path of zero length. Otherwise no new start is
        // given and the existing leg goes on.
        const bool restart = !walking || (walker->from.x == target->x && walker->from.y == target->y);
        steering->followPath(restart ? std::optional(position) : std::nullopt, target, radius, 0);
        // Avoidance is off only on the final approach: at 0.5 from a target with no place after
        // it, but not at 0.5 from one that leads on to another.
        if (!nextPosition && d < 0.7)
            steering->disableAvoidance();
        else
            steering->enableAvoidance();
        return false;
    }
    // The place is reached and may be passed through, so the walker goes on without coming to
    // rest.
    if (nextPosition && allowSkipping(&node, plan->steps[1].get())) {
        // Only nodes tied to an entity are recorded; a free position leaves currentNode as it is.
        if (node.entity && node.getPosition()) ai.currentNode = hold;
        // Taken before optimising, as the comparison below uses it to tell whether the optimiser
        // changed the plan.
        const int count = plan->length();
        optimizeAIPlanBeginning(*plan, entity);
        // Read after optimising, because the head may be another step by then or the plan may be
        // empty.
        const std::optional<Vec2> head = plan->empty() ? std::nullopt : plan->first()->getPosition();
        steering->followPath(position, head, radius, 0);
        steering->enableAvoidance();
        // If 3 steps became 1, the new head has not been walked yet, and answering true would get
        // it removed; false keeps it. If the length is unchanged, the reached step still has to
        // leave, which finished() arranges.
        return plan->length() == count ? finished() : false;
    }
    // This is the stopping case: no next place, or one the rule does not allow to be cut to. While
    // arrive answers true the step stays in the plan, and it finishes only on a later false.
    if (steering->arrive(*target, true, dt)) return false;
    if (node.entity && node.getPosition()) ai.currentNode = hold;
    return finished();
}

}  // namespace tarnwick::engine::navigation
