// Builds a loaded level's waypoint graph and keeps it in step with static obstacles.
//
// Every map cell whose centre has no wall, static obstacle or door within `minPathRadius`
// becomes a plain waypoint (an AIWaypointComponent on the cell entity). The three arc
// generators, registered with the AI system, join a plain waypoint to the plain waypoints
// around it (squared reach 2: the eight neighbours, cost 1), a door node to the cells within
// half a unit (cost 10, its own body not blocking) and a hotspot node to the cells around it
// (cost 10); every arc needs a clear corridor (`checkLine`). A static obstacle added during
// play takes the waypoints under it and the arcs it cuts; a wall or static obstacle removed
// gives free cells around it their waypoints again.
//
// The tile-map system constructs one handler per loaded map and keeps no reference; the AI
// system's generators hold it, so it lives while they stay registered, and it leaves the
// physics node list's signals when it goes. Without an AI or a physics system it traces the
// fact and does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/ai/AISystem.h"
#include "engine/ai/AIWaypointNode.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/tiled/TileMapSystem.h"

namespace vesker::ai {

class VeskerMapHandler : public tarnwick::engine::tiled::MapHandler {
    QUENDREL_CLASS(VeskerMapHandler)
public:
    using AINode = tarnwick::engine::ai::AINode;
    using AIAction = tarnwick::engine::ai::AIAction;
    using PhysicsNode = tarnwick::engine::physics::PhysicsNode;
    using Vec2 = geom::Vec2;

    VeskerMapHandler(tarnwick::engine::tiled::TileMap* map, ecs::core::Engine* engine);
    ~VeskerMapHandler() override;

    // The arc generators of plain waypoints, doors and hotspots.
    virtual std::vector<AIAction> connectAINodes(AINode& node);
    virtual std::vector<AIAction> connectEntranceNodes(AINode& node);
    virtual std::vector<AIAction> connectHotspotNodes(AINode& node);
    virtual void physicsNodeAdded(ecs::core::Node* node);
    virtual void physicsNodeRemoved(ecs::core::Node* node);
    virtual void addWaypoints();
    // True when a corridor `waypointPathRadius` wide runs clear from start to end (game
    // units); doors do not block when the flag is set.
    virtual bool checkLine(const Vec2& start, const Vec2& end, bool whenSourceOrTargetIsEntrance = false);

    tarnwick::engine::physics::PhysicsSystem* physicsSystem = nullptr;
    tarnwick::engine::ai::AISystem* aiSystem = nullptr;
    runtime::Ref<tarnwick::engine::tiled::TileMap> map;
    tarnwick::engine::physics::kit::InteractionFilter interactionFilter;
    tarnwick::engine::physics::kit::InteractionFilter interactionFilterWhenSourceOrTargetIsEntrance;
    double minPathRadius = 0.25;
    // 0 from the first removal of a wall or static obstacle on.
    double waypointPathRadius = 0.25;
    double maxSquaredDistanceFromWaypointToWaypoint = 2.0;
    double maxSquaredDistanceFromWaypointToEntrance = 0.25;
    std::shared_ptr<ecs::core::NodeList> aiWaypointNodeList;

private:
    // The plain waypoints by place, for the arc generators: square buckets a little larger
    // than the connect radius, so every waypoint within reach of a point lies in the 3 × 3
    // buckets around it. It answers the candidates in the order of the waypoint node list, so
    // the arcs come out in the order a walk of the whole list gives them. Built on first use
    // and again after the list changed (or for a larger reach); waypoints are map cells and
    // do not move. Waypoints without a finite position are candidates of every query.
    class WaypointIndex {
    public:
        void invalidate() { stale_ = true; }
        // The waypoints that may lie within sqrt(reach) of `from`, in list order.
        const std::vector<tarnwick::engine::ai::AIWaypointNode*>& candidates(ecs::core::NodeList& list,
                                                                           const Vec2& from, double reach);

    private:
        void build(ecs::core::NodeList& list, double reach);
        std::int64_t key(std::int64_t bx, std::int64_t by) const;
        std::int64_t bucketOf(double coordinate) const;

        struct Entry {
            std::int64_t key;
            int order;  // place in the node list
            bool operator<(const Entry& o) const { return key != o.key ? key < o.key : order < o.order; }
        };
        std::vector<tarnwick::engine::ai::AIWaypointNode*> byOrder_;
        std::vector<Entry> entries_;
        std::vector<int> unplaced_;
        double bucket_ = 0;
        double reach_ = -1;
        bool stale_ = true;
        std::vector<int> orders_;  // scratch of candidates
        std::vector<tarnwick::engine::ai::AIWaypointNode*> found_;
    };

    std::vector<AIAction> connect(AINode& node, double reach, double cost, bool entrance);
    void waypointsChanged(ecs::core::Node*) { waypointIndex_.invalidate(); }
    // True when no blocking shape lies within minPathRadius of p.
    bool cellIsFree(const Vec2& p);
    bool cutArcsThatCross(AINode& cellNode, const Vec2& p);

    // True while a cell of the map is alive. The cells before `firstLiveCell_` (row by row)
    // were found gone while the engine's count of entities made alive was
    // `firstLiveCellAt_`; none has come back while the count stays.
    bool anyCellAlive();
    // Records where the cells lie, from the positions the walk of `addWaypoints` read.
    void takeCellLayout();

    std::shared_ptr<ecs::core::NodeList> physicsNodeList_;
    ecs::core::Engine* engine_ = nullptr;
    // The engine's count of entities made alive when a removal found no cell alive (none yet:
    // a count the engine never reaches).
    std::uint64_t everyCellGoneAt_ = UINT64_MAX;
    std::size_t firstLiveCell_ = 0;
    std::uint64_t firstLiveCellAt_ = UINT64_MAX;
    // Where the map put its cells: every cell of a column at one x, every cell of a row at one
    // y (NaN for a column or row without a placed cell). Cells are the map's own and do not
    // move, so the cells whose places lie in a box are those of its columns and rows. Empty
    // when the cells broke the grid when taken (a removal then walks every cell).
    std::vector<double> columnX_, rowY_;
    std::vector<tarnwick::engine::physics::kit::Shape*> shapes_;  // reused by every free-cell query
    WaypointIndex waypointIndex_;
    // The footprints of the shapes that block corridors (doors among them or not), taken on
    // the first corridor of one of the AI system's arc builds and used until it ends.
    const tarnwick::engine::physics::kit::ShapeFootprint* footprintFor(bool entrance);
    struct Footprints {
        std::uint64_t build = 0;  // AISystem::arcBuild() when taken
        std::optional<tarnwick::engine::physics::kit::ShapeFootprint> plain, entrance;
    } footprints_;
};

}  // namespace vesker::ai
