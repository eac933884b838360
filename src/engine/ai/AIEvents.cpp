// Events and reactions, flags, and the built-in conditions.
#include <algorithm>
#include <cmath>

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "runtime/Random.h"

namespace tarnwick::engine::ai {

using ecs::core::Entity;
using runtime::Record;
using runtime::Ref;
using runtime::Value;
namespace v = runtime::content;

// --- Events -----------------------------------------------------------------------------

void AISystem::trigger(std::string name, std::optional<EntityRefs> entities, Entity* triggering, Value payload) {
    // Only queues the event, so a step or condition that raises one never runs reactions in the
    // middle of its own work. The queued event holds Refs, which keep its entities in memory until
    // it is handled.
    triggerQueue.push_back(AIEvent{std::move(name), std::move(entities), Ref<Entity>(triggering), std::move(payload)});
}

// Delivers one event: first to the entities' reactions, then to outside listeners through the
// signal. An absent entity list means every entity with a planner node, while a present but empty
// list reaches none.
void AISystem::handleTrigger(const std::string& name, const std::optional<EntityRefs>& entities, Entity* triggering,
                             const Value& payload) {
    auto it = triggerCallbacks.find(name);
    // A name that was never registered is dropped entirely; not even the signal is sent.
    if (it == triggerCallbacks.end()) return;
    const TriggerHandler handler = it->second;  // a reaction may register handlers meanwhile
    // A name may be registered with an empty handler. It is passed on as null, which
    // `triggerForEntity` reads as "the name alone is enough, whatever the params".
    const TriggerHandler* h = handler ? &handler : nullptr;
    if (entities) {
        for (const auto& e : *entities) triggerForEntity(name, h, e.get(), triggering, payload);
    } else if (nodeList) {
        for (ecs::core::Node* n = nodeList->head; n; n = n->next)
            if (n->entity) triggerForEntity(name, h, n->entity, triggering, payload);
    }
    // Sent after the reactions, so listeners see entities in the state the event left them in. For
    // a broadcast the list pointer is null.
    if (triggerSignal) triggerSignal->dispatch(name, entities ? &*entities : nullptr, triggering, payload);
}

// Walks the planner's list from the head, so the cost grows with the number of AI entities. Null
// means the entity has no planner node.
AIComponentNode* AISystem::findNode(Entity* entity) const {
    if (!nodeList) return nullptr;
    for (ecs::core::Node* n = nodeList->head; n; n = n->next)
        if (n->entity == entity) return static_cast<AIComponentNode*>(n);
    return nullptr;
}

// All conditions in the list must pass, and the first failure ends the test. No list counts as
// passing, and so does a name nobody registered, so a misspelt condition does not block its
// reaction.
bool AISystem::passes(const Value& list, bool, const Value&, Entity* entity, Entity* other) {
    runtime::Array* entries = v::array(list);
    if (!entries) return true;
    for (const Value& c : entries->items) {
        auto it = triggerConditionCallbacks.find(v::text(v::get(c, "name")));
        if (it == triggerConditionCallbacks.end()) continue;
        if (!it->second(v::get(c, "params"), entity, other)) return false;
    }
    return true;
}

// Tries the entity's reactions in order. The first whose trigger and conditions match, and whose
// plan still has steps after its first run, takes over and ends the search. A plan that finishes
// at once gives the entity back and lets later reactions have their turn.
void AISystem::triggerForEntity(const std::string& name, const TriggerHandler* handler, Entity* entity,
                                Entity* triggering, const Value& payload) {
    if (!entity) return;
    // Running a plan can remove the entity or its component, so both are held by Refs until this
    // call ends.
    Ref<Entity> keep(entity);
    auto* ai = entity->get<AIComponent>();
    if (!ai) return;
    Ref<AIComponent> keepAI(ai);
    // Works on a copy, because a step run below may change the component's own list during the
    // loop.
    const std::vector<Ref<Record>> reactions = ai->reactions;
    for (const Ref<Record>& reaction : reactions) {
        const std::string reactionName = v::text(reaction->get("name"));
        // A reaction that is already the current state is not restarted by a further event.
        if (ai->currentStateName && *ai->currentStateName == reactionName) continue;

        bool matched = false;
        if (runtime::Array* triggers = v::array(reaction->get("triggers")))
            for (const Value& t : triggers->items) {
                const Value n = v::get(t, "name");
                if (!n.isString() || n.asString() != name) continue;
                // One matching trigger is enough. The handler compares this trigger's params with
                // the event's payload, so the same reaction may list one event several times with
                // different params.
                if (!handler || (*handler)(v::get(t, "params"), entity, triggering, payload)) {
                    matched = true;
                    break;
                }
            }
        if (!matched) continue;
        if (!passes(reaction->get("triggerConditions"), true, Value(), entity, triggering)) continue;
        // The trigger conditions above look at both entities; these are the reaction's ordinary
        // conditions, about the entity itself. Null as the last argument names no conditions to
        // skip, so random ones count here.
        if (!checkConditions(*ai, *reaction, entity, nullptr)) continue;
        const Value cooldown = reaction->get("cooldown");
        // The cooldown starts as soon as the conditions pass, before any planning. A reaction that
        // has no steps, or for which no plan is found, is therefore put on cooldown as well.
        if (v::positiveNumber(cooldown)) ai->cooldowns.set(reactionName, cooldown.asNumber());
        runtime::Array* steps = v::array(reaction->get("steps"));
        if (!steps || steps->length() == 0) continue;
        // Planning needs a node to start from. One is picked only when the entity has none yet,
        // and if that fails the next reaction is tried.
        if (!ai->currentNode && !pickCurrentNode(*ai, entity)) continue;
        Ref<Plan> plan = solveState(reaction.get(), ai->currentNode.get(), entity, triggering);
        if (!plan) continue;

        // What the reaction interrupts is saved before the three fields are overwritten, so that
        // `resumeInterrupted` can put it back.
        const std::optional<std::string> oldName = ai->currentStateName;
        const Ref<Record> oldState = ai->currentState;
        const Ref<Plan> oldPlan = ai->currentPlan;
        ai->currentStateName = reactionName;
        ai->currentState = reaction;
        ai->currentPlan = plan;

        const Value later = reaction->get("doNotStartExecutingInstantly");
        // Only null and false mean "start now". Any other value counts as set, even 0, and the new
        // plan then stays installed without being run here.
        if (!later.isNull() && !(later.isBool() && !later.asBool())) return;

        AIComponentNode* node = findNode(entity);
        if (!node) continue;
        runPlan(*node, 0);
        // Steps are left over, so the reaction keeps control and no further reaction is tried. A
        // reaction that only sets a flag, for example, can be finished by now and goes on to the
        // line below.
        if (ai->currentPlan && !ai->currentPlan->empty()) return;
        resumeInterrupted(*ai, entity, oldName, oldState, oldPlan);
    }
}

// Puts the interrupted state back only if it would still be the planner's choice: the first state
// in priority order that has steps and whose conditions hold. If a patrol was interrupted and a
// flee state listed before it now qualifies, the patrol is not restored.
void AISystem::resumeInterrupted(AIComponent& ai, Entity* entity, const std::optional<std::string>& name,
                                 const Ref<Record>& state, const Ref<Plan>& plan) {
    for (const Ref<Record>& s : ai.states) {
        runtime::Array* steps = v::array(s->get("steps"));
        if (!steps || steps->length() == 0) continue;
        // Random conditions are skipped, since a state that won its roll when it began should not
        // lose its place to a new one.
        if (!checkConditions(ai, *s, entity, &skipRandomProbabilityConditions())) continue;
        if (name && v::text(s->get("name")) == *name) {
            ai.currentStateName = name;
            ai.currentState = state;
            ai.currentPlan = plan;
        }
        // Returns at the first eligible state whether or not its name matched; states after it
        // have no say. Without a match the finished reaction stays current with its used-up plan.
        return;
    }
}

// --- Flags ------------------------------------------------------------------------------

namespace {
// `flagChangedHandler` compares exactly these two keys, so their names must stay the same in both
// places.
Value flagPayload(const std::string& name, bool state) {
    auto p = runtime::newRecord();
    p->set("flagName", name);
    p->set("newState", state);
    return p;
}
}  // namespace

void AISystem::setFlag(Entity* entity, AIComponent& ai, const std::string& name, double timer) {
    // A timer above zero makes a timed flag, and setting it again replaces the time left: 2
    // seconds remaining become 5 when it is set with 5. Zero or less makes a flag that lasts until
    // it is unset.
    if (timer > 0)
        ai._timedFlags.set(name, timer);
    else
        ai._flagStates.set(name, true);
    // Raised even when the flag was already set, so reactions hear of each setting and not only of
    // changes.
    trigger(events::kFlagChanged, EntityRefs{Ref<Entity>(entity)}, entity, flagPayload(name, true));
}

void AISystem::unsetFlag(Entity* entity, AIComponent& ai, const std::string& name, bool timed) {
    // A timed flag is taken out of its map, since any entry of 0 or more would still count as set.
    // A lasting flag is kept with the value false.
    if (timed)
        ai._timedFlags.remove(name);
    else
        ai._flagStates.set(name, false);
    trigger(events::kFlagChanged, EntityRefs{Ref<Entity>(entity)}, entity, flagPayload(name, false));
}

void AISystem::setGlobalFlag(const std::string& name, bool state) {
    flagStates.set(name, state);
    // No entity list, so the event reaches every entity with a planner node, and there is no
    // triggering entity.
    trigger(events::kGlobalFlagChanged, std::nullopt, nullptr, flagPayload(name, state));
}

bool AISystem::globalFlagSet(std::string_view name) const {
    const bool* f = flagStates.find(name);
    // A flag that was never set is not in the map and counts as unset.
    return f && *f;
}

bool AISystem::flagChangedHandler(const Value& params, Entity*, Entity*, const Value& payload) {
    auto same = [&](std::string_view key) {
        const bool a = v::has(payload, key), b = v::has(params, key);
        // A key must be present on both sides or on neither. Payloads from `flagPayload` carry
        // both keys, so a trigger has to give both "flagName" and "newState" to match; a flag name
        // alone does not.
        if (a != b) return false;
        return !a || v::get(payload, key) == v::get(params, key);
    };
    return same("flagName") && same("newState");
}

bool AISystem::flagSetCondition(const FlagParams& params, Entity* entity) {
    if (params.global) return globalFlagSet(params.name);
    auto* ai = entity ? entity->get<AIComponent>() : nullptr;
    return ai && ai->isFlagSet(params.name);
}

// Without an AIComponent this fails like flagSet does: neither test can say anything.
bool AISystem::flagNotSetCondition(const FlagParams& params, Entity* entity) {
    if (params.global) return !globalFlagSet(params.name);
    auto* ai = entity ? entity->get<AIComponent>() : nullptr;
    return ai && !ai->isFlagSet(params.name);
}

// --- Built-in conditions ----------------------------------------------------------------

bool AISystem::randomCondition(const ChanceParams& params, Entity*) {
    const double r = runtime::random();  // drawn with or without a probability
    // Strictly less, so a probability of 0 does not pass even on a draw of 0. At 0.25 a draw of
    // 0.2 passes and 0.25 itself fails. Without a probability the condition fails.
    return params.probability && r < *params.probability;
}

// Passes on the first entry that passes, and later entries are not called. Unknown names are
// stepped over, so an empty list, or one with only unknown names, fails.
bool AISystem::orCondition(const Value& params, Entity* entity) {
    if (runtime::Array* entries = v::array(params))
        for (const Value& c : entries->items) {
            auto it = conditionCallbacks.find(v::text(v::get(c, "name")));
            if (it != conditionCallbacks.end() && it->second(v::get(c, "params"), entity)) return true;
        }
    return false;
}

bool AISystem::orTriggerCondition(const Value& params, Entity* entity, Entity* other) {
    if (runtime::Array* entries = v::array(params))
        for (const Value& c : entries->items) {
            // Looks in the trigger conditions, not the ordinary ones as `orCondition` does,
            // because these also receive the other entity.
            auto it = triggerConditionCallbacks.find(v::text(v::get(c, "name")));
            if (it != triggerConditionCallbacks.end() && it->second(v::get(c, "params"), entity, other)) return true;
        }
    return false;
}

bool AISystem::hasTargetCondition(const Value&, Entity* entity) {
    auto* ai = entity ? entity->get<AIComponent>() : nullptr;
    // A dead target counts as none, although the component may still point to it.
    return ai && ai->targetEntity && ai->targetEntity->alive;
}

bool AISystem::doesNotHaveTargetCondition(const Value& params, Entity* entity) {
    // A plain negation, so it also passes for an entity without an AIComponent, unlike
    // `flagNotSetCondition`.
    return !hasTargetCondition(params, entity);
}

bool AISystem::otherIsTargetTriggerCondition(const Value&, Entity* entity, Entity* other) {
    auto* ai = entity ? entity->get<AIComponent>() : nullptr;
    // Compares identity only and does not ask whether the target is alive. With no target and no
    // other entity both sides are null, and the condition passes.
    return ai && ai->targetEntity.get() == other;
}

bool AISystem::otherIsNotTargetTriggerCondition(const Value& params, Entity* entity, Entity* other) {
    return !otherIsTargetTriggerCondition(params, entity, other);
}

namespace {
// Distance between two entities' world positions; nullopt when either has no transform.
std::optional<double> distanceBetween(Entity* a, Entity* b) {
    auto* ta = a ? a->get<core::TransformComponent>() : nullptr;
    auto* tb = b ? b->get<core::TransformComponent>() : nullptr;
    if (!ta || !tb) return std::nullopt;
    return geom::Vec2::distance(ta->get_position(), tb->get_position());
}
Entity* liveTarget(Entity* entity) {
    auto* ai = entity ? entity->get<AIComponent>() : nullptr;
    if (!ai || !ai->targetEntity || !ai->targetEntity->alive) return nullptr;
    return ai->targetEntity.get();
}
// d compared strictly with the params' distance.
bool compareDistance(const DistanceParams& params, std::optional<double> d, bool less) {
    // Both directions fail when a transform or the params' distance is missing, so "more than" is
    // not the opposite of "less than". At exactly the given distance, say 100 against 100, both
    // fail as well.
    if (!d || !params.distance) return false;
    return less ? *d < *params.distance : *d > *params.distance;
}
}  // namespace

bool AISystem::distanceLessThan(const DistanceParams& params, Entity* entity, Entity* other) {
    return compareDistance(params, distanceBetween(entity, other), true);
}
bool AISystem::distanceMoreThan(const DistanceParams& params, Entity* entity, Entity* other) {
    return compareDistance(params, distanceBetween(entity, other), false);
}
bool AISystem::distanceToTargetLessThan(const DistanceParams& params, Entity* entity) {
    // With no live target both target distance tests fail, so a state meant for an entity without
    // a target needs `doesNotHaveTargetCondition` instead.
    Entity* target = liveTarget(entity);
    return target && compareDistance(params, distanceBetween(entity, target), true);
}
bool AISystem::distanceToTargetMoreThan(const DistanceParams& params, Entity* entity) {
    Entity* target = liveTarget(entity);
    return target && compareDistance(params, distanceBetween(entity, target), false);
}

namespace {
bool holds(Entity* e, const Value& shortName) {
    const runtime::Class* cls = Component::getRegisteredComponentType(v::text(shortName));
    // False for a null entity and for a name that is not a registered component, so a misspelt
    // name reads as "does not have it".
    return e && cls && e->has(*cls);
}
}  // namespace

bool AISystem::otherHasComponents(const ComponentsParams& params, Entity*, Entity* other) {
    runtime::Array* names = v::array(params.components);
    if (!names) return false;
    // An empty list fails with `any` and passes without it, as the standard algorithms define
    // these cases.
    if (params.any)
        return std::any_of(names->items.begin(), names->items.end(), [&](const Value& n) { return holds(other, n); });
    return std::all_of(names->items.begin(), names->items.end(), [&](const Value& n) { return holds(other, n); });
}

// With `any` true: passes when the other lacks at least one of the components (the negation
// of "has them all"); with `any` false or absent: passes when it holds none of them.
bool AISystem::otherDoesNotHaveComponents(const ComponentsParams& params, Entity*, Entity* other) {
    runtime::Array* names = v::array(params.components);
    if (!names) return false;
    // For two components of which the other holds just the first, this passes with `any`, since
    // one is missing, and fails without it, since one is held. An empty list fails with `any` and
    // passes without.
    if (params.any)
        return std::any_of(names->items.begin(), names->items.end(), [&](const Value& n) { return !holds(other, n); });
    return std::none_of(names->items.begin(), names->items.end(), [&](const Value& n) { return holds(other, n); });
}

}  // namespace tarnwick::engine::ai
