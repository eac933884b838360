// How the levels walk: the path follower every level adds, with the levels' skipping rule.
#pragma once

#include "engine/navigation/PathFollowerSystem.h"

namespace vesker::scenes {

// Whether a walker may pass `current` on its way to `next`, by the two steps' exact classes:
// never before looting, a locked or jammed door, or a door's lock and close steps (except that
// a plain waypoint may be passed toward a close step); a door may be passed toward a waypoint
// or hotspot; waypoints, coordinates and hotspots may be passed toward any step with a place.
bool allowSkipping(tarnwick::engine::ai::AINode* current, tarnwick::engine::ai::AINode* next);

// Whether an armed character may open fire past `step`, by its exact class: plain waypoints,
// hotspots, turning, following the target and the door steps (entering, unlocking, picking a
// lock) may be passed.
bool allowAttackSkipping(tarnwick::engine::ai::AINode* step);

// The path follower of a level: lines of the path-generation category, blocked by walls and
// static obstacles; waypoints, coordinates, hotspots and doors count as places on a path.
runtime::Ref<tarnwick::engine::navigation::PathFollowerSystem> createPathFollower();

}  // namespace vesker::scenes
