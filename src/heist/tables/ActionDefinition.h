// The action record: one kind of order a crew member can be given (shoot, steal, pick a lock,
// move …), a dynamic record read by key. The action table builds sixteen, the item-action
// generators one per carried item, and a definition script may write its own with any subset
// of the keys; all three read the same way.
//
// Keys, in the order the built-in records set them: "priority" (Int, smaller wins), "name"
// (the action's identity; "move" is the group move), "targetName", "icon", "indicator",
// "menuItem" (sprite names), the flags "gotoWaypoint", "gotoCoordinates",
// "targetPositionMustBeWithinReach", "snapIndicatorToTargetPosition",
// "checkForUserCommandedCharacters", "singleUser", "checkForStaticObstacles",
// "tryToKeepFormation", "executeImmediately" (absent and null count as false), the functions
// "generateSteps", "isPossibleForEntity", "shouldStopAggression", "suitableForSingleInGroup",
// and the lists "itemsRequired", "skillsRequired", "steps".
//
// The functions take (position or null, executor, target), "shouldStopAggression" the executor
// and "suitableForSingleInGroup" the command system's node of a group member. The readers below
// call them through the script boundary: a script function that fails is traced there and
// counts as not possible, no steps, false. Answers count by truth (true or non-zero).
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "ecs/fwd.h"
#include "runtime/Objects.h"

namespace vesker::actions {

// The record's flag: true when the key holds a true value.
bool flag(const runtime::Value& definition, std::string_view key);

// Whether the executor can carry the action out on the target now; a record without
// "isPossibleForEntity" counts as possible.
bool isPossible(const runtime::Value& definition, const runtime::Value& position, ecs::core::Entity* executor,
                ecs::core::Entity* target);

// The steps of an order, first step first: what "generateSteps" answers (null when it answers
// null: the action cannot be carried out now); without that key the record's "steps", or a new
// empty list.
runtime::Value steps(const runtime::Value& definition, const runtime::Value& position, ecs::core::Entity* executor,
                     ecs::core::Entity* target);

// Whether giving the order empties a queue holding a weapon use; false without the key.
bool shouldStopAggression(const runtime::Value& definition, ecs::core::Entity* executor);

// Whether a group member (its command node) may take a single-user order; true without the key.
bool suitableForSingleInGroup(const runtime::Value& definition, const runtime::Value& memberNode);

// The flags a record sets, as bits, in the order records set their keys.
enum Flag : unsigned {
    gotoWaypoint = 1 << 0,
    gotoCoordinates = 1 << 1,
    withinReach = 1 << 2,  // "targetPositionMustBeWithinReach"
    snapIndicator = 1 << 3,  // "snapIndicatorToTargetPosition"
    checkForCommanded = 1 << 4,  // "checkForUserCommandedCharacters"
    singleUser = 1 << 5,
    checkForObstacles = 1 << 6,  // "checkForStaticObstacles"
    keepFormation = 1 << 7,  // "tryToKeepFormation"
    executeImmediately = 1 << 8,
};

// The flags the record sets (each key holding a true value), as bits.
unsigned flags(const runtime::Value& definition);

// A new record with its display keys and every flag, in the records' key order ("priority" to
// "executeImmediately"); the functions and lists follow.
runtime::Ref<runtime::Record> newDefinition(int priority, const runtime::Value& name, const runtime::Value& targetName,
                                            const runtime::Value& icon, const runtime::Value& indicator,
                                            const runtime::Value& menuItem, unsigned flags);
// A new list of texts.
runtime::Value strings(std::initializer_list<const char*> texts);

// A new plan-step record {name, params}: "params" holds the given keys in order, and is left
// out when none are given.
runtime::Value step(std::string_view name, std::initializer_list<std::pair<std::string_view, runtime::Value>> params = {});

// An entity as a value (entities are always held by their engine, parent or pool).
runtime::Value entityValue(ecs::core::Entity* entity);
// The entity a value holds, or null.
ecs::core::Entity* entityOf(const runtime::Value& v);

}  // namespace vesker::actions
