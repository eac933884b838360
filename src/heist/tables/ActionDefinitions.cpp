/*
 * Builds the table of built-in actions and registers it as named statics, together with a few
 * helper functions that data can call. Each constant row pairs descriptive values with plain
 * functions, one testing whether an executor may act on a target and one producing the steps. At
 * first use the rows become runtime records whose closures unpack the arguments and turn away
 * anything but two entities, so the functions below may dereference both. Most step functions ask
 * the stored record's test again before they answer, because the situation may have changed since
 * the action was offered. Rows, records and the enum share one index, so their order must agree.
 */
#include "heist/tables/ActionDefinitions.h"

#include <span>

#include "ecs/core/Entity.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/TeamComponent.h"
#include "engine/navigation/HotspotComponent.h"
#include "heist/components/CarComponent.h"
#include "heist/components/CircuitComponent.h"
#include "heist/components/DisguiseComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LootableComponent.h"
#include "heist/components/SkillComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/navigation/EntranceSystem.h"
#include "heist/rules/HealthComponent.h"
#include "heist/tables/ActionDefinition.h"
#include "heist/tables/ItemActions.h"
#include "heist/tables/NamedStatics.h"
#include "heist/tables/Package.h"
#include "runtime/GeomValues.h"

// Sections: the conditions the possibility tests share; the possibility tests; the step lists;
// the table's rows and records; the class.

namespace vesker {

using ecs::core::Entity;
using runtime::Args;
using runtime::Value;
using components::InventoryComponent;
namespace te = tarnwick::engine;

namespace {

// --- Shared conditions --------------------------------------------------------------------

// The fog of war has let the player discover the entity (or it is not under the fog).
bool discovered(Entity* e) {
    // An entity without a fog component counts as discovered, so the possibility tests never
    // refuse it on that ground.
    auto* fog = e->get<te::game::FogOfWarTargetComponent>();
    return !fog || fog->seen;
}

// Returns null for an entity that carries nothing. Callers use that both as a refusal and as the
// guard for later dereferences.
InventoryComponent* inventoryOf(Entity* e) { return e->get<InventoryComponent>(); }

// The loot or packable's base, when it has one, is discovered too.
template <class C>
C* discoveredPart(Entity* target) {
    // Only the base is checked against the fog here. The target's own discovery is the caller's
    // job, and both callers test it first.
    auto* part = target->get<C>();
    return part && (!part->_base || discovered(part->_base.get())) ? part : nullptr;
}

// --- Possibility tests (executor and target are never null here) ----------------------------

// Conditions 1 to 6 of the weapon actions, in order: not the executor itself; not a
// commandable crew member; discovered; the executor carries an inventory; the target can take
// damage; an item of the type is equipped.
bool canUseWeaponOn(Entity* executor, Entity* target, const char* itemType) {
    // The cheap identity check comes first and rules out self-targeting, the opposite of dropping,
    // which demands that executor and target are the same.
    if (executor == target) return false;
    if (target->has<control::UserCommandComponent>()) {
        // Both facts are needed to protect the target: a commandable character of another team, or
        // one with no team at all, passes on to the next condition.
        auto* team = target->get<te::game::TeamComponent>();
        if (team && team->name == "goons") return false;
    }
    if (!discovered(target)) return false;
    InventoryComponent* inventory = inventoryOf(executor);
    // Health is looked up on the target but the equipped item on the executor. The item pointer is
    // used only as a yes or no, so an item that is carried but not equipped in a slot fails.
    return inventory && target->has<rules::HealthComponent>() && inventory->getEquippedItemOfType(itemType);
}

bool shootPossible(Entity* e, Entity* t) {
    if (!canUseWeaponOn(e, t, "weapon")) return false;
    // Shooting asks for a skill on top of the shared weapon conditions. An executor without a
    // skill component is refused, while melee and drill ask for no skill.
    auto* skills = e->get<components::SkillComponent>();
    return skills && skills->hasSkill("shooting");
}
bool attackPossible(Entity* e, Entity* t) { return canUseWeaponOn(e, t, "melee"); }
bool drillPossible(Entity* e, Entity* t) { return canUseWeaponOn(e, t, "drill"); }

bool stealPossible(Entity* executor, Entity* target) {
    if (!discovered(target)) return false;
    auto* loot = discoveredPart<components::LootableComponent>(target);
    // When there is no discovered loot the target inventory is left null as well, so the chain
    // below stops at its first term and never dereferences a null loot.
    InventoryComponent* targetInventory = loot ? inventoryOf(target) : nullptr;
    return targetInventory && inventoryOf(executor) && !loot->looted && targetInventory->hasSomethingToLoot();
}

bool packPossible(Entity* executor, Entity* target) {
    if (!discovered(target)) return false;
    auto* packable = discoveredPart<components::PackableComponent>(target);
    // Being packed already is what ends this action for a target. The executor needs an inventory,
    // but its free room is not looked at.
    return packable && inventoryOf(executor) && !packable->packed;
}

// The first carried item that must be held, or null.
Entity* mustBeEquippedItem(InventoryComponent& inventory) {
    // Entries that are not entities, or are entities without an item component, are skipped rather
    // than ending the search. The order of the list decides which item wins when several must be
    // held.
    for (const Value& v : inventory.items->items) {
        Entity* item = actions::entityOf(v);
        auto* c = item ? item->get<components::ItemComponent>() : nullptr;
        if (c && c->mustBeEquipped) return item;
    }
    return nullptr;
}

bool dropPossible(Entity* executor, Entity* target) {
    // Dropping is an action on oneself: any other target leaves the inventory null and the test
    // false.
    InventoryComponent* inventory = executor == target ? inventoryOf(executor) : nullptr;
    return inventory && mustBeEquippedItem(*inventory);
}

bool pickupPossible(Entity* executor, Entity* target) {
    if (!discovered(target) || !inventoryOf(executor)) return false;
    // Here the loot's base is not consulted, unlike stealing and packing. A full inventory does
    // not fail this test either; room is asked about separately by pickupSuitable.
    auto* loot = target->get<components::LootableComponent>();
    return loot && loot->pickable;
}

bool getInPossible(Entity*, Entity* target) { return target->has<components::CarComponent>(); }
bool toggleCircuitPossible(Entity*, Entity* target) { return target->has<components::CircuitComponent>(); }

// The door tests look at the lock entity's parent, the door.
template <bool (*Rule)(Entity*, Entity*)>
bool doorRule(Entity* executor, Entity* target) {
    // The parent is checked first, so the rule never receives a null door. Taking the rule as a
    // template argument makes each instance a plain function that fits the Test pointer in a row.
    return target->parent() && Rule(executor, target->parent());
}

bool closePossible(Entity*, Entity* target) {
    // The same step from lock to door as in doorRule, written out because this condition reads the
    // entrance directly and has no use for the executor.
    Entity* door = target->parent();
    auto* entrance = door ? door->get<navigation::EntranceComponent>() : nullptr;
    return entrance && entrance->open && !entrance->forceClose;
}

// --- Step lists ---------------------------------------------------------------------------

Value list(std::vector<Value> steps) { return Value(runtime::newArray(std::move(steps))); }

// The action's own record, as stored now, answers its possibility test.
bool ownTest(ActionDefinitions::Action a, Entity* executor, Entity* target) {
    // The record is fetched at each call, so a replaced one is honoured. The position is passed as
    // null, which the table's own tests accept because triple reads only arguments 1 and 2.
    return actions::isPossible(ActionDefinitions::get(a), Value(), executor, target);
}

template <ActionDefinitions::Action A>
Value weaponSteps(Entity* executor, Entity* target) {
    // A failed test gives null instead of an empty list, the same answer triple gives when an
    // argument is not an entity.
    if (!ownTest(A, executor, target)) return Value();
    // The target has to be set first, since the two later steps name no entity of their own.
    return list({actions::step("setAsTarget", {{"targetEntity", actions::entityValue(target)}}),
                 actions::step("followTarget", {{"closeEnoughDistance", Value(0.3)}, {"maxDistance", Value(20.0)}}),
                 actions::step("useWeaponOnTarget")});
}

// One step {name: {key: target}} behind the action's own test.
template <ActionDefinitions::Action A>
Value targetStep(const char* name, const char* key, Entity* executor, Entity* target) {
    // For steal this yields one step, "loot" with "target" set to the entity; for unlock, "unlock"
    // with "entranceEntity". The action is a template argument so that the test asked is the one
    // belonging to the row.
    if (!ownTest(A, executor, target)) return Value();
    return list({actions::step(name, {{key, actions::entityValue(target)}})});
}

// These wrappers fix the step name and key, which leaves the two-argument shape that a row's steps
// pointer needs.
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
    // No possibility test is asked again here, unlike in the weapon and door lists. A missing
    // transform or hotspot is what refuses the list.
    auto* transform = executor->get<te::core::TransformComponent>();
    if (!transform) return Value();
    Entity* hotspot = ActionDefinitions::closestHotspot(target, transform->get_position());
    if (!hotspot) return Value();
    // The walk comes before the special action so that the character already stands at the
    // hotspot. The step carries the hotspot's id, not the entity itself.
    std::vector<Value> steps{actions::step("gotoHotspot", {{"id", Value(hotspot->id)}}),
                             actions::step("specialAction", {{"name", Value(specialAction)}})};
    // A null last step means nothing follows: poop yields two steps, while getting into a car
    // yields three.
    if (!last.isNull()) steps.push_back(std::move(last));
    return list(std::move(steps));
}

// The executor puts down the first carried item that must be held.
Value dropSteps(Entity* executor, Entity* target) {
    // Repeats the condition of dropPossible instead of calling ownTest, because the item found is
    // needed as well as the answer. A test replaced in the stored record therefore does not affect
    // this list.
    InventoryComponent* inventory = executor == target ? inventoryOf(executor) : nullptr;
    Entity* item = inventory ? mustBeEquippedItem(*inventory) : nullptr;
    if (!item) return Value();
    return list({actions::step("dropInventoryItem", {{"itemEntityID", Value(item->id)}})});
}

Value getInSteps(Entity* e, Entity* t) {
    // The vehicle is the target itself, even when the hotspot walked to is one of its children.
    return hotspotSteps(e, t, "use", actions::step("getInVehicle", {{"vehicleEntity", actions::entityValue(t)}}));
}
Value poopSteps(Entity* e, Entity* t) { return hotspotSteps(e, t, "poop", Value()); }
Value callPoliceSteps(Entity* e, Entity* t) {
    // The flag is raised by the last step, so it follows the walk and the "call" action instead of
    // being set as soon as the action is chosen.
    return hotspotSteps(e, t, "call",
                        actions::step("setFlag", {{"name", Value(std::string(kPoliceCalledFlag))}, {"global", Value(true)}}));
}
Value toggleCircuitSteps(Entity* e, Entity* t) {
    return hotspotSteps(e, t, "use", actions::step("toggleCircuit", {{"circuitEntity", actions::entityValue(t)}}));
}

// --- Rows and records ---------------------------------------------------------------------

using Test = ActionDefinitions::Test;
using Steps = Value (*)(Entity* executor, Entity* target);

using namespace actions;  // the flags

// One action as constant data. The static name is what data looks up, and the other name goes into
// the record, so the two may differ, as with "callPolice" and "callCops". For the door actions the
// record name also serves as the step name, so changing it changes the step that is issued.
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

// Flag sets shared by the rows, which add waypoint flags where needed. Two rows stay outside them:
// getIn has no flags, and move lists its own.
constexpr unsigned kReach = withinReach | snapIndicator;
constexpr unsigned kSingle = kReach | singleUser;

// Filled in ActionDefinitions' order.
const Row kRows[] = {
    {"shoot", "shoot", 0, "ui-waypoint-mid", "ui-action-shoot", "ui-menu-item-action-shoot", kReach,
     weaponSteps<ActionDefinitions::shoot>, shootPossible, true, false},
    {"attack", "attack", 1, "ui-waypoint-mid", "ui-action-melee", "ui-menu-item-action-melee", kReach,
     weaponSteps<ActionDefinitions::attack>, attackPossible, true, false},
    {"drill", "drill", 1, "ui-waypoint-mid", "ui-action-drill", "ui-menu-item-action-drill", kReach,
     weaponSteps<ActionDefinitions::drill>, drillPossible, true, false},
    {"steal", "steal", 2, "ui-action-steal", "ui-action-steal", "ui-menu-item-action-steal",
     kSingle | gotoWaypoint | gotoCoordinates, stealSteps<ActionDefinitions::steal>, stealPossible, true, false},
    {"pack", "pack", 2, "ui-action-use", "ui-action-use", "ui-menu-item-action-bag", kSingle | gotoWaypoint,
     packSteps<ActionDefinitions::pack>, packPossible, true, false},
    {"drop", "drop", 3, "ui-action-drop", "ui-action-drop", "ui-menu-item-action-drop", kSingle, dropSteps, dropPossible,
     false, false},
    {"pickup", "pickUp", 4, "ui-action-pickup-nocenter", "ui-action-pickup-nocenter", "ui-menu-item-action-pickup",
     kSingle | gotoWaypoint | gotoCoordinates, pickupSteps<ActionDefinitions::pickup>, pickupPossible, true, true},
    {"getIn", "getIn", 4, "ui-action-enter", "ui-action-enter", "ui-menu-item-action-open", 0, getInSteps, getInPossible,
     true, false},
    {"poop", "poop", 4, "ui-action-toilet", "ui-action-toilet", "ui-menu-item-action-use", kSingle, poopSteps, nullptr,
     true, false},
    {"callPolice", "callCops", 4, "ui-action-call", "ui-action-call", "ui-menu-item-action-call-cops", kSingle,
     callPoliceSteps, nullptr, true, false},
    {"toggleCircuit", "useSwitch", 4, "ui-action-use", "ui-action-use", "ui-menu-item-action-use", kSingle,
     toggleCircuitSteps, toggleCircuitPossible, true, false},
    {"unlock", "unlock", 5, "ui-action-unlock", "ui-action-unlock", "ui-menu-item-action-unlock", kSingle | gotoWaypoint,
     doorSteps<ActionDefinitions::unlock>, doorRule<navigation::EntranceSystem::canUnlockDoor>, true, false},
    {"lock", "lock", 5, "ui-action-lockdoor", "ui-action-lockdoor", "ui-menu-item-action-lockdoor",
     kSingle | gotoWaypoint, doorSteps<ActionDefinitions::lock>, doorRule<navigation::EntranceSystem::canLockDoor>, true, false},
    {"pickLock", "pickLock", 6, "ui-action-lockpick", "ui-action-lockpick", "ui-menu-item-action-lockpick",
     kSingle | gotoWaypoint, doorSteps<ActionDefinitions::pickLock>, doorRule<navigation::EntranceSystem::canPickLock>, true, false},
    {"close", "close", 4, "ui-action-closeDoor", "ui-action-closeDoor", "ui-menu-item-action-close",
     kSingle | gotoWaypoint, doorSteps<ActionDefinitions::close>, closePossible, true, false},
    {"move", "move", 8, "ui-waypoint-mid", "ui-waypoint-mid", "ui-menu-item-action-move",
     gotoWaypoint | gotoCoordinates | checkForCommanded | checkForObstacles | keepFormation, nullptr, nullptr, true,
     false},
};
// This catches a missing or extra row but not two rows in the wrong order. Since the enum value is
// the index, `close` must be row 14; a swap would compile and give both actions each other's tests
// and steps.
static_assert(std::size(kRows) == ActionDefinitions::actionCount);

// Defined after the rows because it reads a name from them, while the rows need only the earlier
// declaration. The step is handed the target itself, although the door tests look at its parent.
template <ActionDefinitions::Action A>
Value doorSteps(Entity* e, Entity* t) { return targetStep<A>(kRows[A].name, "entranceEntity", e, t); }

// A record function over (position, executor, target): null unless both are entities.
Value triple(Args a, auto answer, Value refused) {
    // Argument 0, the position, is not read. This is the check that lets the tests and step
    // functions take their pointers as non-null; the refusal is false for tests and null for
    // steps.
    Entity* executor = actions::entityOf(runtime::argAt(a, 1));
    Entity* target = actions::entityOf(runtime::argAt(a, 2));
    return executor && target ? answer(executor, target) : refused;
}

// A group member (its command node's `entity`) may pick up while its inventory has room; a
// member without an inventory can carry nothing and is passed over.
Value pickupSuitable(Args a) {
    // The single argument is the command node, not the position, executor and target that the
    // other record functions take, so triple is not used.
    Entity* member = actions::entityOf(runtime::getField(runtime::argAt(a, 0), "entity"));
    InventoryComponent* inventory = member ? inventoryOf(member) : nullptr;
    return Value(inventory && !inventory->get_isFull());
}

Value testFunction(Test test) {
    // The closure captures the function pointer by value, because the parameter is gone by the
    // time the record is used.
    return Value(runtime::newFunction(
        [test](Args a) { return triple(a, [test](Entity* e, Entity* t) { return Value(test(e, t)); }, Value(false)); }));
}

Value stepsFunction(Steps steps) {
    return Value(runtime::newFunction([steps](Args a) { return triple(a, steps, Value()); }));
}

Value record(const Row& row) {
    auto r = newDefinition(row.priority, Value(row.name), Value(), Value(row.icon), Value(row.indicator),
                           Value(row.menuItem), row.flags);
    // A key is left out altogether when the row has no function for it: poop gets steps but no
    // test, and move gets neither.
    if (row.steps) r->set("generateSteps", stepsFunction(row.steps));
    if (row.test) r->set("isPossibleForEntity", testFunction(row.test));
    // Drop is the one row without this key; for the others the answer is a fixed false.
    if (row.stopAggression) r->set("shouldStopAggression", Value(runtime::newFunction([](Args) { return Value(false); })));
    if (row.pickupSuitable) r->set("suitableForSingleInGroup", Value(runtime::newFunction(pickupSuitable)));
    // Comparing through string_view matters: two plain char pointers would compare addresses, not
    // text. Picking a lock is the one built-in action that requires an item, and the rest store an
    // empty list.
    r->set("itemsRequired", row.name == std::string_view("pickLock") ? actions::strings({"lockpick"}) : actions::strings({}));
    r->set("skillsRequired", actions::strings({}));
    return Value(r);
}

std::span<tables::NamedValue> records() {
    // Built on the first call, whether that comes from registration or from get. The static array
    // is deliberately not const, since the span hands out its slots for replacement, and it
    // outlives each span returned.
    static auto table = [] {
        std::array<tables::NamedValue, ActionDefinitions::actionCount> t;
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = {kRows[i].staticName, record(kRows[i])};
        return t;
    }();
    return table;
}

// An argument that is an entity, or null.
Entity* entityArgument(Args a, std::size_t i) { return actions::entityOf(runtime::argAt(a, i)); }

// The item-action generators as the class shows them, in declared order.
struct ItemGenerator {
    const char* name;
    Value (*make)(Entity* item);
};
constexpr ItemGenerator kItemGenerators[] = {
    {"generateDoNothingItemAction", actions::generateDoNothingItemAction},
    {"generateEquipItem", actions::generateEquipItem},
    {"generateRemoveEquippedItem", actions::generateRemoveEquippedItem},
    {"generateDisguiseItem", actions::generateDisguiseItem},
    {"generateDropItem", actions::generateDropItem},
    {"generateDeployItem", actions::generateDeployItem},
};

}  // namespace

// --- The class ----------------------------------------------------------------------------

Value ActionDefinitions::get(Action a) { return records()[a].value; }

// Read from the constant rows, so assigning a new record does not change this answer, whereas get
// does follow the assignment. Poop, callPolice and move have no test and give null.
ActionDefinitions::Test ActionDefinitions::test(Action a) { return kRows[a].test; }

Entity* ActionDefinitions::closestHotspot(Entity* entity, const geom::Vec2& position) {
    if (!entity) return nullptr;
    // A hotspot answers for itself at once, however far away the position is and whatever children
    // it has.
    if (entity->has<te::navigation::HotspotComponent>()) return entity;
    // The limit is a squared distance, roughly 316 units. A child 300 units away scores 90000 and
    // qualifies, while one 320 units away scores 102400 and is ignored.
    double best = 100000.0;
    Entity* answer = nullptr;
    for (const runtime::Ref<Entity>& child : entity->children()) {
        auto* transform = child->get<te::core::TransformComponent>();
        // Only direct children are looked at, and one without a transform is skipped because it
        // has no position to measure.
        if (!transform || !child->has<te::navigation::HotspotComponent>()) continue;
        const double d = (transform->get_position() - position).lsq();
        // The strict comparison keeps the earlier child on a tie and refuses one at exactly the
        // limit.
        if (d < best) {
            best = d;
            answer = child.get();
        }
    }
    return answer;
}

Entity* ActionDefinitions::getClothes(Entity* entity) {
    // Null covers both a missing entity and one without an inventory. The search below looks for
    // the disguise component alone, so an item need not be worn to be returned.
    InventoryComponent* inventory = entity ? inventoryOf(entity) : nullptr;
    if (!inventory) return nullptr;
    for (const Value& v : inventory->items->items)
        if (Entity* item = actions::entityOf(v); item && item->has<components::DisguiseComponent>()) return item;
    return nullptr;
}

double ActionDefinitions::doNotAllowForNonUserCommanded(Entity* entity) {
    if (!entity) return -1;
    // Checked before the team, so a commandable character costs 0 even if its team is "civilians".
    if (entity->has<control::UserCommandComponent>()) return 0;
    auto* team = entity->get<te::game::TeamComponent>();
    return team && team->name != "civilians" ? 3 : -1;
}

QUENDREL_DEFINE_CLASS(ActionDefinitions, nullptr, [](runtime::ClassBuilder<ActionDefinitions>& b) {
    // Registration order is the order reflection reports, so the records come first and the
    // functions follow in their declared order.
    tables::addNamedValues(b, records());
    b.staticFunction("getClothes", [](Args a) { return actions::entityValue(getClothes(entityArgument(a, 0))); });
    for (const ItemGenerator& g : kItemGenerators)
        b.staticFunction(g.name, [make = g.make](Args a) {
            // The generators read the item component straight away, so this check is their
            // precondition: anything that is not an item gets null and never reaches them.
            Entity* item = entityArgument(a, 0);
            return item && item->has<components::ItemComponent>() ? make(item) : Value();
        });
    b.staticFunction("closestHotspot", [](Args a) {
        const Value position = runtime::argAt(a, 1);
        // The position is checked before it is converted; a value that does not fit is traced and
        // answered with null.
        if (!runtime::fitsOrTrace<geom::Vec2>(position, "ActionDefinitions.closestHotspot", "argument 2")) return Value();
        return actions::entityValue(closestHotspot(entityArgument(a, 0), runtime::fromValue<geom::Vec2>(position)));
    });
    // Only the first argument is used, since the cost depends on the character alone.
    b.staticFunction("doNotAllowForNonUserCommanded",
                     [](Args a) { return Value(doNotAllowForNonUserCommanded(entityArgument(a, 0))); });
})

}  // namespace vesker
