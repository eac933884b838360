/*
 * Holds what the planner knows about one entity: its states with a plan each, the plan and node in
 * progress, and its flags. A plan can be forced by name or replaced within its state, and
 * checkState asks for the state to be chosen anew. Flags live in two maps, plain and timed, which
 * isFlagSet reads as one. Towards the runtime, flags and optional texts are converted to records
 * and nullable values.
 */
#include "engine/ai/AIComponent.h"

#include "engine/ai/Package.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::ai {

using runtime::Record;
using runtime::Ref;
using runtime::Value;

namespace {
// An absent text becomes null and an empty one stays empty; textOrNull keeps the same distinction
// on the way back.
Value optionalText(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }
std::optional<std::string> textOrNull(const Value& v) {
    if (v.isNull()) return std::nullopt;
    return runtime::toString(v);
}
// Only booleans and numbers can be true: 2 gives true, while 0, null and even the string "true"
// give false.
bool truthy(const Value& v) { return v.isBool() ? v.asBool() : v.isNumber() ? v.asNumber() != 0 : false; }
}  // namespace

QUENDREL_DEFINE_CLASS(AIComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<AIComponent>& b) {
                          using T = AIComponent;
                          QUENDREL_FIELDS(b, currentNode, checkState);
                          b.field("currentStateName", [](T& c) { return optionalText(c.currentStateName); },
                                  [](T& c, const Value& v) { c.currentStateName = textOrNull(v); });
                          QUENDREL_FIELDS(b, currentStateDuration, currentPlan, pathFindDelay);
                          QUENDREL_METHODS(b, set_flagStates, get_flagStates, set_timedFlags, get_timedFlags);
                          QUENDREL_FIELD(b, targetEntity);
                          // The state entries are the entity's own copies, which plans may fill with
                          // what they reach (the entity itself among them).
                          b.held<&T::states>();
                          b.held<&T::reactions>();
                          b.held<&T::currentState>();
                          b.field("brain", [](T& c) { return optionalText(c.brain); },
                                  [](T& c, const Value& v) { c.brain = textOrNull(v); });
                          b.methodRaw("isFlagSet", [](T& c, runtime::Args a) { return Value(c.isFlagSet(runtime::toString(runtime::argAt(a, 0)))); });
                          b.methodRaw("forceNamedState", [](T& c, runtime::Args a) {
                              c.forceNamedState(runtime::toString(runtime::argAt(a, 0)));
                              return Value();
                          });
                          QUENDREL_METHOD(b, reset);
                          b.constructor(componentConstructor<T>());
                      })

Value AIComponent::set_flagStates(const Value& values) {
    // The new values replace the whole set instead of being merged, so a flag left out is gone,
    // and anything but a record just clears it.
    _flagStates.clear();
    if (auto* r = values.as<Record>())
        for (const auto& [k, v] : r->fields.entries()) _flagStates.set(k, truthy(v));
    return get_flagStates();
}

Value AIComponent::get_flagStates() {
    // The record is a copy; changing it does not change the component's flags.
    auto r = runtime::newRecord();
    for (const auto& [k, v] : _flagStates.entries()) r->set(k, v);
    return r;
}

Value AIComponent::set_timedFlags(const Value& values) {
    _timedFlags.clear();
    if (auto* r = values.as<Record>())
        for (const auto& [k, v] : r->fields.entries()) _timedFlags.set(k, v.isNull() ? 0.0 : runtime::toNumber(v));
    return get_timedFlags();
}

Value AIComponent::get_timedFlags() {
    auto r = runtime::newRecord();
    for (const auto& [k, v] : _timedFlags.entries()) r->set(k, v);
    return r;
}

bool AIComponent::isFlagSet(std::string_view name) const {
    // A plain flag that is false does not decide the matter; the timed flag of the same name is
    // asked next.
    if (const bool* f = _flagStates.find(name); f && *f) return true;
    const double* t = _timedFlags.find(name);
    // Zero still counts: a time of 0 means set, -0.1 means not set.
    return t && *t >= 0;
}

Record* AIComponent::getState(std::string_view name) const {
    // The first match wins, so a later state of the same name is never found. Entries whose name
    // is missing or not a string are passed over. The pointer is borrowed from states.
    for (const auto& s : states) {
        const Value* n = s->find("name");
        if (n && n->isString() && n->asString() == name) return s.get();
    }
    return nullptr;
}

Plan* AIComponent::getStatePlan(std::string_view name) const {
    Record* s = getState(name);
    // Null covers both an unknown state and a known one that has no plan yet.
    return s ? s->get("currentPlan").as<Plan>() : nullptr;
}

void AIComponent::forceNamedState(std::string_view name) {
    Plan* plan = getStatePlan(name);
    if (!plan)
        checkState = true;
    else
        forceNewState(Ref<Plan>(plan), std::string(name));
}

void AIComponent::forceNewState(Ref<Plan> plan, std::optional<std::string> name) {
    // Only an absent name gets the placeholder; an empty one is kept.
    currentStateName = name ? std::move(name) : std::optional<std::string>("Forced state");
    // The state record is dropped even when the name belongs to a known state, so after a forced
    // switch only the name tells which state it is.
    currentState = nullptr;
    currentPlan = std::move(plan);
}

void AIComponent::replaceStatePlan(Ref<Plan> plan, std::string_view name) {
    Record* s = getState(name);
    if (!s) return;
    // The record takes its reference first, because the next step may move the plan away. The
    // running plan changes only if this state is the current one.
    s->set("currentPlan", Value(plan));
    if (currentStateName && *currentStateName == name) currentPlan = std::move(plan);
}

void AIComponent::reset() {
    currentNode = nullptr;
    currentState = nullptr;
    // The name becomes empty, not absent, so it reads as "" and not as null.
    currentStateName = std::string();
    for (const auto& s : states) s->set("currentPlan", Value());
    checkState = true;
    // The plan is emptied but stays attached. The states, the brain, currentStateDuration and
    // pathFindDelay also keep their values.
    if (currentPlan) currentPlan->clear();
    targetEntity = nullptr;
    _flagStates.clear();
    _timedFlags.clear();
}

std::string AIComponent::toString() const {
    // get_flagStates is not const, although it only copies the flags, hence the cast.
    auto* self = const_cast<AIComponent*>(this);
    std::string flags = runtime::toString(self->get_flagStates());
    std::string spaced;
    for (char c : flags) {
        spaced += c;
        // Breaks the line after every comma, including one inside a flag's name.
        if (c == ',') spaced += '\n';
    }
    return "AIComponent s: \"" + (currentStateName ? *currentStateName : std::string("null")) + "\" (" +
           runtime::toString(Value(currentState)) + "),\n f: " + spaced + ",\n p: " +
           runtime::toString(Value(currentPlan)) + ",\n n: " + runtime::toString(Value(currentNode));
}

QUENDREL_DEFINE_NODE(AIComponentNode, ai)

}  // namespace tarnwick::engine::ai
