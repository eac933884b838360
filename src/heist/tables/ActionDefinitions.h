// The game's table of built-in actions, and the functions step lists and data refer to.
//
// Statics, in declared order (also the order reflection reports): the sixteen action records
// `shoot`, `attack`, `drill`, `steal`, `pack`, `drop`, `pickup` (its record is named "pickUp"),
// `getIn`, `poop`, `callPolice` ("callCops"), `toggleCircuit` ("useSwitch"), `unlock`, `lock`,
// `pickLock`, `close`, `move`; then `getClothes` (1 argument), the six item-action generators
// (1 argument each), `closestHotspot` (2) and `doNotAllowForNonUserCommanded` (3). A record
// read by name is the current one; assigning one of the sixteen names replaces it for every
// later reader, the step lists' own re-checks included (entities holding the old record keep
// it). The records are built once, each a fresh record (ActionDefinition.h gives the keys);
// every call of a record's function builds new step records and a new list.
#pragma once

#include <string_view>

#include "ecs/fwd.h"
#include "geom/Vec2.h"
#include "runtime/Bind.h"

namespace vesker {

// The planner's global flag the "callCops" action raises; the alarm system calls the police
// when it is set, and the music director turns exciting (AlarmSystem.h passes it on).
inline constexpr std::string_view kPoliceCalledFlag = "policeCalled";

class ActionDefinitions : public runtime::Object {
    QUENDREL_CLASS(ActionDefinitions)
public:
    enum Action { shoot, attack, drill, steal, pack, drop, pickup, getIn, poop, callPolice, toggleCircuit, unlock, lock,
                  pickLock, close, move, actionCount };
    // The record stored under the action's static now.
    static runtime::Value get(Action a);
    // The table's own possibility test of the action (what its record's "isPossibleForEntity"
    // calls, for entities that are never null), or null where the record has none.
    using Test = bool (*)(ecs::core::Entity* executor, ecs::core::Entity* target);
    static Test test(Action a);

    // Where a character stands to use `entity`: the entity itself when it is a hotspot, else its
    // hotspot child nearest to `position` at a squared distance below 100000.0 (the first of
    // equals), else null.
    static ecs::core::Entity* closestHotspot(ecs::core::Entity* entity, const geom::Vec2& position);
    // The first carried item (in `items` order) that is a disguise, or null.
    static ecs::core::Entity* getClothes(ecs::core::Entity* entity);
    // A waypoint's dynamic cost that closes a node to everyone but the crew and staff: 0 for a
    // commandable character, 3 for a member of a team other than "civilians", -1 (closed)
    // otherwise, a team-less entity included.
    static double doNotAllowForNonUserCommanded(ecs::core::Entity* entity);
};

}  // namespace vesker
