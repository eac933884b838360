#include "heist/ai/VeskerMapHandler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ecs/core/Engine.h"
#include "engine/ai/AIWaypointNode.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsNode.h"
#include "engine/physics/RigidBodyComponent.h"
#include "heist/ai/Package.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/tables/CollisionCategories.h"
#include "runtime/Trace.h"

namespace vesker::ai {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::ai::AIWaypointComponent;
using tarnwick::engine::ai::AIWaypointNode;
using tarnwick::engine::ai::GraphNode;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::tiled::TileMap;
namespace kit = tarnwick::engine::physics::kit;
namespace cc = vesker::categories;

QUENDREL_DEFINE_CLASS(VeskerMapHandler,
                      &tarnwick::engine::tiled::MapHandler::staticClass(),
                      [](runtime::ClassBuilder<VeskerMapHandler>& b) {
                          using T = VeskerMapHandler;
                          QUENDREL_FIELDS(b, map, minPathRadius, waypointPathRadius,
                                          maxSquaredDistanceFromWaypointToWaypoint,
                                          maxSquaredDistanceFromWaypointToEntrance);
                          QUENDREL_METHOD(b, addWaypoints);
                          b.constructor([](runtime::Args a) {
                              return runtime::make<T>(runtime::argAt(a, 0).as<TileMap>(),
                                                      runtime::argAt(a, 1).as<ecs::core::Engine>());
                          });
                      })

namespace {

// The footprints' cells, in game units: a quarter of a map cell, so that a corridor along a
// wall still finds the cells off the wall unmarked (half a map cell leaves five times as many
// corridors to the box query).
constexpr double kFootprintCell = 0.25;

kit::InteractionFilter rayFilter(int mask) {
    kit::InteractionFilter f;
    f.collisionGroup = cc::CC_AI_PATH_GENERATION_RAY;
    f.collisionMask = mask;
    return f;
}

std::optional<Vec2> positionOf(Entity* e) {
    auto* t = e ? e->get<TransformComponent>() : nullptr;
    if (!t) return std::nullopt;
    return t->get_position();
}

// The body's box in kit units: the corners of its shapes' boxes in world space.
kit::AABB worldBounds(const kit::Body& body) {
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const auto& shape : body.shapes()) {
        const kit::AABB b = shape->localBounds();
        for (const Vec2 corner : {Vec2(b.x, b.y), Vec2(b.x + b.width, b.y), Vec2(b.x, b.y + b.height),
                                  Vec2(b.x + b.width, b.y + b.height)}) {
            const Vec2 w = body.localPointToWorld(corner);
            minX = std::min(minX, w.x);
            minY = std::min(minY, w.y);
            maxX = std::max(maxX, w.x);
            maxY = std::max(maxY, w.y);
        }
    }
    if (minX > maxX) return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

// True when the graph already holds an arc from a to b.
bool joined(const tarnwick::engine::ai::AINode& a, const tarnwick::engine::ai::AINode& b) {
    return a.node && b.node && a.node->arcTo(b.node);
}

bool bodyContains(const kit::Body& body, const Vec2& point) {
    return std::any_of(body.shapes().begin(), body.shapes().end(),
                       [&](const Ref<kit::Shape>& s) { return s->contains(point); });
}

}  // namespace

VeskerMapHandler::VeskerMapHandler(TileMap* tileMap, ecs::core::Engine* engine)
    : MapHandler(tileMap, engine),
      interactionFilter(rayFilter(cc::CC_WALLS | cc::CC_STATIC_OBSTACLE | cc::CC_DOORS)),
      interactionFilterWhenSourceOrTargetIsEntrance(rayFilter(cc::CC_WALLS | cc::CC_STATIC_OBSTACLE)) {
    waypointPathRadius = minPathRadius;
    map = Ref<TileMap>(tileMap);
    engine_ = engine;
    physicsSystem = engine->getSystem<tarnwick::engine::physics::PhysicsSystem>();
    aiSystem = engine->getSystem<tarnwick::engine::ai::AISystem>();
    if (!physicsSystem || !aiSystem || !map) {
        // Nothing can be built without both; the handler stays unregistered and goes.
        TRACE("ERROR: VeskerMapHandler depends on AISystem and PhysicsSystem");
        return;
    }
    // The generators hold the handler: it lives while the AI system keeps them.
    const Ref<VeskerMapHandler> self(this);
    aiSystem->registerNodeActionGenerator(AINode::staticClass(),
                                          [self](AINode& n) { return self->connectAINodes(n); });
    aiSystem->registerNodeActionGenerator(tarnwick::engine::navigation::HotspotAINode::staticClass(),
                                          [self](AINode& n) { return self->connectHotspotNodes(n); });
    aiSystem->registerNodeActionGenerator(navigation::EntranceAINode::staticClass(),
                                          [self](AINode& n) { return self->connectEntranceNodes(n); });
    addWaypoints();
    physicsNodeList_ = engine->getNodeList(PhysicsNode::nodeClass());
    physicsNodeList_->nodeAdded.add<&VeskerMapHandler::physicsNodeAdded>(this);
    physicsNodeList_->nodeRemoved.add<&VeskerMapHandler::physicsNodeRemoved>(this);
    aiWaypointNodeList = engine->getNodeList(AIWaypointNode::nodeClass());
    aiWaypointNodeList->nodeAdded.add<&VeskerMapHandler::waypointsChanged>(this);
    aiWaypointNodeList->nodeRemoved.add<&VeskerMapHandler::waypointsChanged>(this);
}

VeskerMapHandler::~VeskerMapHandler() {
    if (!physicsNodeList_) return;
    physicsNodeList_->nodeAdded.remove<&VeskerMapHandler::physicsNodeAdded>(this);
    physicsNodeList_->nodeRemoved.remove<&VeskerMapHandler::physicsNodeRemoved>(this);
    aiWaypointNodeList->nodeAdded.remove<&VeskerMapHandler::waypointsChanged>(this);
    aiWaypointNodeList->nodeRemoved.remove<&VeskerMapHandler::waypointsChanged>(this);
}

bool VeskerMapHandler::cellIsFree(const Vec2& p) {
    const double meter = physicsSystem->meter;
    physicsSystem->worldSpace->shapesInCircle(p * meter, minPathRadius * meter, &interactionFilter, shapes_);
    if (shapes_.empty()) return true;
    shapes_.clear();
    return false;
}

void VeskerMapHandler::addWaypoints() {
    // At most one waypoint a cell.
    const auto side = [](int cells) { return static_cast<std::size_t>(std::max(cells, 0)); };
    aiSystem->reserveWaypoints(side(map->w) * side(map->h));
    takeCellLayout();
    for (int y = 0; y < map->h; ++y)
        for (int x = 0; x < map->w; ++x) {
            Entity* cell = map->get(x, y);
            const auto p = positionOf(cell);
            if (p && cellIsFree(*p)) cell->add(tarnwick::engine::Component::create<AIWaypointComponent>().get());
        }
}

void VeskerMapHandler::takeCellLayout() {
    const double unset = std::numeric_limits<double>::quiet_NaN();
    columnX_.assign(static_cast<std::size_t>(std::max(map->w, 0)), unset);
    rowY_.assign(static_cast<std::size_t>(std::max(map->h, 0)), unset);
    // One coordinate of a cell against its column's or row's: the first placed cell sets it.
    const auto fits = [](double& line, double at) {
        if (!std::isfinite(at)) return false;
        if (std::isnan(line)) line = at;
        return line == at;
    };
    for (int y = 0; y < map->h; ++y)
        for (int x = 0; x < map->w; ++x) {
            Entity* cell = map->get(x, y);
            if (!cell) continue;
            const auto p = positionOf(cell);
            // A cell without a place, or off its column or row, leaves every removal the
            // walk of all cells.
            if (!p || !fits(columnX_[static_cast<std::size_t>(x)], p->x) ||
                !fits(rowY_[static_cast<std::size_t>(y)], p->y)) {
                columnX_.clear();
                rowY_.clear();
                return;
            }
        }
}

bool VeskerMapHandler::anyCellAlive() {
    const std::uint64_t madeAlive = engine_->entitiesMadeAlive();
    if (firstLiveCellAt_ != madeAlive) {
        firstLiveCell_ = 0;
        firstLiveCellAt_ = madeAlive;
    }
    if (map->w <= 0 || map->h <= 0) return false;
    const auto w = static_cast<std::size_t>(map->w);
    const std::size_t cells = w * static_cast<std::size_t>(map->h);
    for (; firstLiveCell_ < cells; ++firstLiveCell_) {
        const Entity* cell = map->get(static_cast<int>(firstLiveCell_ % w), static_cast<int>(firstLiveCell_ / w));
        if (cell && cell->alive) return true;
    }
    return false;
}

std::vector<VeskerMapHandler::AIAction> VeskerMapHandler::connectAINodes(AINode& node) {
    return connect(node, maxSquaredDistanceFromWaypointToWaypoint, 1, false);
}

std::vector<VeskerMapHandler::AIAction> VeskerMapHandler::connectEntranceNodes(AINode& node) {
    return connect(node, maxSquaredDistanceFromWaypointToEntrance, 10, true);
}

std::vector<VeskerMapHandler::AIAction> VeskerMapHandler::connectHotspotNodes(AINode& node) {
    return connect(node, maxSquaredDistanceFromWaypointToWaypoint, 10, false);
}

std::vector<VeskerMapHandler::AIAction> VeskerMapHandler::connect(AINode& node, double reach, double cost,
                                                                  bool entrance) {
    std::vector<AIAction> actions;
    TransformComponent* own = node.get_transform();
    if (!own || !aiWaypointNodeList) return actions;
    const Vec2 from = own->get_position();
    const std::vector<AIWaypointNode*>& candidates = waypointIndex_.candidates(*aiWaypointNodeList, from, reach);
    actions.reserve(std::min<std::size_t>(candidates.size(), 64));
    for (AIWaypointNode* member : candidates) {
        if (member->entity == node.getEntity()) continue;
        const Vec2 to = member->transform->get_position();
        const double d2 = Vec2::dsq(from, to);
        if (d2 > reach) continue;
        // A pair already joined (the other end was built first, with a mutual arc) keeps its
        // arc whatever the corridor says now: its rays are cast once, from the first end.
        if (d2 != 0 && !joined(node, *member->waypoint->aiNode) && !checkLine(from, to, entrance)) continue;
        actions.emplace_back(member->waypoint->aiNode, cost, "move", true);
    }
    return actions;
}

// --- The waypoint index ----------------------------------------------------------------------

namespace {
// Bucket coordinates are clamped to this: far-off waypoints share the outermost buckets (and
// are told apart by the distance test), and no conversion leaves its range.
constexpr double kBucketLimit = 1 << 30;
}  // namespace

std::int64_t VeskerMapHandler::WaypointIndex::bucketOf(double coordinate) const {
    return static_cast<std::int64_t>(std::clamp(std::floor(coordinate / bucket_), -kBucketLimit, kBucketLimit));
}

std::int64_t VeskerMapHandler::WaypointIndex::key(std::int64_t bx, std::int64_t by) const {
    return bx * (std::int64_t{1} << 32) + by;
}

void VeskerMapHandler::WaypointIndex::build(ecs::core::NodeList& list, double reach) {
    byOrder_.clear();
    entries_.clear();
    unplaced_.clear();
    reach_ = reach;
    // A little larger than the radius, so rounding never moves a neighbour two buckets away.
    bucket_ = std::max(std::sqrt(reach) * (1 + 1.0 / 1024), 1e-9);
    for (ecs::core::Node* n = list.head; n; n = n->next) {
        auto* member = static_cast<AIWaypointNode*>(n);
        const int order = static_cast<int>(byOrder_.size());
        byOrder_.push_back(member);
        const Vec2 p = member->transform->get_position();
        if (std::isfinite(p.x) && std::isfinite(p.y))
            entries_.push_back({key(bucketOf(p.x), bucketOf(p.y)), order});
        else
            unplaced_.push_back(order);
    }
    std::sort(entries_.begin(), entries_.end());
    stale_ = false;
}

const std::vector<AIWaypointNode*>& VeskerMapHandler::WaypointIndex::candidates(ecs::core::NodeList& list,
                                                                              const Vec2& from, double reach) {
    // No place or no finite reach to search with: every waypoint is a candidate.
    const bool anywhere = !(reach >= 0) || !std::isfinite(reach) || !std::isfinite(from.x) || !std::isfinite(from.y);
    if (stale_ || (!anywhere && reach > reach_)) build(list, anywhere ? 0 : reach);
    if (anywhere) return byOrder_;
    found_.clear();
    orders_.assign(unplaced_.begin(), unplaced_.end());
    const std::int64_t bx = bucketOf(from.x), by = bucketOf(from.y);
    for (std::int64_t x = bx - 1; x <= bx + 1; ++x) {
        // Keys of one bucket column are consecutive in y: one range per column.
        auto first = std::lower_bound(entries_.begin(), entries_.end(), Entry{key(x, by - 1), -1});
        const std::int64_t last = key(x, by + 1);
        for (auto it = first; it != entries_.end() && it->key <= last; ++it) orders_.push_back(it->order);
    }
    std::sort(orders_.begin(), orders_.end());
    for (int order : orders_) found_.push_back(byOrder_[static_cast<std::size_t>(order)]);
    return found_;
}

bool VeskerMapHandler::checkLine(const Vec2& start, const Vec2& end, bool whenSourceOrTargetIsEntrance) {
    const kit::InteractionFilter& filter =
        whenSourceOrTargetIsEntrance ? interactionFilterWhenSourceOrTargetIsEntrance : interactionFilter;
    // Most corridors cross open floor: one box query stands for the three rays there, and while
    // a level's arcs are built, a look at the blocking shapes' footprint for the box query.
    const kit::ShapeFootprint* footprint = footprintFor(whenSourceOrTargetIsEntrance);
    if (footprint && physicsSystem->corridorSurelyClear(start, end, *footprint, waypointPathRadius)) return true;
    return physicsSystem->corridorSurelyClear(start, end, &filter, waypointPathRadius) ||
           physicsSystem->canSee(start, end, &filter, waypointPathRadius, true, true, true);
}

const kit::ShapeFootprint* VeskerMapHandler::footprintFor(bool entrance) {
    const std::uint64_t build = aiSystem->arcBuild();
    if (build == 0 || !physicsSystem->worldSpace) return nullptr;
    if (footprints_.build != build) footprints_ = Footprints{build, std::nullopt, std::nullopt};
    std::optional<kit::ShapeFootprint>& footprint = entrance ? footprints_.entrance : footprints_.plain;
    if (!footprint)
        footprint = physicsSystem->worldSpace->footprint(
            entrance ? &interactionFilterWhenSourceOrTargetIsEntrance : &interactionFilter,
            physicsSystem->meter * kFootprintCell);
    return &*footprint;
}

void VeskerMapHandler::physicsNodeAdded(ecs::core::Node* n) {
    footprints_ = {};  // the world changed: a build under way takes its footprints again
    auto* node = static_cast<PhysicsNode*>(n);
    if (node->collider->collisionGroup != cc::CC_STATIC_OBSTACLE) return;
    kit::Body* body = node->rigidBody->body.get();
    if (!body && node->entity->parent()) {
        PhysicsNode* parent = physicsSystem->findNodeByEntity(node->entity->parent());
        body = parent ? parent->rigidBody->body.get() : nullptr;
    }
    if (!body) return;
    const double meter = physicsSystem->meter;
    const kit::AABB box = worldBounds(*body);
    const double minX = box.x / meter - minPathRadius, maxX = (box.x + box.width) / meter + minPathRadius;
    const double minY = box.y / meter - minPathRadius, maxY = (box.y + box.height) / meter + minPathRadius;
    for (int y = 0; y < map->h; ++y)
        for (int x = 0; x < map->w; ++x) {
            Entity* cell = map->get(x, y);
            const auto p = positionOf(cell);
            if (!p || p->x < minX || p->x > maxX || p->y < minY || p->y > maxY) continue;
            if (bodyContains(*body, *p * meter)) {
                cell->remove(AIWaypointComponent::staticClass());
                continue;
            }
            auto* waypoint = cell->get<AIWaypointComponent>();
            if (!waypoint || !waypoint->aiNode->node) continue;
            // A waypoint whose arcs are not built yet has lost none: the generators test
            // their lines against the world as it will be then.
            if (cutArcsThatCross(*waypoint->aiNode, *p) && waypoint->aiNode->node->arcs.empty())
                cell->remove(AIWaypointComponent::staticClass());
        }
}

// Re-tests every arc of a cell's graph node against the world as it is now; an arc whose
// corridor is blocked goes in both directions. True when an arc went.
bool VeskerMapHandler::cutArcsThatCross(AINode& cellNode, const Vec2& p) {
    GraphNode* graphNode = cellNode.node;
    bool cut = false;
    std::vector<GraphNode*> others;
    others.reserve(graphNode->arcs.size());
    for (const auto& arc : graphNode->arcs) others.push_back(arc.node);
    for (GraphNode* other : others) {
        AINode* otherNode = other->val.get();
        const auto q = otherNode ? otherNode->getPosition() : std::nullopt;
        const bool door = otherNode && otherNode->getClass() == &navigation::EntranceAINode::staticClass();
        if (q && checkLine(p, *q, door)) continue;
        aiSystem->decisionGraph->removeArc(graphNode, other);
        aiSystem->decisionGraph->removeArc(other, graphNode);
        cut = true;
    }
    return cut;
}

void VeskerMapHandler::physicsNodeRemoved(ecs::core::Node* n) {
    footprints_ = {};
    auto* node = static_cast<PhysicsNode*>(n);
    const int group = node->collider->collisionGroup;
    if (group != cc::CC_STATIC_OBSTACLE && group != cc::CC_WALLS) return;
    waypointPathRadius = 0;
    // Cells of a level being taken down are left alone. Once every cell was found gone, none
    // has come back while no entity came alive since: the walks of a teardown's other walls
    // and obstacles would pass over every cell.
    const std::uint64_t madeAlive = engine_->entitiesMadeAlive();
    if (everyCellGoneAt_ == madeAlive) return;
    if (!anyCellAlive()) {
        everyCellGoneAt_ = madeAlive;
        return;
    }
    const Vec2 c = node->transform->get_position();
    // The columns and rows whose cells can lie in the box around the body: every one while
    // the cells are off the grid (or the map changed its size since they were taken).
    const auto within = [](const std::vector<double>& lines, int count, double low, double high) {
        std::vector<int> in;
        const bool grid = lines.size() == static_cast<std::size_t>(std::max(count, 0));
        for (int i = 0; i < count; ++i) {
            // The box test's own comparisons, so that the two agree on every place.
            const double at = grid ? lines[static_cast<std::size_t>(i)] : 0;
            if (!grid || !(at < low || at > high)) in.push_back(i);
        }
        return in;
    };
    const std::vector<int> columns = within(columnX_, map->w, c.x - 2.5, c.x + 2.5);
    const std::vector<int> rows = within(rowY_, map->h, c.y - 2.5, c.y + 2.5);
    for (int y : rows)
        for (int x : columns) {
            Entity* cell = map->get(x, y);
            if (!cell || !cell->alive) continue;
            const auto p = positionOf(cell);
            if (!p || p->x < c.x - 2.5 || p->x > c.x + 2.5 || p->y < c.y - 2.5 || p->y > c.y + 2.5) continue;
            if (cell->has<AIWaypointComponent>() || cell->has<navigation::EntranceComponent>() ||
                cell->has<tarnwick::engine::navigation::HotspotComponent>())
                continue;
            if (cellIsFree(*p)) cell->add(tarnwick::engine::Component::create<AIWaypointComponent>().get());
        }
}

}  // namespace vesker::ai
