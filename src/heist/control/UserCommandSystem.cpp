/*
 * Turns pointer and key input into orders for commandable characters, once per frame. The update
 * refreshes markers, handles cancelling, facing and hot keys, and then finds what each selected
 * character could do at the pointer. A right press collects these picks in pickedActions, from
 * which the order and move steps give commands. Characters that were told to move stay remembered
 * while the button is held, so that dragging can choose the direction they face on arrival. Steps
 * that consume the input end the frame early, so their sequence decides which of them wins.
 */
#include "heist/control/UserCommandSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/PlannerKit.h"
#include "engine/control/PointerTrackerSystem.h"
#include "engine/control/SelectableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/PauseSystem.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/navigation/NavigationNodes.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/services/GameServices.h"
#include "engine/steering/FaceBehavior.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/control/Package.h"
#include "heist/tables/ActionDefinition.h"
#include "heist/tables/CollisionCategories.h"
#include "platform/KeyCodes.h"
#include "platform/KeyPoll.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"

namespace vesker::control {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
namespace te = tarnwick::engine;
namespace cc = categories;

// Makes the class known to the runtime by name: the listed fields and methods can be reached from
// there, and its constructor takes no notice of arguments.
QUENDREL_DEFINE_CLASS(UserCommandSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<UserCommandSystem>& b) {
                          QUENDREL_FIELDS(b, cancelKey, shift, secondaryDownTime, equipmentHotKeyIndex,
                                          movingNodesCount, shouldStopAggression);
                          QUENDREL_METHODS(b, paused, resumed, rotateIdleSelectionIndicatorsToLookAtDirection,
                                           staticObstaclesWithin, userCommandedCharactersWithin);
                          b.constructor([](runtime::Args) { return runtime::make<UserCommandSystem>(); });
                      })

namespace {
// The pointer must have moved further than this from its press before a held right button counts
// as a drag; exactly 25 is still a click.
constexpr double kDragThreshold = 25;
constexpr double kQueryRadius = 0.3;
constexpr double kWaypointSearchRadius = 5.0;
constexpr double kFacePickDistance = 0.25;
// This is minus three quarters of a turn, which points the same way as plus a quarter turn.
constexpr double kIndicatorRotationOffset = -std::numbers::pi - std::numbers::pi * 0.5;
constexpr const char* kUserCommandsState = "userCommands";

// Passes null through, so callers can hand in an indicator that may not exist and test just the
// result.
te::core::TransformComponent* transformOf(Entity* e) { return e ? e->get<te::core::TransformComponent>() : nullptr; }

void setLocalRotation(te::core::TransformComponent& t, double r) {
    if (t.get_localRotation() != r) t.set_localRotation(r);
}
}  // namespace

UserCommandSystem::UserCommandSystem() {
    // Each hot key starts as usable, so its first press acts.
    for (int key : equipmentHotKeys) equipmentHotKeysUsable.emplace_back(key, true);
}

// --- Life in the engine -------------------------------------------------------------------

void UserCommandSystem::init() {
    ListIteratingSystemOf::init();
    // The AI and physics systems are required, while the pointer tracker may be missing; update
    // then does nothing.
    aiSystem = &requireSystem<te::ai::AISystem>();
    physicsSystem = &requireSystem<te::physics::PhysicsSystem>();
    pointerTrackerSystem = engine->getSystem<te::control::PointerTrackerSystem>();
    // A token for the lifetime in the engine. Menu callbacks hold it weakly and can tell from it
    // that the system has been removed.
    life_ = std::make_shared<int>(0);
    initPause();
    // This comes after aiSystem is set, because binding the planner dereferences it.
    initPlanner();
    possiblyActionableEntities.clear();
    nearestWaypoints.clear();
    // Built anew on each start: a character's core against walls and static obstacles. This is
    // wider than the walls-only filter used for sight to a target.
    staticObstacleFilter = te::physics::kit::InteractionFilter{};
    staticObstacleFilter.collisionGroup = cc::CC_CHARACTER_CORE;
    staticObstacleFilter.collisionMask = cc::CC_WALLS | cc::CC_STATIC_OBSTACLE;
}

void UserCommandSystem::initPlanner() {
    using S = UserCommandSystem;
    // Ties this system to the AI: the action that builds an order from a plan step, the handler
    // that expands an order, and the two outcomes the handler reports. release() in
    // removeFromEngine undoes it.
    planner_.bind(*aiSystem, *this)
        .step(&S::userCommandAction)
        .node(&S::handleUserCommandAINode)
        .trigger("userCommandFailed")
        .trigger("userCommandSucceed");
}

// The AI binding and the token go first, so nothing calls back during the teardown. Characters are
// released before the base class's removal, since that needs the node list and the engine. The
// references to systems, entities and actions are dropped last.
void UserCommandSystem::removeFromEngine(ecs::core::Engine& e) {
    planner_.release();
    life_.reset();
    // Characters that stay take back nothing of this system: their markers and tooltip go.
    for (auto* n = nodeList ? nodeList->head : nullptr; n; n = n->next) releaseCharacter(*static_cast<UserCommandNode*>(n));
    ListIteratingSystemOf::removeFromEngine(e);
    releasePause(e);
    aiSystem = nullptr;
    physicsSystem = nullptr;
    pointerTrackerSystem = nullptr;
    // What the last orders left behind refers to the level's characters.
    possiblyActionableEntities.clear();
    nearestWaypoints.clear();
    allPossibleActions.clear();
    actionsPossibleForEntity.reset();
    pickedAction = nullptr;
    currentCommands = nullptr;
    aiSteps = nullptr;
    pickedActions.clear();
    nodesThatGotMovementCommandsLastFrame.clear();
    movingNodesCount = 0;
    currentRotatingActionIndicators.clear();
}

// Clears what this system hung on a character: the offered action, the tooltip and the order
// markers. It serves both a single character leaving and the removal of the whole system.
void UserCommandSystem::releaseCharacter(UserCommandNode& node) {
    UserCommandComponent& uc = *node.userCommand;
    uc.currentAction = Value();
    // The tooltip is moved out of the component before it is removed, so the component no longer
    // refers to it during the removal. One that is already dead is just let go.
    if (Ref<Entity> tooltip = std::move(uc.possibleActionTooltip); tooltip && tooltip->alive)
        engine->removeEntity(tooltip.get());
    removeAllActionVisualizationIndicators(node);
}

// Entries in pickedActions are emptied but stay in place, so indices held by a running orders step
// remain correct. The movers are erased outright and their count is taken again from the list.
void UserCommandSystem::nodeRemoved(UserCommandNode* node) {
    releaseCharacter(*node);
    // The node is recycled: no dictionary may keep it.
    for (PickedActions* d : {&pickedActions, &nodesThatGotMovementCommandsLastFrame})
        for (auto& [n, a] : *d)
            if (n == node) n = nullptr, a = nullptr;
    std::erase_if(nodesThatGotMovementCommandsLastFrame, [](const auto& entry) { return !entry.first; });
    movingNodesCount = static_cast<int>(nodesThatGotMovementCommandsLastFrame.size());
}

std::vector<ecs::core::Entity*> UserCommandSystem::offeredActionTargets() const {
    std::vector<Entity*> targets;
    for (UserCommandNode* node : nodes()) {
        auto* action = node->userCommand->currentAction.as<PossibleAction>();
        // A character without an offered action still adds a null, so the result lines up with
        // nodes() entry by entry.
        targets.push_back(action ? action->target.get() : nullptr);
    }
    return targets;
}

void UserCommandSystem::paused() {}

// Takes back the rotation given to selection indicators during a pause: they follow their parent
// again, with no turn of their own.
void UserCommandSystem::resumed() {
    for (auto* n = nodeList->head; n; n = n->next) {
        auto* node = static_cast<UserCommandNode*>(n);
        auto* t = transformOf(node->selectable->indicator.get());
        if (!t) continue;
        t->ignoreParentRotation = false;
        setLocalRotation(*t, 0);
    }
}

// --- The frame ----------------------------------------------------------------------------

namespace {
template <class F>
void forEachNode(ecs::core::NodeList& list, F&& fn) {
    for (auto* n = list.head; n; n = n->next) fn(*static_cast<UserCommandNode*>(n));
}
// Without a key poll, no key counts as pressed.
bool isDown(const te::GameServices* game, int key) {
    const platform::KeyPoll* poll = game->get_keyPoll();
    return poll && poll->isDown(key);
}
}  // namespace

void UserCommandSystem::update(double) {
    if (!pointerTrackerSystem) return;
    // This runs before the pointer is looked at, so markers keep up with moving targets even when
    // there is no pointer. A tooltip that has died is also detached from its parent here.
    forEachNode(*nodeList, [](UserCommandNode& node) {
        for (Value v = node.userCommand->nextActionVisualization; auto* mark = v.as<ActionVisualization>(); v = mark->next)
            if (auto* t = transformOf(mark->indicator.get())) t->set_position(mark->position());
        if (Entity* tooltip = node.userCommand->possibleActionTooltip.get(); tooltip && !tooltip->alive)
            tooltip->set_parent(nullptr);
    });
    // Cancelling needs no pointer either. The movers are forgotten with it, or a drag still in
    // progress could add a turn to a plan that was just emptied.
    if (isDown(game, cancelKey)) {
        forEachNode(*nodeList, [this](UserCommandNode& node) {
            if (node.selectable->selected) cancelCurrentCommands(node);
        });
        forgetMovers();
    }
    te::control::PointerTrackerNode* primary = pointerTrackerSystem->getPrimaryPointer();
    if (!primary || !primary->pointer->hasPointer) return;
    te::control::PointerTrackerComponent& pointer = *primary->pointer;
    worldPosition = pointer.worldPosition;
    if (secondaryButtonStep(pointer)) return;
    // Hot keys come before the menu test, so they still work while a character menu is open and
    // can close it.
    hotKeyStep();
    bool menuOpen = false;
    forEachNode(*nodeList, [&](UserCommandNode& node) {
        menuOpen = menuOpen || node.entity->has<components::CharacterMenuComponent>();
    });
    // An open menu on any character stops the rest of the frame: no tooltips change and no orders
    // are given underneath it.
    if (menuOpen) return;
    possiblyActionableEntities.clear();
    physicsSystem->getEntitiesWithinCircle(worldPosition, kQueryRadius, possiblyActionableEntities, true, nullptr, true);
    if (handleRightDragLookAt(pointer, worldPosition)) {
        // While the drag turns a character, no action is on offer, so the action indicators are
        // hidden and the frame ends before the picks.
        forEachNode(*nodeList, [this](UserCommandNode& node) { node.userCommand->hideActionIndicator(engine); });
        return;
    }
    allPossibleActions = getAllPossibleActions(worldPosition);
    // Read once per frame, so all orders of one press agree on whether they queue or replace.
    shift = isDown(game, platform::Keyboard::SHIFT);
    te::ai::WaypointNodeBase* nearest =
        aiSystem->findNearestWaypointNodeInList(worldPosition, aiSystem->waypointList, kWaypointSearchRadius);
    pickedActions.clear();
    bool singleUserPicked = false;
    if (perNodeStep(pointer, nearest, singleUserPicked)) return;
    ordersStep(singleUserPicked);
    movesStep();
    // With no right-button activity at all, remembered movers are stale, for instance when the
    // release was never seen. Dropping them keeps a later press from treating them as its own.
    if (!pointer.secondaryDown && !pointer.secondaryPressed && !pointer.secondaryUp && movingNodesCount > 0)
        forgetMovers();
    pickedActions.clear();
    pickedAction = nullptr;
}

// List, count and arrows are dropped together, since the count decides whether a held button
// belongs to a move and must agree with the list.
void UserCommandSystem::forgetMovers() {
    nodesThatGotMovementCommandsLastFrame.clear();
    movingNodesCount = 0;
    currentRotatingActionIndicators.clear();
}

// Step 5: facing after a move. True ends the frame.
bool UserCommandSystem::secondaryButtonStep(te::control::PointerTrackerComponent& pointer) {
    // Decides between a plain click and a drag that sets the facing.
    const bool beyond = pointer.offset.length() > kDragThreshold;
    if (pointer.secondaryPressed || pointer.secondaryUp) {
        secondaryDownTime = 0;
        // A press goes on to the picks, and so does a release without movers, which may open a
        // menu. Only a release that follows a move is handled here.
        if (!pointer.secondaryUp || movingNodesCount == 0) return false;
        if (beyond) {
            rotateArrows();
            const Vec2 lookAt = worldPosition;
            for (auto& [node, action] : nodesThatGotMovementCommandsLastFrame) {
                auto* ai = node->ai;
                // A character that has since left the userCommands state gets no turn, as its plan
                // no longer belongs to the move.
                if (ai->currentStateName.value_or("") != kUserCommandsState) continue;
                // The turn goes to the end of the plan, so the character first walks to its
                // destination and then faces the release point.
                if (Plan* plan = ai->getStatePlan(kUserCommandsState))
                    plan->push(runtime::make<te::navigation::TurnInPlaceAINode>(0, false, lookAt, nullptr));
            }
        }
        forgetMovers();
        return true;
    }
    if (!pointer.secondaryDown) return false;
    // The time is counted for any held right button, whether or not a move was given.
    secondaryDownTime += game->getUnadjustedFrameTime();
    if (movingNodesCount == 0) return false;
    if (beyond) {
        // Arrows are looked up when the drag begins and then kept; a non-empty list means that has
        // been done. A mover whose last marker has no child with the tag takes part without an
        // arrow.
        if (currentRotatingActionIndicators.empty())
            for (auto& [node, action] : nodesThatGotMovementCommandsLastFrame) {
                auto* last = node->userCommand->getLastActionVisualization().as<ActionVisualization>();
                if (!last || !last->indicator) continue;
                const auto arrows = last->indicator->getChildEntitiesByTag("actionIndicatorRotation");
                if (arrows.empty()) continue;
                te::rendering::SpriteComponent::setVisibility(arrows.front(), true);
                currentRotatingActionIndicators.emplace_back(arrows.front());
            }
        rotateArrows();
    } else if (!currentRotatingActionIndicators.empty()) {
        // Coming back within the threshold hides the arrows, and a release there adds no turn.
        // Emptying the list lets them be found again if the drag resumes.
        for (const Ref<Entity>& arrow : currentRotatingActionIndicators)
            te::rendering::SpriteComponent::setVisibility(arrow.get(), false);
        currentRotatingActionIndicators.clear();
    }
    // A held button with movers consumes the frame, whether dragged or not, so nothing else reacts
    // to it.
    return true;
}

// Turns each arrow towards the pointer from its own place, so a group's arrows converge on that
// point instead of running parallel.
void UserCommandSystem::rotateArrows() {
    for (const Ref<Entity>& arrow : currentRotatingActionIndicators)
        if (auto* t = transformOf(arrow.get())) t->set_rotation(t->globalAngleTo(worldPosition));
}

// Step 6: each hot key acts once per press.
void UserCommandSystem::hotKeyStep() {
    for (std::size_t i = 0; i < equipmentHotKeys.size(); ++i) {
        equipmentHotKeyIndex = static_cast<int>(i);
        const int key = equipmentHotKeys[i];
        auto usable = std::find_if(equipmentHotKeysUsable.begin(), equipmentHotKeysUsable.end(),
                                   [key](const auto& e) { return e.first == key; });
        // A key that was added to equipmentHotKeys after construction gets its entry on first
        // sight.
        if (usable == equipmentHotKeysUsable.end()) usable = equipmentHotKeysUsable.insert(usable, {key, true});
        if (!isDown(game, key)) {
            // Release re-arms the key. Held for three frames, it acts in the first, is skipped in
            // the next two, and acts again only after a frame in which it is up.
            usable->second = true;
            continue;
        }
        if (!usable->second) continue;
        forEachNode(*nodeList, [&](UserCommandNode& node) {
            if (!node.selectable->selected) return;
            const Vec2 at = node.transform->get_position();
            auto actions = generateEquipmentActions(node, at);
            // The key's index is the item's index: the third key takes the third item, and a
            // character with fewer items is passed over.
            if (!actions || i >= actions->size()) return;
            // An item may offer several actions; the hot key takes the first one, while the
            // character menu lists them all.
            const Ref<PossibleAction>& a = (*actions)[i].front();
            giveCommand(node, a, findNearestWaypointOfTargetToExecutorPosition(a->target.get(), at, node.entity));
            if (auto* menu = node.entity->get<components::CharacterMenuComponent>()) menu->close = true;
        });
        // Set after the characters have been served, so one press reaches each selected character.
        // It is used up even when nobody had a matching item.
        usable->second = false;
    }
}

// Asks whether a selected character could act at the pointer and stops at the first that can. It
// reuses the actions already gathered for this frame.
bool UserCommandSystem::anySelectedHasActions(te::ai::WaypointNodeBase* nearest) {
    for (auto* n = nodeList->head; n; n = n->next) {
        auto& other = *static_cast<UserCommandNode*>(n);
        if (!other.selectable->selected) continue;
        auto actions = getPossibleActionsForEntity(worldPosition, other, allPossibleActions, nearest);
        if (actions && !actions->empty()) return true;
    }
    return false;
}

// Step 11: tooltips, the character menu and the picks of a right press. True ends the frame.
bool UserCommandSystem::perNodeStep(te::control::PointerTrackerComponent& pointer, te::ai::WaypointNodeBase* nearest,
                                    bool& singleUserPicked) {
    for (auto* n = nodeList->head; n; n = n->next) {
        auto& node = *static_cast<UserCommandNode*>(n);
        UserCommandComponent& uc = *node.userCommand;
        const Vec2 at = node.transform->get_position();
        if ((worldPosition - at).length() < uc.snapDistanceForActionsOnSelf) {
            // When the pointer is over an unselected character on whom a selected one can act, the
            // click belongs to that action and not to this character's menu.
            if (!node.selectable->selected && anySelectedHasActions(nearest)) continue;
            uc.noTooltip(engine);
            uc.setActionIndicatorPosition(at, engine);
            // The menu opens on release, not on press, which leaves the press free to become a
            // drag that turns the character.
            if (!pointer.secondaryUp) continue;
            openCharacterMenu(node);
            return true;
        }
        if (!node.selectable->selected) {
            uc.hideActionIndicator(engine);
            continue;
        }
        uc.showActionIndicator(engine);
        actionsPossibleForEntity = getPossibleActionsForEntity(worldPosition, node, allPossibleActions, nearest);
        // The first entry of the list is taken as the pick, so the list's order decides between
        // several possible actions.
        pickedAction = actionsPossibleForEntity && !actionsPossibleForEntity->empty() ? actionsPossibleForEntity->front()
                                                                                      : nullptr;
        if (!pickedAction) {
            uc.noPossibleAction(engine);
            uc.setActionIndicatorPosition(worldPosition, engine);
            continue;
        }
        Entity* tooltip = uc.possibleActionTooltip.get();
        // The tooltip hangs on the target of the action it describes, so a parent other than the
        // picked target shows that the offer has changed.
        if (!tooltip || tooltip->parent() != pickedAction->target.get())
            uc.possibleActionChanged(Value(pickedAction), engine);
        // A tooltip without a parent has no target to sit on, so the indicator is placed at the
        // pointer instead.
        if (uc.possibleActionTooltip && !uc.possibleActionTooltip->parent())
            uc.setActionIndicatorPosition(worldPosition, engine);
        // Picks are collected only in the frame of the press. Hovering updates the tooltip alone,
        // and the orders come after the loop, when all picks and the single-user flag are known.
        if (pointer.secondaryPressed) {
            pickedActions.emplace_back(&node, pickedAction);
            singleUserPicked = singleUserPicked || pickedAction->has(actions::singleUser);
        }
    }
    return false;
}

// The menu of the character's item actions; its callback holds the character weakly and gives
// nobody an order once the character has left the system.
void UserCommandSystem::openCharacterMenu(UserCommandNode& node) {
    // A character without item actions gets no menu, although the caller still ends the frame.
    auto actions = generateEquipmentActions(node, worldPosition);
    if (!actions || actions->empty()) return;
    auto menu = te::Component::create<components::CharacterMenuComponent>(node.userCommand->characterMenuParameters);
    auto list = runtime::newArray();
    for (const PossibleActions& item : *actions) {
        auto inner = runtime::newArray();
        for (const Ref<PossibleAction>& a : item) inner->push(Value(a));
        list->push(Value(inner));
    }
    menu->actions = Value(list);
    // The entity's id is kept instead of the node, because nodes are recycled and a stored pointer
    // could come to stand for someone else.
    const int id = node.entity->id;
    menu->callback = Value(runtime::newFunction([this, id, alive = std::weak_ptr<int>(life_)](runtime::Args a) {
        auto* action = runtime::argAt(a, 0).as<PossibleAction>();
        // The expired token is checked before anything of the system is touched; with it gone, or
        // without an action, the choice has no effect.
        if (alive.expired() || !action) return Value();
        for (auto* n = nodeList->head; n; n = n->next) {
            auto& member = *static_cast<UserCommandNode*>(n);
            if (member.entity->id != id) continue;
            giveCommand(member, Ref<PossibleAction>(action),
                        findNearestWaypointOfTargetToExecutorPosition(action->target.get(), member.transform->get_position(),
                                                                       member.entity));
        }
        return Value();
    }));
    node.entity->add(menu);
    // The release that opened the menu also ends the chance of a turning drag.
    node.userCommand->canStartDragging = false;
    forEachNode(*nodeList, [this](UserCommandNode& n) {
        if (n.selectable->selected) n.userCommand->hideActionIndicator(engine);
    });
}

// --- Facing -------------------------------------------------------------------------------

void UserCommandSystem::initPause() {
    // The pause system is optional; without it, gamePaused() is false and nothing is subscribed.
    pauseSystem = engine->getSystem<te::game::PauseSystem>();
    if (!pauseSystem) return;
    pauseSystem->paused.add<&UserCommandSystem::paused>(this);
    pauseSystem->resumed.add<&UserCommandSystem::resumed>(this);
}

void UserCommandSystem::releasePause(ecs::core::Engine& e) {
    pauseSystem = e.getSystem<te::game::PauseSystem>();
    if (!pauseSystem) return;
    pauseSystem->paused.remove<&UserCommandSystem::paused>(this);
    pauseSystem->resumed.remove<&UserCommandSystem::resumed>(this);
}

bool UserCommandSystem::gamePaused() const { return pauseSystem && pauseSystem->isPaused; }

// Lets a right drag that begins on a character turn it on the spot. The press marks the candidate,
// dragging past the threshold turns it, and the release ends it. True means the drag consumed the
// frame.
bool UserCommandSystem::handleRightDragLookAt(te::control::PointerTrackerComponent& pointer, const Vec2& at) {
    bool result = false;
    if (!pointer.down && pointer.secondaryPressed) {
        forEachNode(*nodeList, [&](UserCommandNode& node) {
            // The character must be among the entities found at the pointer, and the next test
            // also requires its centre to be close, so a press on its edge starts no turn.
            if (std::find(possiblyActionableEntities.begin(), possiblyActionableEntities.end(), node.entity) ==
                possiblyActionableEntities.end())
                return;
            if ((node.transform->get_position() - at).length() < kFacePickDistance) node.userCommand->canStartDragging = true;
        });
    } else if (!pointer.down && pointer.secondaryDown) {
        const bool beyond = pointer.offset.length() > kDragThreshold;
        forEachNode(*nodeList, [&](UserCommandNode& node) {
            UserCommandComponent& uc = *node.userCommand;
            if ((uc.canStartDragging || uc.dragging) && beyond) {
                uc.dragging = true;
                uc.canStartDragging = false;
                result = true;
                // Turning replaces whatever the character was doing, so orders are cancelled
                // unless it is idle.
                if (node.ai->currentStateName.value_or("") != uc.idleStateName) cancelCurrentCommands(node);
                lookAt(node, at);
            } else if (uc.dragging) {
                // Once a drag has begun, returning within the threshold stops the turning but
                // still consumes the frame, so the drag does not fall back into a click.
                result = true;
            }
        });
    } else if (pointer.secondaryUp) {
        forEachNode(*nodeList, [&](UserCommandNode& node) {
            UserCommandComponent& uc = *node.userCommand;
            uc.canStartDragging = false;
            // The release that ends a drag also reports true; otherwise perNodeStep would see the
            // same release and could open the character menu.
            if (uc.dragging) result = true, uc.dragging = false;
        });
    }
    if (gamePaused()) rotateIdleSelectionIndicatorsToLookAtDirection();
    return result;
}

void UserCommandSystem::lookAt(UserCommandNode& node, const Vec2& position) {
    if (auto* steering = node.entity->get<te::steering::SteeringComponent>()) steering->face(position);
}

// While the game is paused, the body does not show a newly chosen facing, so the selection
// indicator is turned towards it instead.
void UserCommandSystem::rotateIdleSelectionIndicatorsToLookAtDirection() {
    forEachNode(*nodeList, [](UserCommandNode& node) {
        auto* steering = node.entity->get<te::steering::SteeringComponent>();
        auto* t = transformOf(node.selectable->indicator.get());
        if (!steering || !t) return;
        // A character with queued orders is not shown as idle: its indicator goes back to
        // following the parent, and only if it had been detached before.
        if (Plan* plan = node.ai->getStatePlan(kUserCommandsState); plan && !plan->empty()) {
            if (t->ignoreParentRotation) {
                t->ignoreParentRotation = false;
                setLocalRotation(*t, 0);
            }
            return;
        }
        auto* face = steering->getByType<te::steering::FaceBehavior>();
        if (!face || !face->enabled) return;
        // The angle below is absolute, so the parent's rotation must not be added to it.
        t->ignoreParentRotation = true;
        const Vec2 d = face->target - node.transform->get_position();
        // A target exactly at the character's position has no direction and counts as angle 0.
        const double a = d.x == d.y && d.x == 0 ? 0 : std::atan2(d.y, d.x);
        // The angle is negated before the offset is added. A target straight along +x gives minus
        // three quarters of a turn; one along +y gives a full turn back, which looks like no
        // rotation.
        setLocalRotation(*t, -a + kIndicatorRotationOffset);
    });
}

}  // namespace vesker::control
