#include "engine/ai/AISystem.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/ai/AIValues.h"
#include "engine/ai/CoreSteps.h"
#include "runtime/Assert.h"
#include "runtime/Random.h"
#include "runtime/Pulse.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::ai {

using ecs::core::Entity;
using runtime::Record;
using runtime::Ref;
using runtime::Value;
namespace v = values;

QUENDREL_DEFINE_CLASS(AISystem, "tarnwick.engine.ai.AISystem", &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<AISystem>& b) {
                          using T = AISystem;
                          b.field("maxReplansPerTurn", &T::maxReplansPerTurn);
                          b.field("replansThisTurn", &T::replansThisTurn);
                          b.field("needReplanThisTurn", &T::needReplanThisTurn);
                          b.methodRaw("globalFlagSet", [](T& s, runtime::Args a) {
                              return Value(s.globalFlagSet(runtime::toString(runtime::argAt(a, 0))));
                          });
                          b.constructor([](runtime::Args) { return runtime::make<AISystem>(); });
                      })

const std::vector<std::string>& AISystem::skipRandomProbabilityConditions() {
    static const std::vector<std::string> names{"random"};
    return names;
}

// --- Construction and life in the engine ------------------------------------------------

AISystem::AISystem() {
    plannedSteps.steps.reserve(50);
    setUpdateFrequency(2);
    decisionGraph = std::make_unique<DecisionGraph>();
    triggerSignal = std::make_unique<TriggerSignal>();
    aStar = std::make_unique<AStar>(decisionGraph.get());
    registerCoreHandlers();
}

AISystem::~AISystem() = default;

void AISystem::addToEngine(ecs::core::Engine& e, GameServices* g, platform::DisplayObjectContainer* c) {
    allAIStates = std::make_unique<runtime::StringTable<Ref<Record>>>();
    allAIReactions = std::make_unique<runtime::StringTable<Ref<Record>>>();
    allAIBrains = std::make_unique<runtime::StringTable<Ref<Record>>>();
    ListIteratingSystemOf::addToEngine(e, g, c);
}

void AISystem::init() {
    ListIteratingSystemOf::init();
    registerWaypointNodeType(AIWaypointNode::nodeClass());
}

void AISystem::removeFromEngine(ecs::core::Engine& e) {
    std::shared_ptr<ecs::core::NodeList> aiNodes = nodeList;
    ListIteratingSystemOf::removeFromEngine(e);
    for (const auto& list : waypointLists) {
        list->nodeAdded.remove<&AISystem::waypointNodeAdded>(this);
        list->nodeRemoved.remove<&AISystem::waypointNodeRemoved>(this);
    }
    // What the planner built refers to entities (plans, saved plans, targets, waypoint
    // links); released here so that none of it keeps an entity alive past the level.
    if (aiNodes)
        for (ecs::core::Node* n = aiNodes->head; n; n = n->next) {
            AIComponent& ai = *static_cast<AIComponentNode*>(n)->ai;
            if (ai.currentPlan) ai.currentPlan->clear();
            ai.currentPlan = nullptr;
            ai.currentState = nullptr;
            ai.currentNode = nullptr;
            ai.targetEntity = nullptr;
            for (const auto& s : ai.states) s->set("currentPlan", Value());
        }
    for (WaypointNodeBase* w : waypointList) w->waypointComponent()->aiNode->setEntity(nullptr);
    nodeActionGeneratorCallbacks.clear();
    nodeCallbacks.clear();
    stepCallbacks.clear();
    conditionCallbacks.clear();
    triggerCallbacks.clear();
    triggerConditionCallbacks.clear();
    if (aStar) aStar->free();
    decisionGraph.reset();
    triggerQueue.clear();
    if (triggerSignal) triggerSignal->removeAll();
    triggerSignal.reset();
    buildNodeArcsQueue.clear();
    waypointLists.clear();
    waypointList.clear();
    needReplan.clear();
    plannedSteps.clear();
    temporaryNodes_.clear();
    allAIStates.reset();
    allAIReactions.reset();
    allAIBrains.reset();
}

// --- Registry ---------------------------------------------------------------------------

void AISystem::registerNodeActionGenerator(const runtime::Class& c, NodeActionGenerator g) {
    nodeActionGeneratorCallbacks[&c] = std::move(g);
}
void AISystem::registerNodeHandler(const runtime::Class& c, NodeHandler h) { nodeCallbacks[&c] = std::move(h); }
void AISystem::registerStepHandler(const std::string& name, StepHandler h) { stepCallbacks[name] = std::move(h); }
void AISystem::registerConditionHandler(const std::string& name, ConditionHandler h) {
    conditionCallbacks[name] = std::move(h);
}
void AISystem::registerTriggerHandler(const std::string& name, TriggerHandler h) {
    triggerCallbacks[name] = std::move(h);
}
void AISystem::registerTriggerConditionHandler(const std::string& name, TriggerConditionHandler h) {
    triggerConditionCallbacks[name] = std::move(h);
}
void AISystem::registerPlanOptimizerCallback(PlanOptimizer o) { planOptimizerCallbacks.push_back(std::move(o)); }

void AISystem::registerWaypointNodeType(const ecs::core::NodeClass& nc) {
    QUENDREL_ASSERT(engine, "a waypoint node type is registered on a system in an engine");
    std::shared_ptr<ecs::core::NodeList> list = engine->getNodeList(nc);
    waypointLists.push_back(list);
    for (ecs::core::Node* n = list->head; n; n = n->next) waypointNodeAdded(n);
    list->nodeAdded.add<&AISystem::waypointNodeAdded>(this);
    list->nodeRemoved.add<&AISystem::waypointNodeRemoved>(this);
}

const StepHandler* AISystem::stepHandler(std::string_view name) const {
    auto it = stepCallbacks.find(name);
    return it == stepCallbacks.end() ? nullptr : &it->second;
}

const NodeHandler* AISystem::nodeHandler(const AINode& step) const {
    auto it = nodeCallbacks.find(step.getClass());
    return it == nodeCallbacks.end() ? nullptr : &it->second;
}

void AISystem::registerCoreHandlers() {
    using V = const Value&;
    auto step = [this](const std::string& name, const runtime::Class& nodeClass, StepHandler action,
                       bool (AISystem::*handler)(AINode&, AIComponentNode&, double)) {
        registerStepHandler(name, std::move(action));
        registerNodeHandler(nodeClass, [this, handler](AINode& s, AIComponentNode& n, double dt) {
            return (this->*handler)(s, n, dt);
        });
    };
    auto action = [this](auto member) -> StepHandler {
        return [this, member](V p, Entity* e, Entity* t) { return (this->*member)(p, e, t); };
    };
    auto nodeOnly = [](auto make) -> StepHandler {
        return [make](V p, Entity* e, Entity* t) -> std::optional<StepResult> {
            return stepResultForNode(make(p, e, t), false);
        };
    };
    step("removeEntity", RemoveEntityAINode::staticClass(),
         nodeOnly([](V p, Entity*, Entity*) { return runtime::make<RemoveEntityAINode>(p); }),
         &AISystem::handleRemoveEntityNode);
    step("removeChildEntitiesByTag", RemoveChildEntitiesByTagAINode::staticClass(),
         nodeOnly([](V p, Entity*, Entity*) { return runtime::make<RemoveChildEntitiesByTagAINode>(p); }),
         &AISystem::handleRemoveChildEntitiesByTagNode);
    step("attachEntityDefinition", AttachEntityDefinitionAINode::staticClass(),
         action(&AISystem::attachEntityDefinitionAction), &AISystem::handleAttachEntityDefinitionNode);
    step("attachEntity", AttachEntityAINode::staticClass(), action(&AISystem::attachEntityAction),
         &AISystem::handleAttachEntityNode);
    step("spawnEntityDefinition", SpawnEntityDefinitionAINode::staticClass(),
         action(&AISystem::spawnEntityDefinitionAction), &AISystem::handleSpawnEntityDefinitionNode);
    step("spawnSpeak", SpawnSpeakAINode::staticClass(), action(&AISystem::spawnSpeakAction),
         &AISystem::handleSpawnSpeakNode);
    step("setAsTarget", SetTargetAINode::staticClass(), action(&AISystem::setAsTargetAction),
         &AISystem::handleSetTargetNode);
    step("setFlag", SetFlagAINode::staticClass(), nodeOnly([](V p, Entity*, Entity*) {
             return runtime::make<SetFlagAINode>(v::text(v::get(p, "name")), v::truthy(v::get(p, "global")),
                                                 runtime::toNumber(v::get(p, "timer")));
         }),
         &AISystem::handleSetFlagNode);
    step("unsetFlag", UnsetFlagAINode::staticClass(), nodeOnly([](V p, Entity*, Entity*) {
             return runtime::make<UnsetFlagAINode>(v::text(v::get(p, "name")), v::truthy(v::get(p, "global")),
                                                   v::truthy(v::get(p, "timer")));
         }),
         &AISystem::handleUnsetFlagNode);
    registerStepHandler("trace", nodeOnly([](V p, Entity*, Entity*) { return runtime::make<TraceAINode>(p); }));
    registerNodeHandler(TraceAINode::staticClass(), [](AINode&, AIComponentNode&, double) { return true; });
    step("clearSavedPlan", ClearSavedPlanAINode::staticClass(),
         nodeOnly([](V p, Entity*, Entity*) { return runtime::make<ClearSavedPlanAINode>(v::text(v::get(p, "name"))); }),
         &AISystem::handleClearSavedPlanNode);
    step("checkState", CheckStateAINode::staticClass(),
         nodeOnly([](V, Entity*, Entity*) { return runtime::make<CheckStateAINode>(); }),
         &AISystem::handleCheckStateNode);
    step("modifyComponent", ModifyComponentAINode::staticClass(), nodeOnly([](V p, Entity*, Entity*) {
             return runtime::make<ModifyComponentAINode>(v::text(v::get(p, "component")), v::get(p, "values"));
         }),
         &AISystem::handleModifyComponentNode);
    step("maybeContinue", MaybeContinueAINode::staticClass(), nodeOnly([](V p, Entity*, Entity*) {
             return runtime::make<MaybeContinueAINode>(runtime::toNumber(v::get(p, "probability")));
         }),
         &AISystem::handleMaybeContinueNode);

    auto cond = [this](auto m) -> ConditionHandler { return [this, m](V p, Entity* e) { return (this->*m)(p, e); }; };
    auto trig = [this](auto m) -> TriggerConditionHandler {
        return [this, m](V p, Entity* e, Entity* o) { return (this->*m)(p, e, o); };
    };
    auto asTrigger = [this](auto m) -> TriggerConditionHandler {
        return [this, m](V p, Entity* e, Entity*) { return (this->*m)(p, e); };
    };
    auto negated = [](ConditionHandler c) -> ConditionHandler { return [c](V p, Entity* e) { return !c(p, e); }; };
    registerConditionHandler("or", cond(&AISystem::orCondition));
    registerTriggerConditionHandler("or", trig(&AISystem::orTriggerCondition));
    registerConditionHandler("flagSet", cond(&AISystem::flagSetCondition));
    registerConditionHandler("flagNotSet", cond(&AISystem::flagNotSetCondition));
    registerTriggerConditionHandler("flagSet", asTrigger(&AISystem::flagSetCondition));
    registerTriggerConditionHandler("flagNotSet", asTrigger(&AISystem::flagNotSetCondition));
    registerConditionHandler("hasTarget", cond(&AISystem::hasTargetCondition));
    registerConditionHandler("doesNotHaveTarget", negated(cond(&AISystem::hasTargetCondition)));
    registerTriggerConditionHandler("hasTarget", asTrigger(&AISystem::hasTargetCondition));
    registerTriggerConditionHandler("doesNotHaveTarget", [this](V p, Entity* e, Entity*) {
        return !hasTargetCondition(p, e);
    });
    registerTriggerConditionHandler("otherIsTarget", trig(&AISystem::otherIsTargetTriggerCondition));
    registerTriggerConditionHandler("otherIsNotTarget", [this](V p, Entity* e, Entity* o) {
        return !otherIsTargetTriggerCondition(p, e, o);
    });
    registerTriggerHandler("flagChanged", [this](V p, Entity* e, Entity* o, V payload) {
        return flagChangedHandler(p, e, o, payload);
    });
    registerTriggerHandler("globalFlagChanged", [this](V p, Entity* e, Entity* o, V payload) {
        return flagChangedHandler(p, e, o, payload);
    });
    registerTriggerHandler("gotTarget", {});
    registerTriggerHandler("lostTarget", {});
    registerConditionHandler("random", cond(&AISystem::randomCondition));
    registerTriggerConditionHandler("random", asTrigger(&AISystem::randomCondition));
    registerTriggerConditionHandler("otherHasComponents", trig(&AISystem::otherHasComponents));
    registerTriggerConditionHandler("otherDoesNotHaveComponents", trig(&AISystem::otherDoesNotHaveComponents));
    registerTriggerConditionHandler("distanceLessThan", trig(&AISystem::distanceLessThan));
    registerTriggerConditionHandler("distanceMoreThan", trig(&AISystem::distanceMoreThan));
    registerConditionHandler("distanceToTargetLessThan", cond(&AISystem::distanceToTargetLessThan));
    registerConditionHandler("distanceToTargetMoreThan", cond(&AISystem::distanceToTargetMoreThan));
}

// --- The frame --------------------------------------------------------------------------

void AISystem::update(double dt) {
    dt *= updateEveryNth;

    for (std::size_t built = 0; !buildNodeArcsQueue.empty(); ++built) {
        if (built % 256 == 255) runtime::pulse();  // a level's whole graph is built in one update
        Ref<AINode> n = std::move(buildNodeArcsQueue.front());
        buildNodeArcsQueue.pop_front();
        if (n->entity) buildNodeArcs(n.get());
    }

    for (int handled = 0; !triggerQueue.empty(); ++handled) {
        if (handled == kMaxEventsPerDrain) {
            TRACE("AI events: " + std::to_string(kMaxEventsPerDrain) + " handled in one update, " +
                  std::to_string(triggerQueue.size()) + " left for the next (\"" + triggerQueue.back().name +
                  "\" next)");
            break;
        }
        AIEvent ev = std::move(triggerQueue.back());
        triggerQueue.pop_back();
        handleTrigger(ev.name, ev.entities, ev.triggeringEntity.get(), ev.payload);
        if (!triggerSignal) return;  // the system left its engine during the delivery
    }

    needReplan.clear();
    needReplanThisTurn = 0;
    replansThisTurn = 0;

    ListIteratingSystemOf::update(dt);

    gc();

    for (int draw = 0; draw < maxReplansPerTurn; ++draw) {
        if (needReplanThisTurn < 1) break;
        const int index = needReplan.size() < 2 ? 0 : static_cast<int>(runtime::random() * needReplanThisTurn);
        AIComponentNode* node = needReplan[static_cast<std::size_t>(index)];
        --needReplanThisTurn;
        needReplan.erase(std::find(needReplan.begin(), needReplan.end(), node));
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
    for (auto& [name, left] : ai._timedFlags.entries()) left -= dt;

    if (ai.targetEntity && !ai.targetEntity->alive) {
        trigger("lostTarget", EntityRefs{Ref<Entity>(node->entity)});
        ai.targetEntity = nullptr;
    }

    if (ai.currentPlan) runPlan(*node, dt);

    if (ai.currentState && ai.currentPlan && v::truthy(ai.currentState->get("retainPlan")))
        ai.currentState->set("currentPlan", Value(ai.currentPlan));

    bool expired = false;
    if (ai.currentState) {
        const Value max = ai.currentState->get("maxDuration");
        expired = v::positiveNumber(max) && ai.currentStateDuration >= max.asNumber();
    }
    if (!ai.checkState && ai.currentPlan && !ai.currentPlan->empty() && !expired) return;

    ai.checkState = true;
    ai.currentState = nullptr;
    ai.currentPlan = nullptr;
    ai.currentStateName = std::string();
    ai.currentStateDuration = 0;
    needReplan.insert(needReplan.begin(), node);
    ++needReplanThisTurn;
}

void AISystem::dealWithAINodes(AIComponentNode* node, double dt) { runPlan(*node, dt); }

void AISystem::runPlan(AIComponentNode& node, double dt) {
    AIComponent& ai = *node.ai;
    for (;;) {
        Plan* plan = ai.currentPlan.get();
        if (!plan || plan->empty()) return;
        Ref<AINode> step = plan->steps.front();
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
    if (const double* cd = ai.cooldowns.find(v::text(entry.get("name"))); cd && *cd > 0) return false;
    runtime::Array* conditions = v::array(entry.get("conditions"));
    if (!conditions || conditions->length() <= 0) return true;
    for (const Value& c : conditions->items) {
        const std::string name = v::text(v::get(c, "name"));
        if (skipNames && std::find(skipNames->begin(), skipNames->end(), name) != skipNames->end()) continue;
        auto it = conditionCallbacks.find(name);
        if (it == conditionCallbacks.end()) continue;
        if (!it->second(v::get(c, "params"), entity)) return false;
    }
    return true;
}

bool AISystem::pickState(AIComponent& ai, Entity* entity) {
    if (ai.states.empty()) return false;
    if (!ai.currentNode && !pickCurrentNode(ai, entity)) return false;
    const std::vector<Ref<Record>> states = ai.states;  // a handler may replace the list
    for (const Ref<Record>& state : states) {
        if (!checkConditions(ai, *state, entity, nullptr)) continue;
        const std::string name = v::text(state->get("name"));
        const Value cooldown = state->get("cooldown");
        if (v::positiveNumber(cooldown)) ai.cooldowns.set(name, cooldown.asNumber());
        Ref<Plan> plan;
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

void AISystem::nodeAdded(AIComponentNode* node) {
    if (node->ai->brain) swapAIBrain(*node->ai, *node->ai->brain);
}

bool AISystem::handleCheckStateNode(AINode& step, AIComponentNode& node, double) {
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
