// The player's orders to the selected crew members (priority 12: after selection, before
// rendering). Every frame it shows each selected character's best action under the pointer as
// that character's tooltip; on the frame the right button goes down it gives each selected
// character its best action, spreading a group move into a formation; a right-drag from a
// character turns it; the cancel key 'C' cancels; the hot keys E, R, T, Y, U give the first
// action of the n-th carried item; a right release on a character opens its menu of item
// actions.
//
// A character's order queue is the retained plan of its AI state "userCommands": each queued
// order is one UserCommandAINode, expanded into the action's steps by the node handler when
// the AI reaches it ("userCommandSucceed" or "userCommandFailed" to the executing entity).
//
// Sections of the implementation: UserCommandSystem.cpp (life in the engine, the frame
// update, facing), UserCommandActions.cpp (possible actions), UserCommandOrders.cpp (giving,
// queueing, cancelling, the node handler, group moves).
//
// Dictionaries keyed by node keep insertion order and drop a node that leaves the system; a
// walk over them takes a snapshot and skips entries removed meanwhile. Sorts are stable.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/PlannerLink.h"
#include "engine/ai/StepResult.h"
#include "engine/ai/fwd.h"
#include "engine/control/fwd.h"
#include "engine/game/RulesSeams.h"
#include "engine/game/fwd.h"
#include "engine/physics/fwd.h"
#include "engine/physics/kit/Kit.h"
#include "heist/components/fwd.h"
#include "heist/control/UserCommandNodes.h"
#include "platform/KeyCodes.h"

namespace vesker::control {

// Node -> action, in insertion order; a removed entry's action is null.
using PickedActions = std::vector<std::pair<UserCommandNode*, runtime::Ref<PossibleAction>>>;
using PossibleActions = std::vector<runtime::Ref<PossibleAction>>;

class UserCommandSystem : public ecs::tools::ListIteratingSystemOf<UserCommandNode>,
                          public tarnwick::engine::game::ActionTargets {
    QUENDREL_CLASS(UserCommandSystem)
public:
    bool needsGame() const override { return true; }
    using Entity = ecs::core::Entity;
    using AINode = tarnwick::engine::ai::AINode;
    using Plan = tarnwick::engine::ai::Plan;
    using Vec2 = geom::Vec2;

    UserCommandSystem();

    // --- Life in the engine (UserCommandSystem.cpp) -----------------------------------------
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double dt) override;
    void init() override;
    int getSystemPriority() override { return 12; }
    void nodeRemoved(UserCommandNode* node) override;
    virtual void paused();
    virtual void resumed();
    // The target of each crew member's current offered action, for the indicators.
    std::vector<Entity*> offeredActionTargets() const override;

    // --- Orders (UserCommandOrders.cpp) ------------------------------------------------------
    // Empties the markers, the current plan unless it is the idle state's, stops the steering.
    virtual void cancelCurrentCommands(UserCommandNode& node);
    virtual void removeAllActionVisualizationIndicators(UserCommandNode& node);
    // The action when the order was accepted, null when refused.
    virtual runtime::Ref<PossibleAction> giveCommand(UserCommandNode& node, runtime::Ref<PossibleAction> action,
                                                     AINode* closestWaypoint, bool shift = false);
    virtual void addActionVisualization(UserCommandNode& node, runtime::Ref<UserCommandAINode> order,
                                        PossibleAction& action, bool shift = false);
    // The step handler of "userCommand".
    std::optional<tarnwick::engine::ai::StepResult> userCommandAction(const UserCommandStep& params, Entity* entity,
                                                                      Entity* triggering);
    // The node handler of UserCommandAINode; the node is finished on every path.
    bool handleUserCommandAINode(UserCommandAINode& node, tarnwick::engine::ai::AIComponentNode& aiNode, double dt);
    // The steps go in behind the running node (at 0 in an empty plan), a check-state node after
    // them; a null plan is made.
    static runtime::Ref<Plan> insertStepsToPlan(const Plan& steps, runtime::Ref<Plan> plan);
    // The plan of the steps from the start node; once more with dynamic costs ignored (kept
    // whole) when the first attempt finds none; null when neither does.
    virtual runtime::Ref<Plan> getAIStepsForUserCommand(const runtime::Value& steps, Entity* entity, AINode* startNode);
    // The waypoint beside the target that the executor reaches most cheaply, or null.
    virtual AINode* findNearestWaypointOfTargetToExecutorPosition(Entity* target, const Vec2& executorPosition,
                                                                  Entity* executor);
    // Group moves: nearest to the clicked point first.
    int sortByDistanceFromCenter(PossibleAction& a, PossibleAction& b) const;
    // Pulls destinations behind a wall (seen from the clicked point) back in front of it.
    virtual void raytracePositions(const std::vector<PossibleAction*>& actions);
    // Places the movers' destinations in formation around `worldPosition` (two or more movers).
    void placeGroupMove(const PickedActions& movers);

    // --- Possible actions (UserCommandActions.cpp) -------------------------------------------
    static int sortActionsByPriority(const PossibleAction& a, const PossibleAction& b);
    // Calls fn for each actionable entity, a parent before its children, depth first.
    void forEachActionableEntity(const std::vector<Entity*>& entities,
                                 const std::function<void(Entity&, ActionableComponent&)>& fn);
    // The actions offered by the entities the pointer query found (and empties that list).
    virtual PossibleActions getAllPossibleActions(const Vec2& worldPosition);
    // What the character can do here, best first; nullopt when there was nothing to consider.
    virtual std::optional<PossibleActions> getPossibleActionsForEntity(
        const Vec2& worldPosition, UserCommandNode& node, const PossibleActions& candidates,
        tarnwick::engine::ai::WaypointNodeBase* nearestWaypoint);
    virtual bool staticObstaclesWithin(const Vec2& position, double radius);
    virtual bool userCommandedCharactersWithin(const Vec2& position, double radius);
    // One list per usable carried item; nullopt without an inventory.
    virtual std::optional<std::vector<PossibleActions>> generateEquipmentActions(UserCommandNode& node,
                                                                                 const Vec2& position);

    // --- Facing (UserCommandSystem.cpp) -------------------------------------------------------
    virtual void rotateIdleSelectionIndicatorsToLookAtDirection();
    virtual void lookAt(UserCommandNode& node, const Vec2& position);
    // True while a facing drag is in progress or has just ended.
    virtual bool handleRightDragLookAt(tarnwick::engine::control::PointerTrackerComponent& pointer,
                                       const Vec2& worldPosition);

    // --- State ------------------------------------------------------------------------------
    tarnwick::engine::ai::AISystem* aiSystem = nullptr;
    tarnwick::engine::physics::PhysicsSystem* physicsSystem = nullptr;
    tarnwick::engine::control::PointerTrackerSystem* pointerTrackerSystem = nullptr;
    tarnwick::engine::game::PauseSystem* pauseSystem = nullptr;  // may be missing: never paused
    std::vector<Entity*> possiblyActionableEntities;  // the pointer query's output, emptied when read
    std::vector<tarnwick::engine::ai::WaypointNodeBase*> nearestWaypoints;  // the waypoint query's, reused
    tarnwick::engine::physics::kit::InteractionFilter staticObstacleFilter;
    int cancelKey = platform::Keyboard::letter('C');
    std::vector<int> equipmentHotKeys{platform::Keyboard::letter('E'), platform::Keyboard::letter('R'),
                                      platform::Keyboard::letter('T'), platform::Keyboard::letter('Y'),
                                      platform::Keyboard::letter('U')};
    std::vector<std::pair<int, bool>> equipmentHotKeysUsable;  // released since its last use
    bool shift = false;
    PossibleActions allPossibleActions;
    std::optional<PossibleActions> actionsPossibleForEntity;
    runtime::Ref<PossibleAction> pickedAction;
    PickedActions pickedActions;
    double secondaryDownTime = 0;  // seconds, unadjusted frame time
    int equipmentHotKeyIndex = 0;
    PickedActions nodesThatGotMovementCommandsLastFrame;
    int movingNodesCount = 0;
    Vec2 worldPosition;
    std::vector<runtime::Ref<Entity>> currentRotatingActionIndicators;
    runtime::Ref<Plan> currentCommands;
    runtime::Ref<Plan> aiSteps;
    bool shouldStopAggression = false;

private:
    // Its current action, tooltip and order markers, when it or this system leaves.
    void releaseCharacter(UserCommandNode& node);

    void initPlanner();
    bool cancelKeyStep();
    bool secondaryButtonStep(tarnwick::engine::control::PointerTrackerComponent& pointer);
    void rotateArrows();
    void hotKeyStep();
    bool perNodeStep(tarnwick::engine::control::PointerTrackerComponent& pointer,
                     tarnwick::engine::ai::WaypointNodeBase* nearestWaypoint, bool& singleUserPicked);
    void openCharacterMenu(UserCommandNode& node);
    void ordersStep(bool singleUserPicked);
    void chooseSingleUser(std::size_t index);
    void movesStep();
    void forgetMovers();
    void giveAt(UserCommandNode& node, const runtime::Ref<PossibleAction>& action, bool shift);
    // The pause service's side: listeners on, off, and its flag (a missing one never pauses).
    void initPause();
    void releasePause(ecs::core::Engine& engine);
    bool gamePaused() const;
    bool anySelectedHasActions(tarnwick::engine::ai::WaypointNodeBase* nearestWaypoint);

    tarnwick::engine::ai::PlannerLink planner_;
    std::shared_ptr<int> life_;  // while in an engine: what the menu callbacks reach it through
    std::vector<const runtime::Class*> excluded_;  // scratch of the waypoint search
    struct SortKey {
        double priority, distance;
        std::size_t index;
    };
    std::vector<SortKey> sortKeys_;  // scratch of the action sort
};

}  // namespace vesker::control
