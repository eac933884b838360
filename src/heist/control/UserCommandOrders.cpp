// Orders: giving, queueing and cancelling them, their markers, where they are worked from,
// the node handler that expands an order into the action's steps, and the orders of a frame
// (single-user choice, group moves in formation).
#include <algorithm>
#include <cmath>

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/control/SelectableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/control/UserCommandSystem.h"
#include "heist/mechanics/UseWeaponOnTargetAINode.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/tables/ActionDefinition.h"
#include "heist/tables/CollisionCategories.h"
#include "runtime/Content.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace vesker::control {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::ai::AINode;
using tarnwick::engine::ai::Plan;
namespace te = tarnwick::engine;
namespace content = runtime::content;
namespace cc = categories;

namespace {
// The AI state whose plan holds a character's order queue; giveCommand and handleUserCommandAINode
// both read and replace the plan under this name.
constexpr const char* kUserCommands = "userCommands";
constexpr double kExecutorSearchRadius = 5.0;

// An entity without a SteeringComponent is passed over, so callers need no check of their own.
void stopSteering(Entity* e) {
    if (auto* steering = e->get<te::steering::SteeringComponent>()) steering->stop();
}

// A weapon use is a plan node of exactly the weapon system's class.
bool isWeaponUse(AINode& node) { return node.getClass() == &systems::UseWeaponOnTargetAINode::staticClass(); }
}  // namespace

// --- Giving and cancelling ----------------------------------------------------------------

Ref<PossibleAction> UserCommandSystem::giveCommand(UserCommandNode& node, Ref<PossibleAction> action,
                                                   AINode* closestWaypoint, bool shiftHeld) {
    // A null action gives no order and leaves the character's plan, markers and steering as they
    // were.
    if (!action) return nullptr;
    te::ai::AIComponent& ai = *node.ai;
    const Value& d = action->definition;
    // An action that must be worked from a waypoint is given up when none was found. The character
    // stops where it is, and the dropped current node together with checkState makes the AI choose
    // again. The null result tells the caller that nothing was queued.
    if (action->has(actions::gotoWaypoint) && !closestWaypoint) {
        stopSteering(node.entity);
        ai.checkState = true;
        ai.currentNode = nullptr;
        return nullptr;
    }
    const bool immediately = action->has(actions::executeImmediately);
    // Shift and immediate orders extend the existing userCommands plan. A plain order starts from
    // null and so gets a fresh plan below, which drops everything still queued. getStatePlan may
    // also yield null, and that case takes the same path.
    currentCommands = shiftHeld || immediately ? Ref<Plan>(ai.getStatePlan(kUserCommands)) : nullptr;
    shouldStopAggression = actions::shouldStopAggression(d, node.entity);
    if (!currentCommands) {
        currentCommands = runtime::make<Plan>();
    } else if (shouldStopAggression &&
               std::any_of(currentCommands->steps.begin(), currentCommands->steps.end(),
                           [](const Ref<AINode>& n) { return isWeaponUse(*n); })) {
        // One weapon use anywhere in the queue empties all of it, not just the weapon steps, so an
        // order that ends aggression does not wait behind an attack.
        currentCommands->clear();
    }
    // A snapping order with a target keeps reading the target's position. Any other order is
    // frozen here: placing the action at its own current position ends the following, so a target
    // that walks off later no longer moves the order.
    if (action->has(actions::snapIndicator) && action->target)
        action->followTarget();
    else
        action->place(action->currentPosition());
    auto order = runtime::make<UserCommandAINode>(node.entity, action, closestWaypoint);
    if (immediately) {
        // An immediate order goes ahead of the queued ones and gets no marker.
        // handleUserCommandAINode relies on this when it leaves the first marker alone for such
        // orders.
        currentCommands->steps.insert(currentCommands->steps.begin(), order);
    } else {
        addActionVisualization(node, order, *action, shiftHeld);
        currentCommands->push(order);
    }
    ai.replaceStatePlan(currentCommands, kUserCommands);
    // A character already in the userCommands state carries on with the replaced plan; one in
    // another state is asked to check its state so that it can switch over.
    if (ai.currentStateName.value_or("") != kUserCommands) ai.checkState = true;
    return action;
}

// Creates the marker entity for one order and links its record into the character's chain. With
// shift the record goes behind the last one, so the chain keeps the queue's order; without shift
// it becomes the only one.
void UserCommandSystem::addActionVisualization(UserCommandNode& node, Ref<UserCommandAINode> order,
                                               PossibleAction& action, bool shiftHeld) {
    UserCommandComponent& uc = *node.userCommand;
    Ref<Entity> marker = Entity::create(uc.actionIndicatorDefinition);
    if (auto* t = marker->get<te::core::TransformComponent>()) t->set_position(action.currentPosition());
    if (auto* sprite = marker->get<te::rendering::SpriteComponent>()) {
        const std::string name = runtime::toString(content::get(action.definition, "indicator"));
        // The name is written only when it differs, so a marker whose definition already shows the
        // right sprite is not set again.
        if (sprite->get_name() != name) sprite->set_name(name);
    }
    engine->addEntity(marker.get());
    auto record = runtime::make<ActionVisualization>(order, Ref<PossibleAction>(&action), marker);
    if (!shiftHeld) {
        // The old chain must go before the new record is stored, because the removal also resets
        // the head to null. The new marker is not linked yet at this point and therefore survives
        // it.
        removeAllActionVisualizationIndicators(node);
        uc.nextActionVisualization = Value(record);
        return;
    }
    auto* last = uc.getLastActionVisualization().as<ActionVisualization>();
    // With an empty chain there is no last record, and the new one becomes the head even though
    // shift is held.
    if (last)
        last->next = Value(record);
    else
        uc.nextActionVisualization = Value(record);
}

// Walks the chain from its head and takes each indicator that is still alive out of the engine,
// then drops the head and with it the character's hold on the chain. An empty chain is fine.
void UserCommandSystem::removeAllActionVisualizationIndicators(UserCommandNode& node) {
    UserCommandComponent& uc = *node.userCommand;
    for (Value v = uc.nextActionVisualization; auto* mark = v.as<ActionVisualization>(); v = mark->next)
        if (mark->indicator && mark->indicator->alive) engine->removeEntity(mark->indicator.get());
    uc.nextActionVisualization = Value();
}

// Removes the markers, empties the running plan and stops the movement. It clears the current plan
// in place rather than replacing it.
void UserCommandSystem::cancelCurrentCommands(UserCommandNode& node) {
    removeAllActionVisualizationIndicators(node);
    te::ai::AIComponent& ai = *node.ai;
    // The idle state's plan is spared: a character that is idling has no order to cancel, and
    // emptying its plan would only interrupt the idling.
    if (ai.currentStateName.value_or("") != node.userCommand->idleStateName && ai.currentPlan) ai.currentPlan->clear();
    stopSteering(node.entity);
}

// --- Where an order is worked from --------------------------------------------------------

namespace {
// A door is worked from an ordinary waypoint beside it, never from its own node in the
// doorway, where the executor's body would hold the leaf: the door orders name the gate,
// whose parent carries the door's entrance.
bool isPartOfADoor(Entity& target) {
    Entity* parent = target.parent();
    return target.has<navigation::EntranceComponent>() || (parent && parent->has<navigation::EntranceComponent>());
}
}  // namespace

// Widens a circle around the target until it holds waypoints with a clear view of the target, then
// lets the path search choose among them for this executor. The last node of the path found is the
// answer. Null means no target transform, no visible waypoint, no starting waypoint near the
// executor or no path.
AINode* UserCommandSystem::findNearestWaypointOfTargetToExecutorPosition(Entity* target, const Vec2& executorPosition,
                                                                         Entity* executor) {
    auto* t = target ? target->get<te::core::TransformComponent>() : nullptr;
    if (!t) return nullptr;
    const Vec2 at = t->get_position();
    // Lists the node classes the waypoint search must leave out. It is a member that is reused
    // between calls, so it has to be emptied first or the previous target's exclusions would apply
    // to this one.
    excluded_.clear();
    if (isPartOfADoor(*target)) excluded_.push_back(&navigation::EntranceAINode::staticClass());
    if (auto* hotspot = target->get<te::navigation::HotspotComponent>(); hotspot && !hotspot->enabled())
        excluded_.push_back(&te::navigation::HotspotAINode::staticClass());
    // Sight is tested as a character's core against walls alone, so a waypoint on the far side of
    // a wall is refused however near it is, while other obstacles do not count.
    te::physics::kit::InteractionFilter walls;
    walls.collisionGroup = cc::CC_CHARACTER_CORE;
    walls.collisionMask = cc::CC_WALLS;
    std::vector<Ref<AINode>> candidates;
    // The radius runs 0.55, 0.8, 1.05 and so on to 2.05, then 2.55 to 4.05 in steps of 0.5, then
    // 8.1. The next doubling gives 16.2, which is above 10 and ends the search with null. Small
    // steps at the start keep the candidates close to the target.
    for (double radius = 0.55; candidates.empty();) {
        nearestWaypoints.clear();
        aiSystem->findWaypointNodes(at, radius, &excluded_, nearestWaypoints);
        for (te::ai::WaypointNodeBase* w : nearestWaypoints)
            if (physicsSystem->canSee(at, w->transformComponent()->get_position(), &walls, 0.0, false, true, true))
                candidates.push_back(w->waypointComponent()->aiNode);
        if (!candidates.empty()) break;
        radius = radius < 2 ? radius + 0.25 : radius < 4 ? radius + 0.5 : radius * 2;
        if (radius > 10) return nullptr;
    }
    // The path has to begin at a waypoint, so the one nearest to the executor stands in for its
    // position. If none lies within the search radius, no path can be asked for.
    te::ai::WaypointNodeBase* start =
        aiSystem->findNearestWaypointNodeInList(executorPosition, aiSystem->waypointList, kExecutorSearchRadius);
    if (!start) return nullptr;
    Ref<Plan> path = aiSystem->aStar->findBest(start->waypointComponent()->aiNode.get(), candidates, executor);
    return path && !path->empty() ? path->last() : nullptr;
}

// --- Planning an order --------------------------------------------------------------------

Ref<Plan> UserCommandSystem::getAIStepsForUserCommand(const Value& steps, Entity* entity, AINode* startNode) {
    // The planner passes over a step it does not know; an order naming one cannot be carried
    // out as given.
    if (auto* list = content::array(steps))
        for (const Value& s : list->items)
            if (const std::string name = content::text(content::get(s, "name")); !aiSystem->stepHandler(name)) {
                TRACE("WARNING: Could not find step: " + name + " for state: solvabilityCheck");
                return nullptr;
            }
    // The planner takes a state record, so the steps are wrapped in a temporary one that is used
    // for this question alone.
    auto goal = runtime::newRecord();
    goal->set("name", "solvabilityCheck");
    goal->set("steps", steps);
    Ref<Plan> plan = aiSystem->solveState(goal.get(), startNode, entity, nullptr);
    // An empty plan counts as a failure just like null. The second attempt differs only in the
    // last argument, and callers get either a plan with at least one node or null.
    if (!plan || plan->empty()) plan = aiSystem->solveState(goal.get(), startNode, entity, nullptr, true);
    return plan && !plan->empty() ? plan : nullptr;
}

// Puts the steps right behind the plan's first node, which is the order being expanded, and closes
// them with a CheckStateAINode. A queue [order, B] and steps [s1, s2] give [order, s1, s2, check,
// B]. Into an empty or missing plan they go at the start; empty steps add nothing, not even the
// check.
Ref<Plan> UserCommandSystem::insertStepsToPlan(const Plan& steps, Ref<Plan> plan) {
    if (!plan) plan = runtime::make<Plan>();
    if (steps.empty()) return plan;
    const auto at = plan->steps.begin() + (plan->empty() ? 0 : 1);
    auto end = plan->steps.insert(at, steps.steps.begin(), steps.steps.end()) + steps.length();
    plan->steps.insert(end, runtime::make<te::ai::CheckStateAINode>());
    return plan;
}

// Turns a "userCommand" step of a plan into an order node. The action may be a finished
// PossibleAction or a record; a record without a definition record counts as no action, and then
// no order is made.
std::optional<te::ai::StepResult> UserCommandSystem::userCommandAction(const UserCommandStep& params, Entity* entity,
                                                                       Entity*) {
    Ref<PossibleAction> action(params.action.as<PossibleAction>());
    if (!action && params.action.as<runtime::Record>()) {
        const Value& r = params.action;
        const Value position = content::get(r, "position");
        auto* target = actions::entityOf(content::get(r, "target"));
        auto* t = entity ? entity->get<te::core::TransformComponent>() : nullptr;
        // A position that is given and fits wins. Otherwise the entity's own position is used, and
        // the origin only when there is no transform, a case the next check turns down anyway.
        const Vec2 at = runtime::fits<Vec2>(position) && !position.isNull() ? runtime::fromValue<Vec2>(position)
                        : t ? t->get_position() : Vec2();
        if (content::get(r, "definition").as<runtime::Record>())
            action = runtime::make<PossibleAction>(at, target, content::get(r, "definition"));
    }
    if (!action || !entity || !entity->has<te::core::TransformComponent>()) {
        TRACE("WARNING: AI step userCommand: no action record in " + runtime::toString(params.action) +
              "; no order is made");
        return std::nullopt;
    }
    AINode* waypoint = findNearestWaypointOfTargetToExecutorPosition(
        action->target.get(), entity->get<te::core::TransformComponent>()->get_position(), entity);
    auto order = runtime::make<UserCommandAINode>(entity, action, waypoint, runtime::toString(params.equip),
                                                  runtime::toString(params.behave));
    // A null text would otherwise be kept as the string form of null; empty is what the order node
    // uses to mean null when it is written back as a step.
    if (params.equip.isNull()) order->equip.clear();
    if (params.behave.isNull()) order->behave.clear();
    return te::ai::AISystem::stepResultForNode(Ref<AINode>(order), false);
}

// Expands an order the AI has reached: it builds the step list, has it planned from the
// character's current node and puts the result behind the order in the queue. It returns true on
// every path, and the two triggers tell listeners whether planning worked.
bool UserCommandSystem::handleUserCommandAINode(UserCommandAINode& order, te::ai::AIComponentNode& aiNode, double) {
    Entity* entity = aiNode.entity;
    te::ai::AIComponent& ai = *aiNode.ai;
    PossibleAction& action = *order.action;
    const Value& d = action.definition;
    if (!ai.currentNode) aiSystem->pickCurrentNode(ai, entity);
    // Without a node to plan from, the order is passed over, and neither trigger is raised.
    if (!ai.currentNode) return true;
    const Vec2 at = action.currentPosition();
    const Value listed = actions::steps(d, runtime::toValue(at), entity, action.target.get());
    auto steps = runtime::newArray();
    // The listed steps are copied into a new array because steps are inserted in front below; the
    // list handed out by the definition must stay unchanged.
    if (auto* list = content::array(listed)) steps->items = list->items;
    auto* t = entity->get<te::core::TransformComponent>();
    // Walking to the exact point is added only if no static obstacle lies within 0.2 of it and the
    // character is more than about 0.32 away (0.1 squared distance).
    if (action.has(actions::gotoCoordinates) && !staticObstaclesWithin(at, 0.2) && t &&
        (t->get_position() - at).lsq() > 0.1)
        steps->items.insert(steps->items.begin(), actions::step("gotoCoordinates", {{"x", Value(at.x)}, {"y", Value(at.y)}}));
    // This is inserted after gotoCoordinates and at the front again, so the final order is
    // waypoint, coordinates, then the action's own steps. It is left out when the character
    // already stands on that waypoint's node.
    if (action.has(actions::gotoWaypoint) && order.closestWaypoint && order.closestWaypoint != ai.currentNode)
        steps->items.insert(steps->items.begin(), actions::step("gotoWaypoint", {{"waypoint", Value(order.closestWaypoint)}}));
    aiSteps = getAIStepsForUserCommand(Value(steps), entity, ai.currentNode.get());
    const te::ai::EntityRefs executor{Ref<Entity>(entity)};
    if (!aiSteps) {
        aiSystem->trigger("userCommandFailed", executor);
        return true;
    }
    // The first marker belongs to the order now being expanded. Tying it to the last planned node
    // links it to the end of the work instead of to the order node.
    if (!action.has(actions::executeImmediately))
        if (auto* uc = entity->get<UserCommandComponent>())
            if (auto* head = uc->nextActionVisualization.as<ActionVisualization>()) head->aiNode = Ref<AINode>(aiSteps->last());
    Ref<Plan> queue = insertStepsToPlan(*aiSteps, Ref<Plan>(ai.getStatePlan(kUserCommands)));
    ai.replaceStatePlan(queue, kUserCommands);
    aiSystem->trigger("userCommandSucceed", executor);
    return true;
}

// --- The orders of a frame ----------------------------------------------------------------

void UserCommandSystem::giveAt(UserCommandNode& node, const Ref<PossibleAction>& action, bool shiftHeld) {
    // Looks up the waypoint from the character's present position, so each character in a group
    // gets its own. An action without a target yields a null waypoint.
    giveCommand(node, action,
                findNearestWaypointOfTargetToExecutorPosition(action->target.get(), node.transform->get_position(),
                                                              node.entity),
                shiftHeld);
}

// Of the nodes picking the same single-user action as entry `index`, the one nearest to the
// action's position keeps it; the others lose their entries.
void UserCommandSystem::chooseSingleUser(std::size_t index) {
    // The action is held here by its own reference, since the entry may be emptied below while its
    // name and position are still needed.
    const Ref<PossibleAction> a = pickedActions[index].second;
    const Value name = content::get(a->definition, "name");
    std::vector<std::size_t> group{index};
    for (std::size_t j = 0; j < pickedActions.size(); ++j) {
        auto& [other, its] = pickedActions[j];
        // Actions are matched by the definition's name alone, so entries with different targets
        // still compete with each other.
        if (j == index || !its || runtime::toString(content::get(its->definition, "name")) != runtime::toString(name)) continue;
        // A rival for whom the action is not possible loses its entry at once and never enters the
        // distance comparison.
        if (actions::isPossible(its->definition, runtime::toValue(its->currentPosition()), other->entity, its->target.get()))
            group.push_back(j);
        else
            its = nullptr;
    }
    const Vec2 at = a->currentPosition();
    std::size_t chosen = group.front();
    for (std::size_t k = 1; k < group.size(); ++k) {
        auto& [member, its] = pickedActions[group[k]];
        auto memberNode = runtime::newRecord();
        memberNode->set("entity", actions::entityValue(member->entity));
        if (!actions::suitableForSingleInGroup(its->definition, Value(memberNode))) {
            its = nullptr;
            continue;
        }
        const double mine = (member->transform->get_position() - at).lsq();
        const double best = (pickedActions[chosen].first->transform->get_position() - at).lsq();
        // Only a strictly smaller distance takes over, so on a tie the earlier entry stays. With
        // squared distances 9, 4 and 6, the second entry beats the first and then the third, and
        // it alone keeps its action.
        std::size_t loser = mine < best ? chosen : group[k];
        if (mine < best) chosen = group[k];
        pickedActions[loser].second = nullptr;
    }
}

// Turns the picks of this frame into orders. Moves are only collected here, because their
// destinations depend on how many characters move; movesStep gives them afterwards.
void UserCommandSystem::ordersStep(bool singleUserPicked) {
    for (std::size_t i = 0; i < pickedActions.size(); ++i) {
        if (!pickedActions[i].second) continue;
        UserCommandNode& node = *pickedActions[i].first;
        if (pickedActions[i].second->has(actions::singleUser)) {
            chooseSingleUser(i);
            // When a later entry won, this one is skipped and the winner gets its order when the
            // loop reaches it. By then its rivals are empty, so the choice made for it again has
            // the same result.
            if (!pickedActions[i].second) continue;
        } else if (singleUserPicked) {
            // One single-user pick in the group suppresses the ordinary picks: the others do not
            // act while one of them is sent.
            continue;
        }
        const Ref<PossibleAction> a = pickedActions[i].second;
        if (runtime::toString(content::get(a->definition, "name")) == "move" && node.selectable->selected) {
            nodesThatGotMovementCommandsLastFrame.emplace_back(&node, a);
            ++movingNodesCount;
            continue;
        }
        // The action is fixed at the pointer first; for a snapping action with a target,
        // giveCommand switches it back to following.
        a->place(worldPosition);
        giveAt(node, a, shift);
    }
}

void UserCommandSystem::movesStep() {
    // The list of movers outlives the frame because facing needs it later, while the picks do not.
    // Without the test on pickedActions, a list left over from an earlier frame would give its
    // moves again.
    if (pickedActions.empty() || nodesThatGotMovementCommandsLastFrame.empty()) return;
    if (nodesThatGotMovementCommandsLastFrame.size() > 1) placeGroupMove(nodesThatGotMovementCommandsLastFrame);
    // The loop runs over a copy, so its iterators stay valid if the member list changes while
    // orders are being given.
    const PickedActions movers = nodesThatGotMovementCommandsLastFrame;
    for (const auto& [node, a] : movers)
        if (node && a) giveAt(*node, a, shift);
}

// --- Group moves --------------------------------------------------------------------------

namespace {
// The bounds of the points; a bound still at exactly 0 counts as unset.
struct Bounds {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    void add(const geom::Vec2& p) {
        if (p.x > maxX || maxX == 0) maxX = p.x;
        if (p.x < minX || minX == 0) minX = p.x;
        if (p.y > maxY || maxY == 0) maxY = p.y;
        if (p.y < minY || minY == 0) minY = p.y;
    }
};
constexpr double kStartLimit = 0.375;
constexpr double kSpacing = 0.75;
constexpr double kStep = 0.05;
constexpr double kLimit = 100;
}  // namespace

// Compares squared distances to the clicked point, which sort like the distances themselves and
// save the roots.
int UserCommandSystem::sortByDistanceFromCenter(PossibleAction& a, PossibleAction& b) const {
    const double x = (a.currentPosition() - worldPosition).lsq();
    const double y = (b.currentPosition() - worldPosition).lsq();
    return x == y ? 0 : x > y ? 1 : -1;
}

// Carries the group's formation to the clicked point, then pulls it together. Characters at (2, 4)
// and (4, 4) have the centre (3, 4); a click at (10, 10) first gives (9, 10) and (11, 10), and the
// packing below ends at (9.625, 10) and (10.375, 10), exactly kSpacing apart.
void UserCommandSystem::placeGroupMove(const PickedActions& movers) {
    Bounds from;
    for (const auto& [node, a] : movers) from.add(node->transform->get_position());
    const Vec2 centre(from.minX + (from.maxX - from.minX) * 0.5, from.minY + (from.maxY - from.minY) * 0.5);
    std::vector<PossibleAction*> sorted;
    for (const auto& [node, a] : movers) {
        a->place(worldPosition + (node->transform->get_position() - centre));
        sorted.push_back(a.get());
    }
    // The nearest destinations are settled first, so those further out make room for them. The
    // stable sort keeps the order of the movers when distances are equal.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](PossibleAction* a, PossibleAction* b) { return sortByDistanceFromCenter(*a, *b) < 0; });
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        Vec2 dir = sorted[i]->currentPosition() - worldPosition;
        double r = std::min(kStartLimit, dir.length());
        if (dir.length() == 0) break;
        dir = dir * (1 / dir.length());
        // The destination slides outwards along its own direction until it is at least kSpacing
        // from each one settled before it. It starts no further out than kStartLimit, which is
        // what draws a wide formation in.
        for (; r < kLimit; r += kStep) {
            const Vec2 p = worldPosition + dir * r;
            sorted[i]->place(p);
            const bool crowded = std::any_of(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(i),
                                             [&](PossibleAction* o) { return (o->currentPosition() - p).length() < kSpacing; });
            if (!crowded) break;
        }
    }
    Bounds to;
    for (PossibleAction* a : sorted) to.add(a->currentPosition());
    std::vector<Entity*> found;
    physicsSystem->getEntitiesWithinAABB({to.minX, to.minY, to.maxX - to.minX, to.maxY - to.minY}, found);
    const bool obstacle = std::any_of(found.begin(), found.end(), [](Entity* e) {
        auto* c = e->get<te::physics::ColliderComponent>();
        return c && (c->collisionGroup == cc::CC_WALLS || c->collisionGroup == cc::CC_STATIC_OBSTACLE);
    });
    // Rays are cast only if a wall or static obstacle shows up in the box around the destinations;
    // open ground costs a single box query.
    if (obstacle) raytracePositions(sorted);
}

// Draws back destinations that have something between them and the clicked point. The list comes
// in sorted by distance, so nearer destinations are tested first.
void UserCommandSystem::raytracePositions(const std::vector<PossibleAction*>& list) {
    if (!physicsSystem->worldSpace) return;
    const double meter = physicsSystem->meter;
    bool firstHit = false;
    for (PossibleAction* a : list) {
        const Vec2 offset = a->currentPosition() - worldPosition;
        const double length = offset.length();
        if (length == 0) continue;  // a destination at the clicked point has no direction
        const Vec2 dir = offset * (1 / length);
        // The physics space measures in its own units, so the origin and the length are multiplied
        // by meter; the direction stays a unit vector.
        te::physics::kit::Ray ray{worldPosition * meter, dir, length * meter};
        auto hit = physicsSystem->worldSpace->rayCast(ray, false, nullptr);
        if (!hit) continue;
        // The part of the way beyond the hit, converted back to world units, is undone with a
        // tenth on top. A destination 2 away with a hit at 1.5 overshoots by 0.5, moves back 0.55
        // and ends 1.45 from the click.
        const Vec2 correction = dir * ((ray.maxDistance - hit->distance) / meter) * -1.1;
        if (!firstHit) {
            firstHit = true;
            // The first hit shifts the whole group alike, which keeps the formation together.
            // Later hits are measured on the shifted positions and move only their own
            // destination.
            for (PossibleAction* other : list)
                if (other != a) other->place(other->currentPosition() + correction);
        }
        a->place(a->currentPosition() + correction);
    }
}

}  // namespace vesker::control
