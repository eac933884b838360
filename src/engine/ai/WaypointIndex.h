// The waypoints by place: a uniform grid of square cells over their world positions, so that
// the nearest waypoint to a point (the pointer's, every frame) is found among the few cells
// around it instead of by a walk over every waypoint.
//
// The answer is exactly the walk's over the waypoints in order of arrival: the nearest by
// squared distance, strictly within the radius, of two at the same distance the one that
// arrived first. Waypoints belong to entities and move: the index listens to each waypoint
// transform's global change and puts a moved waypoint back in its cell before the next
// query, reading its position then (as the walk would). A waypoint whose position is not a
// finite number of reasonable size stays out of the grid and is looked at by every query.
// A query the grid cannot answer cheaply (a radius that is not finite, or wider than a walk
// over every waypoint) says so, and the caller walks the list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/ai/AIWaypointNode.h"
#include "geom/Vec2.h"

namespace tarnwick::engine::ai {

// Whether the waypoint queries pass over a node: of an excluded class (when a list is given).
inline bool excludedClass(const std::vector<const runtime::Class*>* classes, const AINode& n) {
    return classes && std::find(classes->begin(), classes->end(), n.getClass()) != classes->end();
}
// The same, or refused by the query's filter (when one is given).
inline bool waypointRejected(AINode& n, const std::vector<const runtime::Class*>* classes,
                             const std::function<bool(AINode&)>& filter) {
    return excludedClass(classes, n) || (filter && filter(n));
}

class WaypointIndex {
public:
    WaypointIndex() = default;
    ~WaypointIndex();
    WaypointIndex(const WaypointIndex&) = delete;
    WaypointIndex& operator=(const WaypointIndex&) = delete;

    // A waypoint arriving (after every one added before it) and one leaving.
    void add(WaypointNodeBase* waypoint);
    // Room for `more` waypoints beyond those held, so that a map's worth arrives without regrowing.
    void reserve(std::size_t more);
    void remove(WaypointNodeBase* waypoint);
    // Forgets every waypoint and stops listening to their transforms.
    void clear();
    std::size_t size() const { return slotOf_.size(); }

    // The nearest waypoint strictly within maxDistance of `position` that is not of an
    // excluded class and that `filter` (when given) does not reject, or null; false when the
    // grid cannot answer this query and the caller must walk the list.
    bool nearest(const geom::Vec2& position, double maxDistance, const std::vector<const runtime::Class*>* excludedClasses,
                 const std::function<bool(AINode&)>& filter, WaypointNodeBase*& result);

    // The side of a cell, in game units.
    static constexpr double kCellSize = 5.0;

private:
    struct Entry {
        WaypointNodeBase* waypoint = nullptr;  // null in a free slot
        core::TransformComponent* transform = nullptr;
        std::uint64_t arrival = 0;  // order of arrival: smaller came first
        std::int64_t cell = 0;      // the cell's key, or kOutside
        int place = -1;             // in the cell's list (or the outside list)
        int dirty = -1;             // moved since it was put in its cell: its place in dirty_
    };
    static constexpr std::int64_t kOutside = INT64_MIN;

    void transformChanged(core::TransformComponent* transform);
    // Puts every moved waypoint in the cell of its current position.
    void refresh();
    static std::int64_t cellOf(const geom::Vec2& p);
    void place(int slot, std::int64_t cell);
    void unplace(int slot);
    std::vector<int>& listOf(std::int64_t cell);
    // Of one candidate: taken when it is nearer than the best so far, or as near and earlier.
    void consider(int slot, const geom::Vec2& position, double limit,
                  const std::vector<const runtime::Class*>* excludedClasses,
                  const std::function<bool(AINode&)>& filter, int& best, double& bestSquared);

    std::vector<Entry> entries_;
    std::vector<int> freeSlots_;
    std::unordered_map<WaypointNodeBase*, int> slotOf_;
    // The slots of each transform listened to (an entity may be a waypoint of several node
    // types, all with its one transform).
    std::unordered_map<core::TransformComponent*, std::vector<int>> byTransform_;
    std::unordered_map<std::int64_t, std::vector<int>> cells_;
    std::vector<int> outside_;
    std::vector<int> dirty_;  // in no order that matters: a refresh puts each in its cell
    std::uint64_t arrivals_ = 0;
};

}  // namespace tarnwick::engine::ai
