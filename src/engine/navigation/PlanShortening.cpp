// Plan shortening: the leading steps a straight walk can pass and the step before the last
// one when the last is in sight of the one before; and the path queries built on the planner.
#include <algorithm>
#include <cmath>

#include "engine/core/TransformComponent.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "runtime/Objects.h"

namespace tarnwick::engine::navigation {

using ai::AINode;
using ai::Plan;
using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;

// Walks the leading steps while each is in sight, then erases those before the farthest one
// reached. With steps 0 to 2 in sight and 3 hidden, last ends at 2, steps 0 and 1 go and step 2
// comes first, so the plan is never emptied.
void PathFollowerSystem::optimizeAIPlanBeginning(Plan& plan, Entity* entity) {
    auto* transform = entity ? entity->get<core::TransformComponent>() : nullptr;
    if (plan.length() < 2 || !physicsSystem || !transform) return;
    const Vec2 position = transform->get_position();
    const double margin = lineMargin(entity);
    const int n = std::min(maxNodesToOptimizeFromBeginning, plan.length());
    int last = 0;
    for (int i = 0; i < n; ++i) {
        const std::optional<Vec2> p = plan.steps[i]->getPosition();
        if (!p) break;
        if ((p->x != position.x || p->y != position.y) && !sees(position, *p, margin)) break;
        last = i;
        AINode* following = i + 1 < plan.length() ? plan.steps[i + 1].get() : nullptr;
        // Tested after last is set: a step that may not be skipped can still become the first one,
        // but nothing beyond it is considered.
        if (!allowSkipping(plan.steps[i].get(), following)) break;
    }
    if (last > 0) plan.steps.erase(plan.steps.begin(), plan.steps.begin() + last);
}

// Removes at most one step per call, and only when the last three steps all have positions.
void PathFollowerSystem::optimizeAIPlanEnd(Plan& plan, Entity* entity) {
    const int size = plan.length();
    if (size < 3 || !physicsSystem) return;
    AINode* last = plan.steps[size - 1].get();
    AINode* second = plan.steps[size - 2].get();
    AINode* third = plan.steps[size - 3].get();
    const std::optional<Vec2> lastPosition = last->getPosition();
    const std::optional<Vec2> thirdPosition = third->getPosition();
    if (!lastPosition || !second->getPosition() || !thirdPosition) return;
    if (!allowSkipping(second, last)) return;
    if (sees(*thirdPosition, *lastPosition, lineMargin(entity))) plan.steps.erase(plan.steps.end() - 2);
}

// The last step is never counted nor handed over as the following one, so the step before it is
// judged with null. The cap leaves room for the one extra segment that getClosestWaypointIndex
// needs.
int PathFollowerSystem::getNumberOfSkippableWaypoints(const Plan& plan) {
    const int size = plan.length();
    int count = 0;
    for (int i = 0; i <= size - 2; ++i) {
        AINode* following = i + 1 < size - 1 ? plan.steps[i + 1].get() : nullptr;
        if (!allowSkipping(plan.steps[i].get(), following)) break;
        ++count;
    }
    return std::min(count, maxSegmentCount - 1);
}

// Segment 0 runs from start to end, segment k from step k - 1 to step k; the result is the k
// nearest to the point, or 0 without a point or a skippable step.
int PathFollowerSystem::getClosestWaypointIndex(const Plan& plan, const Vec2& start, const Vec2& end,
                                                const std::optional<Vec2>& point) {
    if (!point) return 0;
    const int n = getNumberOfSkippableWaypoints(plan);
    if (n < 1) return 0;
    // The buffer outlives the call and is only enlarged here, so entries past count may be left
    // from an earlier plan and the search must stop at count.
    if (segments.size() < static_cast<std::size_t>(n + 1)) segments.resize(static_cast<std::size_t>(n + 1));
    auto at = [&](int i) { return plan.steps[i]->getPosition().value_or(Vec2{}); };
    segments[0] = {start, end};
    for (int i = 0; i <= n - 2; ++i) segments[i + 1] = {at(i), at(i + 1)};
    int count = n;
    if (n < plan.length()) {
        if (const std::optional<Vec2> p = plan.steps[n]->getPosition()) {
            segments[n] = {at(n - 1), *p};
            count = n + 1;
        }
    }
    double best = 1e9;
    int index = 0;
    for (int k = 0; k < count; ++k) {
        const auto& [a, b] = segments[k];
        Vec2 q = a;
        if (a.x != b.x || a.y != b.y) {
            const Vec2 u = (b - a).unit();
            q = a + u * (*point - a).dot(u);
            // The foot of the perpendicular counts only inside the segment's box; otherwise the
            // distance is taken to a. From (0, 0) to (10, 0), the point (3, 4) gives (3, 0) and
            // distance 4, while (-3, 4) gives (0, 0) and distance 5.
            if (q.x < std::min(a.x, b.x) || q.x > std::max(a.x, b.x) || q.y < std::min(a.y, b.y) ||
                q.y > std::max(a.y, b.y))
                q = a;
        }
        const double d = Vec2::distance(*point, q);
        // With equal distances the later segment wins.
        if (d <= best) {
            best = d;
            index = k;
        }
    }
    return index;
}

// Poses the walk as a goal with a single gotoWaypoint step. An empty plan becomes null, so a
// caller cannot tell it from a failed search.
Ref<Plan> PathFollowerSystem::getAIStepsFromWaypointToWaypoint(AINode* from, AINode* to, Entity* entity,
                                                                bool doNotOptimize) {
    if (!ais) return nullptr;
    auto params = runtime::newRecord();
    params->set("waypoint", to ? Value(to) : Value());
    auto step = runtime::newRecord();
    step->set("name", "gotoWaypoint");
    step->set("params", Value(params));
    auto goal = runtime::newRecord();
    goal->set("name", "solvabilityCheckForAIStepsFromWaypointToWaypoint");
    goal->set("steps", Value(runtime::newArray({Value(step)})));
    goal->set("doNotOptimize", doNotOptimize);
    Ref<Plan> plan = ais->solveState(goal.get(), from, entity, nullptr);
    return plan && !plan->empty() ? plan : nullptr;
}

bool PathFollowerSystem::canGoFromPositionToPosition(const Vec2& from, const Vec2& to, Entity* entity) {
    if (!ais) return false;
    ai::WaypointNodeBase* a = ais->findNearestWaypointNodeInList(from, ais->waypointList, 5.0);
    ai::WaypointNodeBase* b = ais->findNearestWaypointNodeInList(to, ais->waypointList, 5.0);
    if (!a || !b) return false;
    // Has to precede the planner call: an empty plan would come back as null and read as
    // unreachable.
    if (a == b) return true;
    return getAIStepsFromWaypointToWaypoint(a->waypointComponent()->aiNode.get(),
                                            b->waypointComponent()->aiNode.get(), entity) != nullptr;
}

}  // namespace tarnwick::engine::navigation
