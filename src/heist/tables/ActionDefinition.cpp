/*
 * Reads action records by key and builds new ones. The yes/no readers and the step reader turn
 * entities into values, look the function up in the record and call it through the script
 * boundary, each with its own answer for a missing key. The flag table ties the bits to the record
 * keys in both directions, for reading and for building. No state is kept between calls;
 * everything lives in the record passed in.
 */
#include "heist/tables/ActionDefinition.h"

#include "ecs/core/Entity.h"
#include "runtime/Content.h"
#include "runtime/SafeCall.h"

namespace vesker::actions {

using runtime::Ref;
using runtime::Value;

namespace {

// The value under the record's key, or null; read on the hot path, so without copies and
// with no cast beyond the kind.
const Value* field(const Value& definition, std::string_view key) {
    // A value without a heap object has no keys, and neither has an object of a kind other than
    // these two, so callers get null and fall back to their default.
    runtime::Object* o = definition.heap();
    if (!o) return nullptr;
    if (o->kind() == runtime::Kind::Record) return static_cast<runtime::Record*>(o)->find(key);
    if (o->kind() == runtime::Kind::StringMap) return static_cast<runtime::StringMap*>(o)->map.find(key);
    return nullptr;
}

// The function under `key`, called through the script boundary; `missing` without one.
template <std::size_t N>
Value callKey(const Value& definition, std::string_view key, const Value (&args)[N], const Value& missing,
              const char* what) {
    // An absent key and a key holding null are treated alike. The default stands in for a missing
    // function only; a call that fails gives what callSafely answers instead.
    const Value* fn = field(definition, key);
    if (!fn || fn->isNull()) return missing;
    return runtime::callSafely(*fn, args, what);
}

}  // namespace

bool flag(const Value& definition, std::string_view key) {
    return runtime::content::truthy(runtime::content::get(definition, key));
}

// The default is true, so a record without the function is possible, while a function that fails
// counts as not possible.
bool isPossible(const Value& definition, const Value& position, ecs::core::Entity* executor, ecs::core::Entity* target) {
    const Value args[] = {position, entityValue(executor), entityValue(target)};
    return runtime::content::truthy(
        callKey(definition, "isPossibleForEntity", args, Value(true), "ActionDefinition.isPossibleForEntity"));
}

Value steps(const Value& definition, const Value& position, ecs::core::Entity* executor, ecs::core::Entity* target) {
    // The key's presence picks the branch, not its value: when has() reports a "generateSteps"
    // that holds null, callKey answers null and the record's "steps" are not consulted.
    if (!runtime::content::has(definition, "generateSteps")) {
        Value ready = runtime::content::get(definition, "steps");
        // Null is kept to mean that the action cannot be carried out, so a record with neither key
        // gets an empty list instead.
        return ready.isNull() ? Value(runtime::newArray()) : ready;
    }
    const Value args[] = {position, entityValue(executor), entityValue(target)};
    return callKey(definition, "generateSteps", args, Value(), "ActionDefinition.generateSteps");
}

// False by default, unlike the two other yes/no readers: an order leaves a queue alone unless its
// record asks otherwise.
bool shouldStopAggression(const Value& definition, ecs::core::Entity* executor) {
    const Value args[] = {entityValue(executor)};
    return runtime::content::truthy(
        callKey(definition, "shouldStopAggression", args, Value(false), "ActionDefinition.shouldStopAggression"));
}

bool suitableForSingleInGroup(const Value& definition, const Value& memberNode) {
    const Value args[] = {memberNode};
    return runtime::content::truthy(callKey(definition, "suitableForSingleInGroup", args, Value(true),
                                            "ActionDefinition.suitableForSingleInGroup"));
}

namespace {
// The flags' keys, bit 0 first.
constexpr const char* flagKeys[] = {"gotoWaypoint",
                                    "gotoCoordinates",
                                    "targetPositionMustBeWithinReach",
                                    "snapIndicatorToTargetPosition",
                                    "checkForUserCommandedCharacters",
                                    "singleUser",
                                    "checkForStaticObstacles",
                                    "tryToKeepFormation",
                                    "executeImmediately"};
}  // namespace

unsigned flags(const Value& definition) {
    unsigned out = 0;
    // The position in flagKeys is the bit number, so the table and the Flag enum must keep the
    // same order. A record with only "gotoWaypoint" (bit 0) and "singleUser" (bit 5) true gives 1
    // + 32 = 33.
    for (std::size_t bit = 0; bit < std::size(flagKeys); ++bit)
        if (flag(definition, flagKeys[bit])) out |= 1u << bit;
    return out;
}

Ref<runtime::Record> newDefinition(int priority, const Value& name, const Value& targetName, const Value& icon,
                                   const Value& indicator, const Value& menuItem, unsigned flags) {
    auto r = runtime::newRecord();
    r->set("priority", Value(priority));
    r->set("name", name);
    r->set("targetName", targetName);
    r->set("icon", icon);
    r->set("indicator", indicator);
    r->set("menuItem", menuItem);
    // Every flag key is written, false ones included, which keeps the key order the same in all
    // records built here. For flags 33, bit 5 gives 33 >> 5 & 1 = 1, so "singleUser" is true; bits
    // above the table are dropped.
    for (std::size_t bit = 0; bit < std::size(flagKeys); ++bit) r->set(flagKeys[bit], Value((flags >> bit & 1u) != 0));
    return r;
}

Value strings(std::initializer_list<const char*> texts) {
    std::vector<Value> v;
    for (const char* t : texts) v.emplace_back(t);
    return Value(runtime::newArray(std::move(v)));
}

Value step(std::string_view name, std::initializer_list<std::pair<std::string_view, Value>> params) {
    auto record = runtime::newRecord();
    record->set("name", Value(std::string(name)));
    // Without parameters the key stays absent, not an empty record, so a reader of the step must
    // cope with a missing "params".
    if (params.size()) {
        auto p = runtime::newRecord();
        for (const auto& [key, value] : params) p->set(key, value);
        record->set("params", Value(p));
    }
    return Value(record);
}

// A null entity becomes a null value, which is how an action function sees a missing executor or
// target.
Value entityValue(ecs::core::Entity* entity) { return entity ? Value(static_cast<runtime::Object*>(entity)) : Value(); }

ecs::core::Entity* entityOf(const Value& v) {
    runtime::Object* o = v.heap();
    if (!o || o->kind() != runtime::Kind::Instance) return nullptr;
    // The exact class is compared first, which settles plain entities without the slower
    // dynamic_cast; instances of derived classes take the cast, and unrelated ones come out of it
    // as null.
    if (o->getClass() == &ecs::core::Entity::staticClass()) return static_cast<ecs::core::Entity*>(o);
    return dynamic_cast<ecs::core::Entity*>(o);
}

}  // namespace vesker::actions
