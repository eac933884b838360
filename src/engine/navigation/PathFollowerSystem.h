// Walks characters along their AI plans (priority 6, after the planner and before physics and
// steering) and owns the navigation vocabulary of the AI files.
//
// At `init` it registers with the planner the movement steps, the remembered-place steps and
// conditions, "followTarget", the node handlers of its plan-step classes and (with a physics
// system present) the two plan optimisers. `aiNodeHandler` carries out one place step per
// call: it points the character's path-following steering at the step, cuts the corner to
// the next step when the line to it is clear, hands a reached step back to the planner and
// brings the character to rest at the last place. Each frame the system switches path
// following off for characters whose plan head has no place, and every 10 seconds it
// forgets the oldest destination of the random walk.
//
// Line tests see only the categories of `rayCollisionTargets` (walls and static obstacles in
// a level), widened by 0.6 × the walker's collider radius.
//
// Sections of the implementation: PathFollowerSystem.cpp (life in the engine, walking),
// PlanShortening.cpp, MovementSteps.cpp (movement, turning, wandering, remembered places),
// FollowTarget.cpp.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AISystem.h"
#include "engine/core/fwd.h"
#include "engine/navigation/NavigationNodes.h"
#include "engine/navigation/fwd.h"
#include "engine/physics/fwd.h"
#include "engine/physics/kit/Kit.h"
#include "engine/steering/fwd.h"

namespace tarnwick::engine::navigation {

struct PathFollowerNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    ai::AIComponent* ai = nullptr;
    PathFollowerComponent* follower = nullptr;
    physics::RigidBodyComponent* rigidBody = nullptr;
    physics::ColliderComponent* collider = nullptr;
    steering::SteeringComponent* steering = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

// Whether a walker may pass `node` on its way to `following` (null at the plan's end).
using SkippingRule = std::function<bool(ai::AINode* node, ai::AINode* following)>;

class PathFollowerSystem : public ecs::tools::ListIteratingSystemOf<PathFollowerNode> {
    QUENDREL_CLASS(PathFollowerSystem)
public:
    using Entity = ecs::core::Entity;
    using Value = runtime::Value;
    using Vec2 = geom::Vec2;

    // Without a rule, a node may be passed when its exact class is one of countAsPathNodes.
    PathFollowerSystem(int rayCollisionGroup = 0, int rayCollisionTargets = 0,
                       std::vector<const runtime::Class*> countAsPathNodes = {}, SkippingRule allowSkipping = {});
    ~PathFollowerSystem() override;

    // --- Life in the engine and walking ------------------------------------------------------
    void init() override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double dt) override;
    int getSystemPriority() override { return 6; }
    void updateNode(PathFollowerNode* node, double dt) override;
    // The entity touches the collider, or the two positions are at most maxDistance apart.
    static bool closeEnough(Entity* entity, physics::ColliderComponent* collider, const Vec2& position,
                            const Vec2& otherPosition, double maxDistance);
    // The node handler of place steps: true when the step is finished.
    bool aiNodeHandler(ai::AINode& node, ai::AIComponentNode& aiEntry, double dt);

    // --- Plan shortening and path queries -----------------------------------------------------
    void optimizeAIPlanBeginning(ai::Plan& plan, Entity* entity);
    void optimizeAIPlanEnd(ai::Plan& plan, Entity* entity);
    int getNumberOfSkippableWaypoints(const ai::Plan& plan);
    int getClosestWaypointIndex(const ai::Plan& plan, const Vec2& start, const Vec2& end,
                                const std::optional<Vec2>& point);
    runtime::Ref<ai::Plan> getAIStepsFromWaypointToWaypoint(ai::AINode* from, ai::AINode* to, Entity* entity,
                                                            bool doNotOptimize = false);
    bool canGoFromPositionToPosition(const Vec2& from, const Vec2& to, Entity* entity);

    // --- Movement steps -------------------------------------------------------------------------
    using StepAnswer = std::optional<ai::StepResult>;
    StepAnswer gotoWaypoint(const ai::GotoWaypointStep& params, Entity* entity, Entity* triggering);
    StepAnswer gotoCoordinates(const std::optional<GotoCoordinatesStep>& params, Entity* entity, Entity* triggering);
    StepAnswer gotoNearestWaypoint(const std::optional<GotoNearestWaypointStep>& params, Entity* entity,
                                   Entity* triggering);
    StepAnswer gotoRandomWaypoint(const std::optional<GotoRandomWaypointStep>& params, Entity* entity,
                                  Entity* triggering);
    StepAnswer gotoSomewhereClose(const Value& params, Entity* entity, Entity* triggering);
    // Extends path by up to depth random steps along the graph's arcs, never revisiting a
    // node; the last step avoids the recently used destinations.
    void findRandomNode(ai::AINode* node, std::vector<runtime::Ref<ai::AINode>>& path, int depth = 1);

    // --- Turning, wandering, remembered places --------------------------------------------------
    StepAnswer turnInPlace(const TurnInPlaceStep& params, Entity* entity, Entity* triggering);
    StepAnswer wander(const WanderStep& params, Entity* entity, Entity* triggering);
    StepAnswer rememberWaypoint(const std::optional<RememberWaypointStep>& params, Entity* entity, Entity* triggering);
    StepAnswer gotoRememberedWaypoint(const std::optional<PlaceName>& params, Entity* entity, Entity* triggering);
    StepAnswer clearRememberedWaypoint(const std::optional<ClearRememberedWaypointStep>& params, Entity* entity,
                                       Entity* triggering);
    // All four are false without params.
    bool hasRememberedWaypointCondition(const std::optional<PlaceName>& params, Entity* entity);
    bool hasRememberedWaypointTriggerCondition(const std::optional<PlaceName>& params, Entity* entity,
                                               Entity* triggering);
    bool doesNotHaveRememberedWaypointCondition(const std::optional<PlaceName>& params, Entity* entity);
    bool doesNotHaveRememberedWaypointTriggerCondition(const std::optional<PlaceName>& params, Entity* entity,
                                                       Entity* triggering);
    bool turnInPlaceAINodeHandler(TurnInPlaceAINode& node, ai::AIComponentNode& aiEntry, double dt);
    bool wanderAINodeHandler(WanderAINode& node, ai::AIComponentNode& aiEntry, double dt);
    bool rememberWaypointAINodeHandler(RememberWaypointAINode& node, ai::AIComponentNode& aiEntry, double dt);
    bool clearRememberedWaypointAINodeHandler(ClearRememberedWaypointAINode& node, ai::AIComponentNode& aiEntry,
                                              double dt);

    // --- Following a target ---------------------------------------------------------------------
    StepAnswer followTarget(const FollowTargetStep& params, Entity* entity, Entity* triggering);
    bool followAINodeHandler(FollowTargetAINode& node, ai::AIComponentNode& aiEntry, double dt);
    // Where the entity will be after `time` seconds at its current velocity; nullopt without a body.
    static std::optional<Vec2> getPredictedPosition(Entity* entity, double time);

    // --- State ----------------------------------------------------------------------------------
    ai::AISystem* ais = nullptr;
    physics::PhysicsSystem* physicsSystem = nullptr;
    Vec2 tempVec2;
    int maxSegmentCount = 4;
    std::vector<std::pair<Vec2, Vec2>> segments;  // from, to; maxSegmentCount entries from init
    int rayCollisionGroup = 0;
    int rayCollisionTargets = 0;
    std::vector<const runtime::Class*> countAsPathNodes;
    std::deque<runtime::Ref<ai::AINode>> recentlyUsedRandomNodes;  // oldest first
    double sinceLastPoppedFromRecentlyUsed = 0;
    std::vector<ai::WaypointNodeBase*> waypointList;  // scratch of the target following
    std::optional<physics::kit::InteractionFilter> pathOptimizationFilter;  // from init
    SkippingRule allowSkipping;
    static int maxNodesToOptimizeFromBeginning;  // 20

private:
    // 0.6 × the entity's collider radius, 0 without a collider.
    static double lineMargin(Entity* entity);
    bool sees(const Vec2& from, const Vec2& to, double margin);

    ai::PlannerLink planner;  // from init to removeFromEngine
};

}  // namespace tarnwick::engine::navigation
