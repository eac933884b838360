/*
 * Holds each waypoint in a numbered slot of one entry table and lists that slot under the grid
 * cell of its position, or in the outside list. An entry remembers its index in the cell list and
 * in the dirty list, so it can leave either without a search. A transform change only marks slots
 * dirty; the next query the grid accepts moves them first and then searches the covered cells. The
 * index keeps raw pointers, so a waypoint and its transform must stay alive while they are held
 * here.
 */
#include "engine/ai/WaypointIndex.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::engine::ai {

namespace {
// Positions farther out than this stay out of the grid (a cell's coordinates fit 32 bits).
constexpr double kGridLimit = 1e9;

// The mask keeps a negative cy out of the upper half: cx = 1, cy = -1 gives 0x00000001ffffffff,
// where plain sign extension would overwrite cx. Coordinates stay within 2e8 either way (1e9 / 5),
// so no cell's key can equal kOutside.
std::int64_t key(std::int64_t cx, std::int64_t cy) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(cx) << 32) | (static_cast<std::uint64_t>(cy) & 0xffffffffu));
}
}  // namespace

WaypointIndex::~WaypointIndex() = default;

std::int64_t WaypointIndex::cellOf(const geom::Vec2& p) {
    if (!(std::abs(p.x) <= kGridLimit && std::abs(p.y) <= kGridLimit)) return kOutside;  // NaN too
    // Floor rather than truncation: x = 12 falls in cell 2 and x = -0.5 in cell -1. Truncation
    // would put -0.5 in cell 0, outside the ranges that `nearest` computes with floor.
    return key(static_cast<std::int64_t>(std::floor(p.x / kCellSize)), static_cast<std::int64_t>(std::floor(p.y / kCellSize)));
}

// Creates an empty list for a cell not held yet, so it suits placing; a lookup should use
// `cells_.find`.
std::vector<int>& WaypointIndex::listOf(std::int64_t cell) { return cell == kOutside ? outside_ : cells_[cell]; }

// The slot must be in no list when this runs. Its index is the list's size before the push.
void WaypointIndex::place(int slot, std::int64_t cell) {
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    std::vector<int>& list = listOf(cell);
    e.cell = cell;
    e.place = static_cast<int>(list.size());
    list.push_back(slot);
}

// The last of the cell's list takes the slot's place: order within a cell does not matter,
// since ties go by arrival.
void WaypointIndex::unplace(int slot) {
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    std::vector<int>& list = listOf(e.cell);
    const int last = list.back();
    // When the slot is itself the last, this and the next line write back what is already there,
    // and the pop removes it.
    list[static_cast<std::size_t>(e.place)] = last;
    entries_[static_cast<std::size_t>(last)].place = e.place;
    list.pop_back();
    // Emptied cells are dropped so that the map does not grow with every cell a moving waypoint
    // has crossed. `list` dangles after the erase.
    if (list.empty() && e.cell != kOutside) cells_.erase(e.cell);
    e.place = -1;
}

void WaypointIndex::reserve(std::size_t more) {
    entries_.reserve(entries_.size() + more);
    slotOf_.reserve(slotOf_.size() + more);
    byTransform_.reserve(byTransform_.size() + more);
}

void WaypointIndex::add(WaypointNodeBase* waypoint) {
    // A second add changes nothing, so the waypoint keeps its first arrival number.
    if (slotOf_.count(waypoint)) return;
    int slot;
    if (freeSlots_.empty()) {
        slot = static_cast<int>(entries_.size());
        entries_.emplace_back();
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    core::TransformComponent* t = waypoint->transformComponent();
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    // The arrival number is new even in a reused slot, so ties never depend on slot numbers. The
    // cell and place are placeholders until `place` sets them.
    e = Entry{waypoint, t, arrivals_++, 0, -1, -1};
    slotOf_[waypoint] = slot;
    place(slot, cellOf(t->get_position()));
    std::vector<int>& sharing = byTransform_[t];
    // One subscription per transform, made by its first waypoint; `transformChanged` then marks
    // every slot that shares it.
    if (sharing.empty()) t->globalTransformChanged.add<&WaypointIndex::transformChanged>(this);
    sharing.push_back(slot);
}

void WaypointIndex::remove(WaypointNodeBase* waypoint) {
    auto it = slotOf_.find(waypoint);
    if (it == slotOf_.end()) return;
    const int slot = it->second;
    slotOf_.erase(it);
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    // Must come before the entry is reset below, since it reads the entry's cell and place.
    unplace(slot);
    if (e.dirty >= 0) {
        // The last of the list takes its place: a teardown removes every waypoint, each
        // in O(1).
        const int last = dirty_.back();
        dirty_[static_cast<std::size_t>(e.dirty)] = last;
        entries_[static_cast<std::size_t>(last)].dirty = e.dirty;
        dirty_.pop_back();
    }
    auto sharing = byTransform_.find(e.transform);
    std::erase(sharing->second, slot);
    // The last waypoint on the transform ends the subscription; earlier removals leave it for the
    // others.
    if (sharing->second.empty()) {
        e.transform->globalTransformChanged.remove<&WaypointIndex::transformChanged>(this);
        byTransform_.erase(sharing);
    }
    e = Entry{};
    freeSlots_.push_back(slot);
}

void WaypointIndex::clear() {
    // Unsubscribing needs the keys of `byTransform_`, so it comes before the maps are emptied.
    // `arrivals_` runs on, as only the order of its numbers matters.
    for (const auto& [transform, slots] : byTransform_)
        transform->globalTransformChanged.remove<&WaypointIndex::transformChanged>(this);
    entries_.clear();
    freeSlots_.clear();
    slotOf_.clear();
    byTransform_.clear();
    cells_.clear();
    outside_.clear();
    dirty_.clear();
}

void WaypointIndex::transformChanged(core::TransformComponent* transform) {
    auto it = byTransform_.find(transform);
    if (it == byTransform_.end()) return;
    for (int slot : it->second) {
        Entry& e = entries_[static_cast<std::size_t>(slot)];
        // A slot enters `dirty_` once however often its transform changes before a query; `remove`
        // relies on that single place.
        if (e.dirty >= 0) continue;
        e.dirty = static_cast<int>(dirty_.size());
        dirty_.push_back(slot);
    }
}

void WaypointIndex::refresh() {
    for (int slot : dirty_) {
        Entry& e = entries_[static_cast<std::size_t>(slot)];
        e.dirty = -1;
        const std::int64_t cell = cellOf(e.transform->get_position());
        // Most small moves end here: from x = 6 to x = 9 the cell stays 1, and no list is touched.
        if (cell == e.cell) continue;
        unplace(slot);
        place(slot, cell);
    }
    dirty_.clear();
}

void WaypointIndex::consider(int slot, const geom::Vec2& position, double limit,
                             const std::vector<const runtime::Class*>* excludedClasses,
                             const std::function<bool(AINode&)>& filter, int& best, double& bestSquared) {
    const Entry& e = entries_[static_cast<std::size_t>(slot)];
    const double d = geom::Vec2::dsq(position, e.transform->get_position());
    // Written as a negation so that a NaN distance is refused as well.
    if (!(d < limit)) return;
    if (best >= 0 && !(d < bestSquared || (d == bestSquared && e.arrival < entries_[static_cast<std::size_t>(best)].arrival)))
        return;
    // Comes last so that the filter runs only for a waypoint that would win. Candidates come in
    // cell order, not arrival order, so the filter's answer should depend on the node alone.
    if (waypointRejected(*e.waypoint->waypointComponent()->aiNode, excludedClasses, filter)) return;
    best = slot;
    bestSquared = d;
}

bool WaypointIndex::nearest(const geom::Vec2& position, double maxDistance,
                            const std::vector<const runtime::Class*>* excludedClasses,
                            const std::function<bool(AINode&)>& filter, WaypointNodeBase*& result) {
    result = nullptr;
    // The limit below is the square of maxDistance, so a negative distance searches the same area
    // as its positive value.
    const double radius = std::abs(maxDistance);
    // Beyond the limit the float error of the cell bounds would outgrow the slack below.
    if (!(radius + std::abs(position.x) < kGridLimit && radius + std::abs(position.y) < kGridLimit)) return false;
    // The walk takes a waypoint whose squared distance, as computed, is below maxDistance²;
    // such a waypoint lies less than the radius away on each axis, up to rounding, which the
    // slack covers.
    const double reach = radius + 1e-9 * (radius + std::abs(position.x) + std::abs(position.y)) + 1e-9;
    // With x = 12 and a radius of 4 the span is about 8 to 16, so cells 1 to 3 are visited.
    const auto x0 = static_cast<std::int64_t>(std::floor((position.x - reach) / kCellSize));
    const auto x1 = static_cast<std::int64_t>(std::floor((position.x + reach) / kCellSize));
    const auto y0 = static_cast<std::int64_t>(std::floor((position.y - reach) / kCellSize));
    const auto y1 = static_cast<std::int64_t>(std::floor((position.y + reach) / kCellSize));
    const double cellsCovered = static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1);
    // At (12, 12) a radius of 50 covers 21 by 21 = 441 cells, so the grid answers only when at
    // least 425 waypoints are held.
    if (cellsCovered > static_cast<double>(slotOf_.size()) + 16) return false;  // a walk is cheaper

    // Runs after the refusals above, so a refused query leaves the dirty marks for a later one.
    refresh();
    const double limit = maxDistance * maxDistance;
    int best = -1;
    double bestSquared = limit;
    for (std::int64_t cx = x0; cx <= x1; ++cx)
        for (std::int64_t cy = y0; cy <= y1; ++cy) {
            // `find` keeps the search from creating lists for empty cells.
            auto it = cells_.find(key(cx, cy));
            if (it == cells_.end()) continue;
            for (int slot : it->second) consider(slot, position, limit, excludedClasses, filter, best, bestSquared);
        }
    for (int slot : outside_) consider(slot, position, limit, excludedClasses, filter, best, bestSquared);
    if (best >= 0) result = entries_[static_cast<std::size_t>(best)].waypoint;
    return true;
}

}  // namespace tarnwick::engine::ai
