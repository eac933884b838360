#include "heist/tables/ActionDefinitions.h"

#include <span>

#include "ecs/core/Entity.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/HealthComponent.h"
#include "engine/game/TeamComponent.h"
#include "engine/navigation/HotspotComponent.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/tables/ActionDefinition.h"
#include "heist/tables/NamedStatics.h"
#include "heist/tables/Package.h"
#include "runtime/GeomValues.h"

// Sections: the conditions the possibility tests share; the possibility tests; the step lists;
// the table's rows and records; the class.

namespace vesker {

using ecs::core::Entity;
using runtime::Args;
using runtime::Value;
namespace te = tarnwick::engine;

namespace {

// --- Shared conditions --------------------------------------------------------------------

// --- Possibility tests (executor and target are never null here) ----------------------------

bool closePossible(Entity*, Entity* target) {
    Entity* door = target->parent();
    auto* entrance = door ? door->get<navigation::EntranceComponent>() : nullptr;
    return entrance && entrance->open && !entrance->forceClose;
}

// --- Step lists ---------------------------------------------------------------------------

Value list(std::vector<Value> steps) { return Value(runtime::newArray(std::move(steps))); }

// The action's own record, as stored now, answers its possibility test.
bool ownTest(ActionDefinitions::Action a, Entity* executor, Entity* target) {
    return actions::isPossible(ActionDefinitions::get(a), Value(), executor, target);
}

template <ActionDefinitions::Action A>
Value weaponSteps(Entity* executor, Entity* target) {
    if (!ownTest(A, executor, target)) return Value();
    return list({actions::step("setAsTarget", {{"targetEntity", actions::entityValue(target)}}),
                 actions::step("followTarget", {{"closeEnoughDistance", Value(0.3)}, {"maxDistance", Value(20.0)}}),
                 actions::step("useWeaponOnTarget")});
}

// One step {name: {key: target}} behind the action's own test.
template <ActionDefinitions::Action A>
Value targetStep(const char* name, const char* key, Entity* executor, Entity* target) {
    if (!ownTest(A, executor, target)) return Value();
    return list({actions::step(name, {{key, actions::entityValue(target)}})});
}

template <ActionDefinitions::Action A>
Value stealSteps(Entity* e, Entity* t) { return targetStep<A>("loot", "target", e, t); }
template <ActionDefinitions::Action A>
Value packSteps(Entity* e, Entity* t) { return targetStep<A>("pack", "target", e, t); }
template <ActionDefinitions::Action A>
Value pickupSteps(Entity* e, Entity* t) { return targetStep<A>("pickup", "target", e, t); }
// "unlock", "lock", "pickLock", "close": the step is named like the action.
template <ActionDefinitions::Action A>
Value doorSteps(Entity* e, Entity* t);

// The walk to the hotspot where the executor uses the target, the special action, and what
// follows it. Null when the target has no hotspot the executor can stand at; an executor
// without a transform has no position to choose from and gets null too.
Value hotspotSteps(Entity* executor, Entity* target, const char* specialAction, Value last) {
    auto* transform = executor->get<te::core::TransformComponent>();
    if (!transform) return Value();
    Entity* hotspot = ActionDefinitions::closestHotspot(target, transform->get_position());
    if (!hotspot) return Value();
    std::vector<Value> steps{actions::step("gotoHotspot", {{"id", Value(hotspot->id)}}),
                             actions::step("specialAction", {{"name", Value(specialAction)}})};
    if (!last.isNull()) steps.push_back(std::move(last));
    return list(std::move(steps));
}

Value getInSteps(Entity* e, Entity* t) {
    return hotspotSteps(e, t, "use", actions::step("getInVehicle", {{"vehicleEntity", actions::entityValue(t)}}));
}
Value poopSteps(Entity* e, Entity* t) { return hotspotSteps(e, t, "poop", Value()); }
Value callPoliceSteps(Entity* e, Entity* t) {
    return hotspotSteps(e, t, "call", actions::step("setFlag", {{"name", Value("policeCalled")}, {"global", Value(true)}}));
}
Value toggleCircuitSteps(Entity* e, Entity* t) {
    return hotspotSteps(e, t, "use", actions::step("toggleCircuit", {{"circuitEntity", actions::entityValue(t)}}));
}

// --- Rows and records ---------------------------------------------------------------------

using Test = bool (*)(Entity* executor, Entity* target);
using Steps = Value (*)(Entity* executor, Entity* target);

enum Flag : unsigned {
    gotoWaypoint = 1 << 0,
    gotoCoordinates = 1 << 1,
    withinReach = 1 << 2,
    snapIndicator = 1 << 3,
    checkForCommanded = 1 << 4,
    singleUser = 1 << 5,
    checkForObstacles = 1 << 6,
    keepFormation = 1 << 7,
    executeImmediately = 1 << 8,
};
// The flag keys in the order of the bits above, which is the order records set them.
constexpr const char* kFlagKeys[] = {"gotoWaypoint",
                                     "gotoCoordinates",
                                     "targetPositionMustBeWithinReach",
                                     "snapIndicatorToTargetPosition",
                                     "checkForUserCommandedCharacters",
                                     "singleUser",
                                     "checkForStaticObstacles",
                                     "tryToKeepFormation",
                                     "executeImmediately"};

struct Row {
    const char* staticName;
    const char* name;
    int priority;
    const char* icon;
    const char* indicator;
    const char* menuItem;
    unsigned flags;
    Steps steps;         // null: no generateSteps
    Test test;           // null: no isPossibleForEntity
    bool stopAggression; // has shouldStopAggression (answering false)
    bool pickupSuitable; // has pickup's suitableForSingleInGroup
};

constexpr unsigned kReach = withinReach | snapIndicator;
constexpr unsigned kSingle = kReach | singleUser;

// Filled in ActionDefinitions' order.
const Row kRows[] = {
    {"shoot", "shoot", 0, "ui-waypoint-mid", "ui-action-shoot", "ui-menu-item-action-shoot", kReach,
     weaponSteps<ActionDefinitions::shoot>, nullptr, true, false},
    {"attack", "attack", 1, "ui-waypoint-mid", "ui-action-melee", "ui-menu-item-action-melee", kReach,
     weaponSteps<ActionDefinitions::attack>, nullptr, true, false},
    {"drill", "drill", 1, "ui-waypoint-mid", "ui-action-drill", "ui-menu-item-action-drill", kReach,
     weaponSteps<ActionDefinitions::drill>, nullptr, true, false},
    {"steal", "steal", 2, "ui-action-steal", "ui-action-steal", "ui-menu-item-action-steal",
     kSingle | gotoWaypoint | gotoCoordinates, stealSteps<ActionDefinitions::steal>, nullptr, true, false},
    {"pack", "pack", 2, "ui-action-use", "ui-action-use", "ui-menu-item-action-bag", kSingle | gotoWaypoint,
     packSteps<ActionDefinitions::pack>, nullptr, true, false},
    {"drop", "drop", 3, "ui-action-drop", "ui-action-drop", "ui-menu-item-action-drop", kSingle, nullptr, nullptr,
     false, false},
    {"pickup", "pickUp", 4, "ui-action-pickup-nocenter", "ui-action-pickup-nocenter", "ui-menu-item-action-pickup",
     kSingle | gotoWaypoint | gotoCoordinates, pickupSteps<ActionDefinitions::pickup>, nullptr, true, true},
    {"getIn", "getIn", 4, "ui-action-enter", "ui-action-enter", "ui-menu-item-action-open", 0, getInSteps, nullptr,
     true, false},
    {"poop", "poop", 4, "ui-action-toilet", "ui-action-toilet", "ui-menu-item-action-use", kSingle, poopSteps, nullptr,
     true, false},
    {"callPolice", "callCops", 4, "ui-action-call", "ui-action-call", "ui-menu-item-action-call-cops", kSingle,
     callPoliceSteps, nullptr, true, false},
    {"toggleCircuit", "useSwitch", 4, "ui-action-use", "ui-action-use", "ui-menu-item-action-use", kSingle,
     toggleCircuitSteps, nullptr, true, false},
    {"unlock", "unlock", 5, "ui-action-unlock", "ui-action-unlock", "ui-menu-item-action-unlock", kSingle | gotoWaypoint,
     doorSteps<ActionDefinitions::unlock>, nullptr, true, false},
    {"lock", "lock", 5, "ui-action-lockdoor", "ui-action-lockdoor", "ui-menu-item-action-lockdoor",
     kSingle | gotoWaypoint, doorSteps<ActionDefinitions::lock>, nullptr, true, false},
    {"pickLock", "pickLock", 6, "ui-action-lockpick", "ui-action-lockpick", "ui-menu-item-action-lockpick",
     kSingle | gotoWaypoint, doorSteps<ActionDefinitions::pickLock>, nullptr, true, false},
    {"close", "close", 4, "ui-action-closeDoor", "ui-action-closeDoor", "ui-menu-item-action-close",
     kSingle | gotoWaypoint, doorSteps<ActionDefinitions::close>, closePossible, true, false},
    {"move", "move", 8, "ui-waypoint-mid", "ui-waypoint-mid", "ui-menu-item-action-move",
     gotoWaypoint | gotoCoordinates | checkForCommanded | checkForObstacles | keepFormation, nullptr, nullptr, true,
     false},
};
static_assert(std::size(kRows) == ActionDefinitions::actionCount);

template <ActionDefinitions::Action A>
Value doorSteps(Entity* e, Entity* t) { return targetStep<A>(kRows[A].name, "entranceEntity", e, t); }

// A record function over (position, executor, target): null unless both are entities.
Value triple(Args a, auto answer, Value refused) {
    Entity* executor = actions::entityOf(runtime::argAt(a, 1));
    Entity* target = actions::entityOf(runtime::argAt(a, 2));
    return executor && target ? answer(executor, target) : refused;
}

Value testFunction(Test test) {
    return Value(runtime::newFunction(
        [test](Args a) { return triple(a, [test](Entity* e, Entity* t) { return Value(test(e, t)); }, Value(false)); }));
}

Value stepsFunction(Steps steps) {
    return Value(runtime::newFunction([steps](Args a) { return triple(a, steps, Value()); }));
}

Value strings(std::initializer_list<const char*> names) {
    std::vector<Value> v;
    for (const char* n : names) v.emplace_back(n);
    return Value(runtime::newArray(std::move(v)));
}

Value record(const Row& row) {
    auto r = runtime::newRecord();
    r->set("priority", Value(row.priority));
    r->set("name", Value(row.name));
    r->set("targetName", Value());
    r->set("icon", Value(row.icon));
    r->set("indicator", Value(row.indicator));
    r->set("menuItem", Value(row.menuItem));
    for (std::size_t bit = 0; bit < std::size(kFlagKeys); ++bit) r->set(kFlagKeys[bit], Value((row.flags >> bit & 1u) != 0));
    if (row.steps) r->set("generateSteps", stepsFunction(row.steps));
    if (row.test) r->set("isPossibleForEntity", testFunction(row.test));
    if (row.stopAggression) r->set("shouldStopAggression", Value(runtime::newFunction([](Args) { return Value(false); })));
    r->set("itemsRequired", row.name == std::string_view("pickLock") ? strings({"lockpick"}) : strings({}));
    r->set("skillsRequired", strings({}));
    return Value(r);
}

std::span<tables::NamedValue> records() {
    static auto table = [] {
        std::array<tables::NamedValue, ActionDefinitions::actionCount> t;
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = {kRows[i].staticName, record(kRows[i])};
        return t;
    }();
    return table;
}

// An argument that is an entity, or null.
Entity* entityArgument(Args a, std::size_t i) { return actions::entityOf(runtime::argAt(a, i)); }

}  // namespace

// --- The class ----------------------------------------------------------------------------

Value ActionDefinitions::get(Action a) { return records()[a].value; }

Entity* ActionDefinitions::closestHotspot(Entity* entity, const geom::Vec2& position) {
    if (!entity) return nullptr;
    if (entity->has<te::navigation::HotspotComponent>()) return entity;
    double best = 100000.0;
    Entity* answer = nullptr;
    for (const runtime::Ref<Entity>& child : entity->children()) {
        auto* transform = child->get<te::core::TransformComponent>();
        if (!transform || !child->has<te::navigation::HotspotComponent>()) continue;
        const double d = (transform->get_position() - position).lsq();
        if (d < best) {
            best = d;
            answer = child.get();
        }
    }
    return answer;
}

QUENDREL_DEFINE_CLASS(ActionDefinitions, nullptr, [](runtime::ClassBuilder<ActionDefinitions>& b) {
    tables::addNamedValues(b, records());
    b.staticFunction("closestHotspot", [](Args a) {
        const Value position = runtime::argAt(a, 1);
        if (!runtime::fitsOrTrace<geom::Vec2>(position, "ActionDefinitions.closestHotspot", "argument 2")) return Value();
        return actions::entityValue(closestHotspot(entityArgument(a, 0), runtime::fromValue<geom::Vec2>(position)));
    });
})

}  // namespace vesker
