/*
 * Keeps the tables of planner handlers and drives each AI entity through a cycle of running its
 * plan, giving it up and choosing again. The per-entity pass runs the head step of a plan and,
 * when the plan is used up, expired or asked to yield, puts the entity in needReplan. The end of
 * the same update draws from that list and looks for a state with passing conditions and a plan,
 * either kept from earlier or newly solved. The checkState flag links the two halves: it stays set
 * until a choice succeeds, so an entity that was not drawn or found nothing asks again on its next
 * turn. Handlers run in the middle of all this and may change plans, queues or entities, so the
 * loops hold references and look at the state again after each call.
 */
#include "engine/ai/AISystem.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/ai/CoreSteps.h"
#include "engine/ai/Package.h"
#include "engine/ai/PlannerKit.h"
#include "runtime/Assert.h"
#include "runtime/Content.h"
#include "runtime/Pulse.h"
#include "runtime/Random.h"
#include "runtime/SafeCall.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::ai {

using ecs::core::Entity;
using runtime::Record;
using runtime::Ref;
using runtime::Value;
namespace v = runtime::content;

QUENDREL_DEFINE_CLASS(AISystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<AISystem>& b) {
                          using T = AISystem;
                          QUENDREL_FIELDS(b, maxReplansPerTurn, replansThisTurn, needReplanThisTurn);
                          b.methodRaw("globalFlagSet", [](T& s, runtime::Args a) {
                              return Value(s.globalFlagSet(runtime::toString(runtime::argAt(a, 0))));
                          });
                          b.constructor([](runtime::Args) { return runtime::make<AISystem>(); });
                      })

const std::vector<std::string>& AISystem::skipRandomProbabilityConditions() {
    // Built on the first call and kept from then on, so the returned reference stays valid. The
    // type is the one checkConditions takes as skipNames, where a listed condition counts as
    // passed.
    static const std::vector<std::string> names{"random"};
    return names;
}

// --- Construction and life in the engine ------------------------------------------------

AISystem::AISystem() {
    plannedSteps.steps.reserve(50);
    // Entities take turns on alternate frames, which is why update scales dt by updateEveryNth: at
    // a frame time of 0.016 an entity advances by 0.032 on its turn.
    setUpdateFrequency(2);
    decisionGraph = std::make_unique<DecisionGraph>();
    triggerSignal = std::make_unique<TriggerSignal>();
    // The search holds a bare pointer to the graph, so the graph is made first here and outlives
    // the search in removeFromEngine.
    aStar = std::make_unique<AStar>(decisionGraph.get());
    // Binding the core vocabulary in the constructor puts it in the tables before another system
    // can register, so a later registration under the same key replaces the core one.
    registerCoreHandlers();
}

AISystem::~AISystem() = default;

void AISystem::addToEngine(ecs::core::Engine& e, GameServices* g, platform::DisplayObjectContainer* c) {
    // These tables belong to one stay in an engine: they are made here and reset in
    // removeFromEngine.
    allAIStates = std::make_unique<runtime::StringTable<Ref<Record>>>();
    allAIReactions = std::make_unique<runtime::StringTable<Ref<Record>>>();
    allAIBrains = std::make_unique<runtime::StringTable<Ref<Record>>>();
    ListIteratingSystemOf::addToEngine(e, g, c);
    e.entityRemoved.add<&AISystem::entityLeft>(this);
}

// Raising a flag is cheap, so many removals in one frame lead to a single walk of the graph at the
// next pruning instead of one walk each.
void AISystem::entityLeft(Entity*) { entityLeft_ = true; }

void AISystem::init() {
    ListIteratingSystemOf::init();
    // The registration asserts an engine, so init has to come after addToEngine.
    registerWaypointNodeType(AIWaypointNode::nodeClass());
}

namespace {
// Breaks the ties between an AI and the nodes of its plan. The plan is emptied before the
// reference is dropped, because a state may still hold the same plan as its saved one and would
// otherwise keep the steps, and the entities they refer to. The saved plans are then dropped from
// the states as well, since they can differ from the current plan.
void releasePlannerState(AIComponent& ai) {
    if (ai.currentPlan) ai.currentPlan->clear();
    ai.currentPlan = nullptr;
    ai.currentState = nullptr;
    ai.currentNode = nullptr;
    ai.targetEntity = nullptr;
    for (const auto& s : ai.states) s->set("currentPlan", Value());
}
}  // namespace

void AISystem::removeFromEngine(ecs::core::Engine& e) {
    coreHandlers_.release();
    e.entityRemoved.remove<&AISystem::entityLeft>(this);
    // A second owner of the node list, taken before the base class leaves the engine, so the AI
    // nodes can still be walked below even if the base class lets go of its own.
    std::shared_ptr<ecs::core::NodeList> aiNodes = nodeList;
    ListIteratingSystemOf::removeFromEngine(e);
    for (const auto& list : waypointLists) {
        list->nodeAdded.remove<&AISystem::waypointNodeAdded>(this);
        list->nodeRemoved.remove<&AISystem::waypointNodeRemoved>(this);
    }
    // What the planner built refers to entities (plans, saved plans, targets, waypoint
    // links); released here so that none of it keeps an entity alive past the level.
    if (aiNodes)
        for (ecs::core::Node* n = aiNodes->head; n; n = n->next) releasePlannerState(*static_cast<AIComponentNode*>(n)->ai);
    // Departed AIs are no longer in the node list, so the walk above misses them. There is no test
    // for a return here, unlike in releaseDeparted, because the planner itself is going.
    for (const Departed& d : departed_) releasePlannerState(*d.ai);
    departed_.clear();
    // Has to run while waypointList is still filled; it is cleared further down.
    for (WaypointNodeBase* w : waypointList) w->waypointComponent()->aiNode->setEntity(nullptr);
    nodeActionGeneratorCallbacks.clear();
    nodeCallbacks.clear();
    stepCallbacks.clear();
    conditionCallbacks.clear();
    triggerCallbacks.clear();
    triggerConditionCallbacks.clear();
    // Freed before the graph it points into is reset.
    if (aStar) aStar->free();
    decisionGraph.reset();
    triggerQueue.clear();
    if (triggerSignal) triggerSignal->removeAll();
    // The null pointer is also a signal: the event loop in update tests it after each delivery and
    // returns at once, since the graph and the queues are gone by then.
    triggerSignal.reset();
    buildNodeArcsQueue.clear();
    waypointLists.clear();
    waypointList.clear();
    waypointIndex.clear();
    needReplan.clear();
    plannedSteps.clear();
    temporaryNodes_.clear();
    allAIStates.reset();
    allAIReactions.reset();
    allAIBrains.reset();
}

// --- Registry ---------------------------------------------------------------------------

namespace {
// Handlers may run script code (a game handler's callback, a script setter): a failure in one
// is traced with the handler's name and the handler answers `failed` (no solution, false,
// finished, nothing), so it never unwinds through the planner's update. An empty handler stays
// empty (the "null" trigger registration).
template <class R, class... P>
std::function<R(P...)> guarded(std::function<R(P...)> handler, std::string what, R failed = R()) {
    // Once wrapped, an empty handler would no longer test as empty, and a trigger registered
    // without one would answer false instead of matching.
    if (!handler) return handler;
    return [handler = std::move(handler), what = std::move(what), failed](P... args) -> R {
        // The answer starts as the failure value, so a handler that is cut short leaves it in
        // place.
        R answer = failed;
        runtime::runSafely([&] { answer = handler(std::forward<P>(args)...); }, what);
        return answer;
    };
}
}  // namespace

void AISystem::registerNodeActionGenerator(const runtime::Class& c, NodeActionGenerator g) {
    nodeActionGeneratorCallbacks[&c] = guarded(std::move(g), "AI node action generator " + c.name());
}
void AISystem::registerNodeHandler(const runtime::Class& c, NodeHandler h) {
    // A failing node handler counts as finished, so runPlan takes the step off the plan instead of
    // calling the same handler again on each turn.
    nodeCallbacks[&c] = guarded(std::move(h), "AI node handler " + c.name(), true);
}
void AISystem::registerStepHandler(const std::string& name, StepHandler h) {
    stepCallbacks[name] = guarded(std::move(h), "AI step handler " + name, std::optional<StepResult>());
}
void AISystem::registerConditionHandler(const std::string& name, ConditionHandler h) {
    conditionCallbacks[name] = guarded(std::move(h), "AI condition " + name, false);
}
void AISystem::registerTriggerHandler(const std::string& name, TriggerHandler h) {
    triggerCallbacks[name] = guarded(std::move(h), "AI trigger " + name, false);
}
void AISystem::registerTriggerConditionHandler(const std::string& name, TriggerConditionHandler h) {
    triggerConditionCallbacks[name] = guarded(std::move(h), "AI trigger condition " + name, false);
}
void AISystem::registerPlanOptimizerCallback(PlanOptimizer o) {
    // An optimizer returns nothing, so guarded, which has to store an answer, cannot wrap it. If
    // one fails, the changes it had already made to the plan remain.
    planOptimizerCallbacks.push_back([o = std::move(o)](Plan& plan, Entity* entity) {
        runtime::runSafely([&] { o(plan, entity); }, "AI plan optimizer");
    });
}

void AISystem::registerWaypointNodeType(const ecs::core::NodeClass& nc) {
    QUENDREL_ASSERT(engine, "a waypoint node type is registered on a system in an engine");
    std::shared_ptr<ecs::core::NodeList> list = engine->getNodeList(nc);
    waypointLists.push_back(list);
    // Nodes already in the list raise no nodeAdded signal for a listener attached now, so they are
    // passed in by hand first and the signals cover later arrivals. The list is kept in
    // waypointLists so that removeFromEngine can detach both listeners.
    for (ecs::core::Node* n = list->head; n; n = n->next) waypointNodeAdded(n);
    list->nodeAdded.add<&AISystem::waypointNodeAdded>(this);
    list->nodeRemoved.add<&AISystem::waypointNodeRemoved>(this);
}

const StepHandler* AISystem::stepHandler(std::string_view name) const {
    auto it = stepCallbacks.find(name);
    return it == stepCallbacks.end() ? nullptr : &it->second;
}

// The lookup uses the step's own class with no fallback to a base class. The pointer leads into
// the table and holds until the entry is removed; null means nothing is registered.
const NodeHandler* AISystem::nodeHandler(const AINode& step) const {
    auto it = nodeCallbacks.find(step.getClass());
    return it == nodeCallbacks.end() ? nullptr : &it->second;
}

void AISystem::registerCoreHandlers() {
    using S = AISystem;
    // Conditions that look just at the acting entity, such as flagSet, hasTarget and random, are
    // bound twice with the same method, once as a condition and once as a trigger condition. Those
    // that need the other entity exist as trigger conditions alone.
    coreHandlers_.bind(*this, *this)
        .step("removeEntity", &S::removeEntityAction)
        .node(&S::handleRemoveEntityNode)
        .step("removeChildEntitiesByTag", &S::removeChildEntitiesByTagAction)
        .node(&S::handleRemoveChildEntitiesByTagNode)
        .step(&S::attachEntityDefinitionAction)
        .node(&S::handleAttachEntityDefinitionNode)
        .step(&S::attachEntityAction)
        .node(&S::handleAttachEntityNode)
        .step(&S::spawnEntityDefinitionAction)
        .node(&S::handleSpawnEntityDefinitionNode)
        .step(&S::spawnSpeakAction)
        .node(&S::handleSpawnSpeakNode)
        .step(&S::setAsTargetAction)
        .node(&S::handleSetTargetNode)
        .step(&S::setFlagAction)
        .node(&S::handleSetFlagNode)
        .step(&S::unsetFlagAction)
        .node(&S::handleUnsetFlagNode)
        .step("trace", &S::traceAction)
        .node(&S::handleTraceNode)
        .step(&S::clearSavedPlanAction)
        .node(&S::handleClearSavedPlanNode)
        .step("checkState", &S::checkStateAction)
        .node(&S::handleCheckStateNode)
        .step(&S::modifyComponentAction)
        .node(&S::handleModifyComponentNode)
        .step(&S::maybeContinueAction)
        .node(&S::handleMaybeContinueNode)
        .condition("or", &S::orCondition)
        .triggerCondition("or", &S::orTriggerCondition)
        .condition("flagSet", &S::flagSetCondition)
        .condition("flagNotSet", &S::flagNotSetCondition)
        .triggerCondition("flagSet", &S::flagSetCondition)
        .triggerCondition("flagNotSet", &S::flagNotSetCondition)
        .condition("hasTarget", &S::hasTargetCondition)
        .condition("doesNotHaveTarget", &S::doesNotHaveTargetCondition)
        .triggerCondition("hasTarget", &S::hasTargetCondition)
        .triggerCondition("doesNotHaveTarget", &S::doesNotHaveTargetCondition)
        .triggerCondition("otherIsTarget", &S::otherIsTargetTriggerCondition)
        .triggerCondition("otherIsNotTarget", &S::otherIsNotTargetTriggerCondition)
        .trigger(events::kFlagChanged, &S::flagChangedHandler)
        .trigger(events::kGlobalFlagChanged, &S::flagChangedHandler)
        .trigger(events::kGotTarget)
        .trigger(events::kLostTarget)
        .condition("random", &S::randomCondition)
        .triggerCondition("random", &S::randomCondition)
        .triggerCondition("otherHasComponents", &S::otherHasComponents)
        .triggerCondition("otherDoesNotHaveComponents", &S::otherDoesNotHaveComponents)
        .triggerCondition("distanceLessThan", &S::distanceLessThan)
        .triggerCondition("distanceMoreThan", &S::distanceMoreThan)
        .condition("distanceToTargetLessThan", &S::distanceToTargetLessThan)
        .condition("distanceToTargetMoreThan", &S::distanceToTargetMoreThan);
}

// --- The frame --------------------------------------------------------------------------

void AISystem::update(double dt) {
    dt *= updateEveryNth;
    releaseDeparted();

    if (!buildNodeArcsQueue.empty()) {
        // Binds to arcBuild_ itself, because the assignment yields that member, and sets it back
        // to 0 however the block is left. The counter arcBuilds_ is not reset, so the first build
        // has number 1 and the next one 2, and what a generator stored under 1 can be told apart
        // as old.
        struct Building {
            std::uint64_t& build;
            ~Building() { build = 0; }
        } building{arcBuild_ = ++arcBuilds_};
        for (std::size_t built = 0; !buildNodeArcsQueue.empty(); ++built) {
            // The first pulse comes at built 255, just before the 256th node, so a short queue
            // does without one.
            if (built % 256 == 255) runtime::pulse();  // a level's whole graph is built in one update
            Ref<AINode> n = std::move(buildNodeArcsQueue.front());
            buildNodeArcsQueue.pop_front();
            // A node may have lost its entity while it waited in the queue; it is dropped without
            // arcs.
            if (n->entity) buildNodeArcs(n.get());
        }
    }

    for (int handled = 0; !triggerQueue.empty(); ++handled) {
        if (handled == kMaxEventsPerDrain) {
            TRACE("AI events: " + std::to_string(kMaxEventsPerDrain) + " handled in one update, " +
                  std::to_string(triggerQueue.size()) + " left for the next (\"" + triggerQueue.back().name +
                  "\" next)");
            break;
        }
        // Moved out and popped before the delivery, because handlers may push new events and so
        // reallocate the vector. With A and then B queued, B goes first; if B raises C, C is
        // delivered before A.
        AIEvent ev = std::move(triggerQueue.back());
        triggerQueue.pop_back();
        handleTrigger(ev.name, ev.entities, ev.triggeringEntity.get(), ev.payload);
        if (!triggerSignal) return;  // the system left its engine during the delivery
    }

    // Requests not drawn in the last update are dropped without loss: those entities still have
    // checkState set and no plan, so updateNode lists them again on their next turn.
    needReplan.clear();
    needReplanThisTurn = 0;
    replansThisTurn = 0;

    ListIteratingSystemOf::update(dt);

    // Comes after the entity pass, which lets go of plans, and before the draws, so new plans are
    // searched on a pruned graph.
    pruneGraph();

    for (int draw = 0; draw < maxReplansPerTurn; ++draw) {
        if (needReplanThisTurn < 1) break;
        // needReplanThisTurn matches the length of needReplan, as updateNode raises both and this
        // loop lowers both. With 4 entities waiting, a random value of 0.7 gives 2.8 and so index
        // 2.
        const int index = needReplan.size() < 2 ? 0 : static_cast<int>(runtime::random() * needReplanThisTurn);
        AIComponentNode* node = needReplan[static_cast<std::size_t>(index)];
        --needReplanThisTurn;
        needReplan.erase(std::find(needReplan.begin(), needReplan.end(), node));
        // A failed choice uses up a draw but is not counted in replansThisTurn, and checkState
        // stays set so that the entity tries again.
        if (pickState(*node->ai, node->entity)) {
            node->ai->checkState = false;
            ++replansThisTurn;
        }
    }
}

void AISystem::updateNode(AIComponentNode* node, double dt) {
    if (dt == 0) return;
    AIComponent& ai = *node->ai;

    auto& cooldowns = ai.cooldowns.entries();
    // The index stays put after an erase, because the next entry has moved into its place. A
    // cooldown of 0.05 with a dt of 0.032 drops to 0.018 and is erased on the following turn.
    for (std::size_t i = 0; i < cooldowns.size();) {
        const double left = cooldowns[i].second - dt;
        if (left > 0) {
            cooldowns[i].second = left;
            ++i;
        } else {
            cooldowns.erase(cooldowns.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    ai.currentStateDuration += dt;
    // Time is merely counted down here; an entry that falls to zero or below stays in the table.
    for (auto& [name, left] : ai._timedFlags.entries()) left -= dt;

    if (ai.targetEntity && !ai.targetEntity->alive) {
        // The event goes to this entity alone and is queued, so the dead target has already been
        // cleared by the time it is delivered.
        trigger(events::kLostTarget, EntityRefs{Ref<Entity>(node->entity)});
        ai.targetEntity = nullptr;
    }

    if (ai.currentPlan) runPlan(*node, dt);

    // Saved after the plan has run, so a later pickState can resume it from the steps that are
    // left instead of solving the state again.
    if (ai.currentState && ai.currentPlan && v::truthy(ai.currentState->get("retainPlan")))
        ai.currentState->set("currentPlan", Value(ai.currentPlan));

    bool expired = false;
    if (ai.currentState) {
        const Value max = ai.currentState->get("maxDuration");
        // A missing or non-positive maxDuration means no limit. With a limit of 3, the state ends
        // on the first turn where its duration is 3 or more, even if steps remain.
        expired = v::positiveNumber(max) && ai.currentStateDuration >= max.asNumber();
    }
    if (!ai.checkState && ai.currentPlan && !ai.currentPlan->empty() && !expired) return;

    // Gives up the state and queues the entity. currentNode is left as it is, so the next plan
    // starts from it and pickState need not search for a waypoint.
    ai.checkState = true;
    ai.currentState = nullptr;
    ai.currentPlan = nullptr;
    ai.currentStateName = std::string();
    ai.currentStateDuration = 0;
    needReplan.insert(needReplan.begin(), node);
    ++needReplanThisTurn;
}

void AISystem::dealWithAINodes(AIComponentNode* node, double dt) { runPlan(*node, dt); }

// Runs the head step, and goes on to the next within the same call if the step finished, allows
// continuousExecution and checkState is clear. Otherwise the next step waits for the following
// call.
void AISystem::runPlan(AIComponentNode& node, double dt) {
    AIComponent& ai = *node.ai;
    for (;;) {
        Plan* plan = ai.currentPlan.get();
        if (!plan || plan->empty()) return;
        // Held by reference because the handler may clear or replace the plan, and the step is
        // still read afterwards.
        Ref<AINode> step = plan->steps.front();
        // A step marked dead cannot be carried out, so the rest of the plan is given up by asking
        // for a new choice.
        if (step->killme) {
            ai.checkState = true;
            return;
        }
        const NodeHandler* handler = nodeHandler(*step);
        if (!handler) return;
        if (!(*handler)(*step, node, dt)) return;
        // The handler may have changed the plan. An emptied plan (a "clearSavedPlan" of the
        // running retained plan) has nothing left to remove: it ends here, and the caller
        // abandons it. A step the handler took off the head itself is not removed twice.
        plan = ai.currentPlan.get();
        if (!plan || plan->empty()) return;
        if (plan->first() == step.get()) plan->removeFirst();
        if (ai.checkState || !step->continuousExecution) return;
    }
}

// --- Choosing a state -------------------------------------------------------------------

bool AISystem::checkConditions(AIComponent& ai, const Record& entry, Entity* entity,
                               const std::vector<std::string>* skipNames) {
    // Cooldowns are stored under the entry's name, so entries with the same name share one.
    if (const double* cd = ai.cooldowns.find(v::text(entry.get("name"))); cd && *cd > 0) return false;
    runtime::Array* conditions = v::array(entry.get("conditions"));
    if (!conditions || conditions->length() <= 0) return true;
    for (const Value& c : conditions->items) {
        const std::string name = v::text(v::get(c, "name"));
        // Both a skipped condition and one with no registered handler are passed over, which
        // leaves the remaining conditions to decide.
        if (skipNames && std::find(skipNames->begin(), skipNames->end(), name) != skipNames->end()) continue;
        auto it = conditionCallbacks.find(name);
        if (it == conditionCallbacks.end()) continue;
        if (!it->second(v::get(c, "params"), entity)) return false;
    }
    return true;
}

// Tries the states in list order and takes the first that passes its conditions and has a plan.
// False means there are no states, no starting waypoint or no state that could be planned; the
// current state and plan are then left untouched.
bool AISystem::pickState(AIComponent& ai, Entity* entity) {
    if (ai.states.empty()) return false;
    if (!ai.currentNode && !pickCurrentNode(ai, entity)) return false;
    const std::vector<Ref<Record>> states = ai.states;  // a handler may replace the list
    for (const Ref<Record>& state : states) {
        if (!checkConditions(ai, *state, entity, nullptr)) continue;
        const std::string name = v::text(state->get("name"));
        const Value cooldown = state->get("cooldown");
        // The cooldown starts once the conditions pass, before a plan is known, so a state that
        // cannot be planned also waits it out before it is tried again.
        if (v::positiveNumber(cooldown)) ai.cooldowns.set(name, cooldown.asNumber());
        Ref<Plan> plan;
        // A saved plan that still has steps is resumed; an empty or absent one leads to a fresh
        // solve from currentNode.
        if (auto* kept = state->get("currentPlan").as<Plan>(); kept && !kept->empty())
            plan = Ref<Plan>(kept);
        else
            plan = solveState(state.get(), ai.currentNode.get(), entity, nullptr);
        if (!plan) continue;
        ai.currentStateName = name;
        ai.currentState = state;
        ai.currentPlan = plan;
        return true;
    }
    return false;
}

// Looks for a starting waypoint within 1.0 of the entity, and within 5.0 if there is none. A sole
// candidate is taken without asking its cost; among several, the nearest that does not report a
// dynamic cost of -1 wins. False means that no waypoint was in reach or that all of several
// refused.
bool AISystem::pickCurrentNode(AIComponent& ai, Entity* entity) {
    auto* t = entity ? entity->get<core::TransformComponent>() : nullptr;
    if (!t) return false;
    const geom::Vec2 p = t->get_position();
    nearScratch_.clear();
    findWaypointNodes(p, 1.0, nullptr, nearScratch_);
    WaypointNodeBase* chosen = nullptr;
    if (nearScratch_.empty()) {
        chosen = findNearestWaypointNodeInList(p, waypointList, 5.0);
    } else if (nearScratch_.size() == 1) {
        chosen = nearScratch_.front();
    } else {
        double best = 100000;
        for (WaypointNodeBase* n : nearScratch_) {
            const double d = geom::Vec2::dsq(p, n->transformComponent()->get_position());
            // Compares squared distances, and does so before the cost is asked, so dynamicCost
            // runs just for nodes that would win. With nodes at 0.3 and 0.6 the values are 0.09
            // and 0.36; if the first reports -1, best is unchanged and the second is chosen.
            if (!(d < best)) continue;
            AINode* a = n->waypointComponent()->aiNode.get();
            if (a->dynamicCost) {
                std::optional<double> c = a->dynamicCost(entity, nullptr, a);
                if (c && *c == -1) continue;
            }
            chosen = n;
            best = d;
        }
    }
    if (!chosen) return false;
    ai.currentNode = chosen->waypointComponent()->aiNode;
    return true;
}

// Holds references to the entity and its component, so both are still there when releaseDeparted
// examines them.
void AISystem::nodeRemoved(AIComponentNode* node) { departed_.push_back({Ref<Entity>(node->entity), Ref<AIComponent>(node->ai)}); }

// Later than the removal: a handler of the AI's own plan may be what removed its entity.
void AISystem::releaseDeparted() {
    // An AI that came back has a living entity with this very component and keeps its plan. If the
    // entity now carries a different component, the old one is still released.
    for (const Departed& d : departed_)
        if (!d.entity->alive || d.entity->get<AIComponent>() != d.ai.get()) releasePlannerState(*d.ai);
    departed_.clear();
}

void AISystem::nodeAdded(AIComponentNode* node) {
    if (node->ai->brain) swapAIBrain(*node->ai, *node->ai->brain);
}

// Returning true takes the step off the plan, and checkState ends the loop in runPlan. When
// updateNode made the call, it then drops the plan and queues the entity in the same turn. Setting
// killme makes the used node one that gc removes.
bool AISystem::handleCheckStateNode(CheckStateAINode& step, AIComponentNode& node, double) {
    node.ai->checkState = true;
    step.killme = true;
    return true;
}

StepResult AISystem::stepResultForNode(Ref<AINode> node, bool needsPhysicalNode) {
    StepResult r;
    r.nodes.push_back(std::move(node));
    r.needsPhysicalNode = needsPhysicalNode;
    return r;
}

StepResult AISystem::stepResultForNodes(std::vector<Ref<AINode>> nodes, bool needsPhysicalNode) {
    StepResult r;
    r.nodes = std::move(nodes);
    r.needsPhysicalNode = needsPhysicalNode;
    return r;
}

}  // namespace tarnwick::engine::ai
