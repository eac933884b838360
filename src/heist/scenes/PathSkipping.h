// How the levels walk: the path follower every level adds, with the levels' skipping rule.
#pragma once

#include <array>
#include <string_view>

#include "engine/navigation/PathFollowerSystem.h"

namespace vesker::scenes {

// Whether a walker may pass `current` on its way to `next`, by the two steps' exact classes:
// never before looting, a locked or jammed door, or a door's lock and close steps (except that
// a plain waypoint may be passed toward a close step); a door may be passed toward a waypoint
// or hotspot; waypoints, coordinates and hotspots may be passed toward any step with a place.
bool allowSkipping(tarnwick::engine::ai::AINode* current, tarnwick::engine::ai::AINode* next);

// The attack test of a level's weapon system: whether an attacker may skip the step, true
// exactly for a plain waypoint, a hotspot, a turn, a follow, a door and a door's unlock and
// pick-lock steps (exact classes; a subclass does not match), false without a step.
bool allowAttackSkipping(tarnwick::engine::ai::AINode* step);

// The path follower of a level: lines of the path-generation category, blocked by walls and
// static obstacles; waypoints, coordinates, hotspots and doors count as places on a path.
runtime::Ref<tarnwick::engine::navigation::PathFollowerSystem> createPathFollower();

// The steps of the game's door system, which the rule knows by name until that system registers
// them (a name that is not registered matches nothing). Once registered, the rule compares
// their classes directly and the name goes.
enum class NamedStep { close, unlock, lock, pickLock };
inline constexpr std::array<std::string_view, 4> namedStepClasses = {
    "vesker.navigation.CloseAINode", "vesker.navigation.UnlockAINode", "vesker.navigation.LockAINode",
    "vesker.navigation.PickLockAINode"};

}  // namespace vesker::scenes
