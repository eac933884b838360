// The waypoint graph builder on the fixture level: waypoints on the free cells, arcs between
// neighbours, through doors, and the graph following static obstacles added and removed.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "NavigationFixture.h"
#include "heist/tables/CollisionCategoryDefinitions.h"

namespace navigation_test {
namespace {

using vesker::ai::VeskerMapHandler;

// The graph builder, counting the corridor tests of every pair of ends (either way round).
class CountingMapHandler : public VeskerMapHandler {
    QUENDREL_CLASS(CountingMapHandler)
public:
    using VeskerMapHandler::VeskerMapHandler;
    bool checkLine(const Vec2& start, const Vec2& end, bool entrance) override {
        const auto a = std::pair(start.x, start.y), b = std::pair(end.x, end.y);
        ++casts[std::minmax(a, b)];
        return VeskerMapHandler::checkLine(start, end, entrance);
    }
    static inline std::map<std::pair<std::pair<double, double>, std::pair<double, double>>, int> casts;
};

}  // namespace
}  // namespace navigation_test

QUENDREL_DEFINE_CLASS(navigation_test::CountingMapHandler, "navigation_test.CountingMapHandler",
                      &vesker::ai::VeskerMapHandler::staticClass(), [](auto& b) {
                          b.constructor([](runtime::Args a) {
                              return runtime::make<navigation_test::CountingMapHandler>(
                                  runtime::argAt(a, 0).as<tarnwick::engine::tiled::TileMap>(),
                                  runtime::argAt(a, 1).as<ecs::core::Engine>());
                          });
                      })

namespace navigation_test {
namespace {

class GraphBuilder : public NavigationFixture {};

TEST_F(GraphBuilder, FreeCellsBecomeWaypoints) {
    auto map = loadLevel();
    ASSERT_TRUE(map);
    int waypoints = 0;
    for (int y = 0; y < map->h; ++y)
        for (int x = 0; x < map->w; ++x) {
            const bool wall = x == 0 || y == 0 || x == 7 || y == 5 || (x == 4 && y != 2);
            EXPECT_EQ(waypointOf(*map, x, y) != nullptr, !wall) << x << "," << y;
            waypoints += waypointOf(*map, x, y) != nullptr;
        }
    EXPECT_EQ(waypoints, 21);
    EXPECT_EQ(ai->waypointList.size(), 21u);
}

// Walls drawn as wall tiles become the map's combined wall body, which must lie over the
// wall cells themselves (not mirrored about the map's top edge).
TEST_F(GraphBuilder, WallTilesBlockTheirOwnCells) {
    auto map = loadLevel("walltiles.json");
    ASSERT_TRUE(map && map->combinedWallCollider);
    for (int y = 0; y < map->h; ++y)
        for (int x = 0; x < map->w; ++x) {
            const bool wall = x == 0 || y == 0 || x == 7 || y == 5 || (x == 4 && y != 2);
            EXPECT_EQ(waypointOf(*map, x, y) != nullptr, !wall) << x << "," << y;
        }
    EXPECT_EQ(ai->waypointList.size(), 21u);
    EXPECT_EQ(arc(waypointOf(*map, 3, 1), waypointOf(*map, 5, 1)), -1) << "through the wall in column 4";
}

TEST_F(GraphBuilder, NeighboursAreJoinedWhereTheCorridorIsClear) {
    auto map = loadLevel();
    const struct {
        Cell a, b;
        double cost;  // -1: no arc
    } cases[] = {
        {{1, 1}, {2, 1}, 1},   // side by side
        {{1, 1}, {1, 2}, 1},   // one above the other
        {{1, 1}, {2, 2}, 1},   // diagonal, squared distance exactly 2
        {{1, 1}, {3, 1}, -1},  // two apart
        {{1, 1}, {3, 3}, -1},
        {{3, 2}, {4, 2}, 1},   // into the gap
        {{4, 2}, {5, 2}, 1},
        {{3, 1}, {4, 2}, -1},  // past the corner of a wall
        {{3, 3}, {4, 2}, -1},
        {{4, 2}, {5, 1}, -1},
    };
    for (const auto& c : cases) {
        AINode* a = waypointOf(*map, c.a.x, c.a.y);
        AINode* b = waypointOf(*map, c.b.x, c.b.y);
        EXPECT_EQ(arc(a, b), c.cost) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
        EXPECT_EQ(arc(b, a), c.cost) << c.b.x << "," << c.b.y << " -> " << c.a.x << "," << c.a.y;
    }
}

// The pair's second end finds the arc its first end made and casts no rays of its own; a
// blocked corridor is tested from both ends, as neither leaves a mark.
TEST_F(GraphBuilder, AJoinedPairTestsItsCorridorOnce) {
    CountingMapHandler::casts.clear();
    tiles->registerMapHandler(CountingMapHandler::staticClass());
    auto map = tiles->loadMap(parse(R"({"mapPath": "fixtures/graph.json"})"));
    ASSERT_TRUE(map);
    frame();
    int joined = 0, blocked = 0;
    for (const auto& [pair, casts] : CountingMapHandler::casts) {
        auto at = [&](std::pair<double, double> p) {
            return waypointOf(*map, static_cast<int>(p.first), static_cast<int>(-p.second));
        };
        const bool arcs = arc(at(pair.first), at(pair.second)) > 0;
        EXPECT_EQ(casts, arcs ? 1 : 2) << pair.first.first << "," << pair.first.second << " - "
                                       << pair.second.first << "," << pair.second.second;
        (arcs ? joined : blocked) += 1;
    }
    EXPECT_GT(joined, 20);
    EXPECT_GT(blocked, 0);
}

TEST_F(GraphBuilder, ADoorIsTheOnlyWayThroughItsGap) {
    registerDoors();
    auto d = door({4.0, -2.5});  // on the boundary between cells (3, 2) and (4, 2)
    auto map = loadLevel();
    AINode* doorNode = d->get<vesker::navigation::EntranceComponent>()->aiNode.get();
    AINode* west = waypointOf(*map, 3, 2);
    AINode* east = waypointOf(*map, 4, 2);
    ASSERT_TRUE(west && east) << "the door's body leaves the cell centres free";
    // Exactly half a unit away on either side; the door's own body does not block them.
    EXPECT_EQ(arc(doorNode, west), 10);
    EXPECT_EQ(arc(west, doorNode), 10);
    EXPECT_EQ(arc(doorNode, east), 10);
    EXPECT_EQ(arc(east, doorNode), 10);
    EXPECT_EQ(arc(doorNode, waypointOf(*map, 2, 2)), -1);
    EXPECT_EQ(arc(west, east), -1) << "the door's body blocks the direct line";
    Ref<tarnwick::engine::ai::Plan> path = ai->aStar->findBest(west, {Ref<AINode>(waypointOf(*map, 5, 2))}, nullptr);
    ASSERT_TRUE(path);
    ASSERT_EQ(path->length(), 4);
    EXPECT_EQ(path->steps[1].get(), doorNode);
    EXPECT_EQ(path->steps[2].get(), east);
}

TEST_F(GraphBuilder, BodiesThatDoNotStopTheRaysLeaveCellsFree) {
    box(cell(2, 3), 0.6, 0.6, cc::CC_STATIC_OBSTACLE, "[2]");  // does not collide with the rays
    box(cell(2, 2), 0.6, 0.6, cc::CC_STATIC_OBSTACLE);
    auto map = loadLevel();
    EXPECT_TRUE(waypointOf(*map, 2, 3));
    EXPECT_FALSE(waypointOf(*map, 2, 2));
    EXPECT_EQ(arc(waypointOf(*map, 1, 2), waypointOf(*map, 3, 2)), -1);
}

TEST_F(GraphBuilder, AnAddedObstacleTakesTheWaypointsUnderItAndTheArcsItCrosses) {
    auto map = loadLevel();
    box(cell(6, 4), 0.6, 0.6, cc::CC_STATIC_OBSTACLE);  // over a cell centre
    box({6.0, -3.0}, 0.6, 0.6, cc::CC_STATIC_OBSTACLE);  // on the corner of four cells
    box(cell(2, 3), 0.6, 0.6, cc::CC_WALLS);            // walls added later change nothing
    box(cell(2, 4), 0.6, 0.6, cc::CC_DYNAMIC_OBSTACLE);  // nor do other groups
    EXPECT_FALSE(waypointOf(*map, 6, 4));
    EXPECT_TRUE(waypointOf(*map, 2, 3));
    EXPECT_TRUE(waypointOf(*map, 2, 4));
    const Cell around[] = {{5, 2}, {6, 2}, {5, 3}, {6, 3}};
    for (const Cell& a : around)
        for (const Cell& b : around) {
            if (&a == &b) continue;
            EXPECT_EQ(arc(waypointOf(*map, a.x, a.y), waypointOf(*map, b.x, b.y)), -1)
                << a.x << "," << a.y << " -> " << b.x << "," << b.y;
        }
    EXPECT_EQ(arc(waypointOf(*map, 5, 2), waypointOf(*map, 5, 1)), 1) << "arcs clear of it stay";
    EXPECT_EQ(arc(waypointOf(*map, 6, 1), waypointOf(*map, 6, 2)), 1);
    frame();
    EXPECT_EQ(ai->waypointList.size(), 20u);
}

TEST_F(GraphBuilder, ACellThatLosesEveryArcLosesItsWaypoint) {
    auto map = loadLevel();
    // On the corner of (1, 4), a corner cell whose three neighbours all lie past the obstacle.
    box({2.0, -4.0}, 0.6, 0.6, cc::CC_STATIC_OBSTACLE);
    EXPECT_FALSE(waypointOf(*map, 1, 4));
    EXPECT_TRUE(waypointOf(*map, 2, 4));
    EXPECT_TRUE(waypointOf(*map, 1, 3));
}

TEST_F(GraphBuilder, AnObstacleAddedBeforeTheArcsAreBuiltLeavesTheCellsAroundIt) {
    tiles->registerMapHandler(VeskerMapHandler::staticClass());
    auto map = tiles->loadMap(parse(R"({"mapPath": "fixtures/graph.json"})"));
    ASSERT_TRUE(map);
    box({6.0, -3.0}, 0.6, 0.6, cc::CC_STATIC_OBSTACLE);  // in the same frame, before the AI update
    frame();
    const Cell around[] = {{5, 2}, {6, 2}, {5, 3}, {6, 3}};
    for (const Cell& c : around) {
        ASSERT_TRUE(waypointOf(*map, c.x, c.y)) << c.x << "," << c.y;
        EXPECT_FALSE(waypointOf(*map, c.x, c.y)->node->arcs.empty()) << c.x << "," << c.y;
    }
    EXPECT_EQ(arc(waypointOf(*map, 5, 2), waypointOf(*map, 6, 3)), -1) << "built against the obstacle";
    EXPECT_EQ(arc(waypointOf(*map, 5, 2), waypointOf(*map, 5, 1)), 1);
}

TEST_F(GraphBuilder, ARemovedObstacleGivesTheFreeCellsAroundItTheirWaypoints) {
    auto map = loadLevel();
    auto obstacle = box(cell(6, 4), 0.6, 0.6, cc::CC_STATIC_OBSTACLE);
    frame();
    ASSERT_FALSE(waypointOf(*map, 6, 4));
    engine->removeEntity(obstacle.get());
    AINode* back = waypointOf(*map, 6, 4);
    ASSERT_TRUE(back);
    frame();  // its arcs come with the next AI update
    EXPECT_EQ(arc(back, waypointOf(*map, 5, 4)), 1);
    EXPECT_EQ(arc(waypointOf(*map, 6, 3), back), 1);
    EXPECT_EQ(arc(back, waypointOf(*map, 5, 3)), 1);
    EXPECT_EQ(ai->waypointList.size(), 21u);
}

// A level taken down cell by cell leaves its cells alone when a wall goes, but a cell that
// comes back into the engine after every cell was found gone gets its waypoint again.
TEST_F(GraphBuilder, ACellBackInTheEngineAfterEveryCellWentGetsItsWaypointAgain) {
    auto map = loadLevel();
    auto first = box(cell(6, 4), 0.6, 0.6, cc::CC_STATIC_OBSTACLE);
    auto second = box(cell(2, 3), 0.6, 0.6, cc::CC_STATIC_OBSTACLE);
    frame();
    ASSERT_FALSE(waypointOf(*map, 6, 4));
    ASSERT_FALSE(waypointOf(*map, 2, 3));
    std::vector<Ref<Entity>> cells;
    for (int y = 0; y < map->h; ++y)
        for (int x = 0; x < map->w; ++x)
            if (Entity* c = map->get(x, y)) {
                cells.emplace_back(c);
                engine->removeEntity(c);
            }
    ASSERT_FALSE(cells.empty());
    engine->removeEntity(first.get());  // every cell is gone: none gets a waypoint
    EXPECT_FALSE(map->get(6, 4)->has<AIWaypointComponent>());
    engine->addEntity(map->get(2, 3));
    engine->removeEntity(second.get());
    EXPECT_TRUE(map->get(2, 3)->has<AIWaypointComponent>()) << "the cell back in the engine is free again";
    EXPECT_FALSE(map->get(6, 4)->has<AIWaypointComponent>()) << "a cell still gone is left alone";
}

// The folder of this test process's own for the maps its tests write: ctest runs the tests
// side by side, each in a process of its own, and a file name shared by all of them in the
// common temporary folder let one test read the map another was writing.
const std::filesystem::path& scratchFolder() {
    static const struct Folder {
        std::filesystem::path path;
        Folder() {
            std::string pattern = (std::filesystem::temp_directory_path() / "quendrel-graph-XXXXXX").string();
            if (::mkdtemp(pattern.data())) path = pattern;
        }
        ~Folder() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    } folder;
    return folder.path;
}

// An open floor of n × n cells, one unit apart, written to the test's folder.
Ref<TileMap> openFloor(TileMapSystem& tiles, int n, bool withHandler) {
    const std::string size = std::to_string(n);
    std::string floor;
    for (int i = 0; i < n * n; ++i) floor += i ? ",1" : "1";
    const std::filesystem::path file = scratchFolder() / "floor.json";
    std::ofstream(file) << R"({"width": )" + size + R"(, "height": )" + size +
                               R"(, "tilewidth": 64, "tileheight": 64, "tilesets": [{"firstgid": 1,
        "name": "floor", "imagewidth": 64, "imageheight": 64, "tilewidth": 64, "tileheight": 64}],
        "layers": [{"type": "tilelayer", "name": "floor", "visible": true, "width": )" +
                               size + R"(, "height": )" + size + R"(, "data": [)" + floor + "]}]}";
    runtime::assets::setRoot(file.parent_path());
    if (withHandler) tiles.registerMapHandler(VeskerMapHandler::staticClass());
    return tiles.loadMap(parse(R"({"mapPath": "floor.json"})"));
}

// The places of the cells that got a waypoint when `gone` left, in the order they got it,
// after every cell lost its own: the cells within 2.5 units of its place, row by row.
class RemovedObstacle : public GraphBuilder {
protected:
    using Places = std::vector<std::pair<double, double>>;
    Places waypointsAfterRemoving(TileMap& map, const Ref<Entity>& gone) {
        frame();
        for (const auto& cell : map.entities) cell->remove(AIWaypointComponent::staticClass());
        EXPECT_TRUE(ai->waypointList.empty());
        engine->removeEntity(gone.get());
        Places out;
        for (auto* w : ai->waypointList) out.push_back(placeOf(w->waypointComponent()->aiNode->getEntity()));
        return out;
    }
    static std::pair<double, double> placeOf(Entity* e) {
        const Vec2 p = e->get<TransformComponent>()->get_position();
        return {p.x, p.y};
    }
    static Places cellsAround(TileMap& map, Vec2 at) {
        Places out;
        for (int y = 0; y < map.h; ++y)
            for (int x = 0; x < map.w; ++x)
                if (Entity* c = map.get(x, y)) {
                    const Vec2 p = c->get<TransformComponent>()->get_position();
                    if (std::abs(p.x - at.x) <= 2.5 && std::abs(p.y - at.y) <= 2.5) out.push_back(placeOf(c));
                }
        return out;
    }
};

TEST_F(RemovedObstacle, GivesWaypointsToTheFreeCellsWithinReachOfItsPlaceRowByRow) {
    Ref<TileMap> map = openFloor(*tiles, 12, true);
    ASSERT_TRUE(map);
    frame();
    const struct {
        Vec2 at;
        std::size_t cells;
        const char* what;
    } cases[] = {
        {{6.0, -6.0}, 36, "on a cell corner: the outer cells lie on the edges of its reach"},
        {{6.5, -6.5}, 25, "on a cell centre"},
        {{6.3, -5.8}, 25, "off the grid"},
        {{0.2, -11.9}, 9, "by the map's corner"},
        {{-4.0, 3.0}, 0, "off the map"},
    };
    for (const auto& c : cases) {
        const Places expected = cellsAround(*map, c.at);
        EXPECT_EQ(expected.size(), c.cells) << c.what;
        EXPECT_EQ(waypointsAfterRemoving(*map, box(c.at, 0.1, 0.1, cc::CC_STATIC_OBSTACLE)), expected) << c.what;
        EXPECT_EQ(waypointsAfterRemoving(*map, box(c.at, 0.1, 0.1, cc::CC_WALLS)), expected) << c.what << ", a wall";
    }
}

// A cell moved off its place before the builder came is found where it lies.
TEST_F(RemovedObstacle, FindsACellOffItsPlace) {
    Ref<TileMap> map = openFloor(*tiles, 12, false);
    ASSERT_TRUE(map);
    map->get(1, 1)->get<TransformComponent>()->localPositionFromValues(8.0, -9.0);
    (void)runtime::make<VeskerMapHandler>(map.get(), engine.get());
    const Places got = waypointsAfterRemoving(*map, box({7.0, -8.0}, 0.1, 0.1, cc::CC_STATIC_OBSTACLE));
    EXPECT_EQ(got, cellsAround(*map, {7.0, -8.0}));
    EXPECT_NE(std::find(got.begin(), got.end(), std::pair(8.0, -9.0)), got.end()) << "the moved cell";
}

// The builder as it was before its waypoint index: every waypoint of the list tested
// against the node. The indexed builder must give the same arcs in the same order.
class ListScanningHandler : public VeskerMapHandler {
public:
    using VeskerMapHandler::VeskerMapHandler;
    std::vector<AIAction> connectAINodes(AINode& n) override {
        return scan(n, maxSquaredDistanceFromWaypointToWaypoint, 1, false);
    }
    std::vector<AIAction> connectEntranceNodes(AINode& n) override {
        return scan(n, maxSquaredDistanceFromWaypointToEntrance, 10, true);
    }
    std::vector<AIAction> connectHotspotNodes(AINode& n) override {
        return scan(n, maxSquaredDistanceFromWaypointToWaypoint, 10, false);
    }

private:
    std::vector<AIAction> scan(AINode& node, double reach, double cost, bool entrance) {
        std::vector<AIAction> actions;
        const Vec2 from = node.get_transform()->get_position();
        for (ecs::core::Node* n = aiWaypointNodeList->head; n; n = n->next) {
            auto* member = static_cast<tarnwick::engine::ai::AIWaypointNode*>(n);
            if (member->entity == node.getEntity()) continue;
            const Vec2 to = member->transform->get_position();
            const double d2 = Vec2::dsq(from, to);
            if (d2 > reach) continue;
            if (d2 != 0 && !checkLine(from, to, entrance)) continue;
            actions.emplace_back(member->waypoint->aiNode, cost, "move", true);
        }
        return actions;
    }
};

// The builder testing every corridor by its three rays, without the box query before them.
class RayCastingHandler : public VeskerMapHandler {
public:
    using VeskerMapHandler::VeskerMapHandler;
    bool checkLine(const Vec2& start, const Vec2& end, bool entrance) override {
        const auto& filter = entrance ? interactionFilterWhenSourceOrTargetIsEntrance : interactionFilter;
        return physicsSystem->canSee(start, end, &filter, waypointPathRadius, true, true, true);
    }
};

std::string mazeJson(int cellsAcross);

// Every waypoint's arcs in arc order, as (the target's place in the waypoint list, cost).
using Arcs = std::vector<std::vector<std::pair<long, double>>>;

class IndexedBuilder : public GraphBuilder {
protected:
    template <class Handler>
    Arcs build(TileMap& map) {
        for (const auto& cell : map.entities) cell->remove(AIWaypointComponent::staticClass());
        frame();  // the graph lets go of the old nodes
        (void)runtime::make<Handler>(&map, engine.get());
        frame();
        Arcs out;
        const auto& list = ai->waypointList;
        for (auto* w : list) {
            auto& arcs = out.emplace_back();
            for (const auto& a : w->waypointComponent()->aiNode->node->arcs) {
                auto at = std::find_if(list.begin(), list.end(), [&](auto* o) {
                    return o->waypointComponent()->aiNode->node == a.node;
                });
                arcs.emplace_back(at - list.begin(), a.cost);
            }
        }
        return out;
    }
    // The shipped test level, and a maze of 12 × 12 cells written to the test's folder.
    Ref<TileMap> testLevel() {
        runtime::assets::setRoot(std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets");
        return tiles->loadMap(parse(R"({"mapPath": "assets/maps/testlevel/testlevel.json"})"));
    }
    Ref<TileMap> maze() {
        const std::filesystem::path file = scratchFolder() / "maze.json";
        std::ofstream(file) << mazeJson(12);
        runtime::assets::setRoot(file.parent_path());
        return tiles->loadMap(parse(R"({"mapPath": "maze.json"})"));
    }
    // The number of waypoints, after comparing the builder's graph with the other's.
    template <class Other = ListScanningHandler>
    std::size_t expectTheSameGraph(TileMap& map) {
        const Arcs indexed = build<VeskerMapHandler>(map);
        const Arcs scanned = build<Other>(map);
        std::size_t arcs = 0;
        for (const auto& a : indexed) arcs += a.size();
        EXPECT_GT(arcs, indexed.size()) << "a graph worth comparing";
        EXPECT_EQ(indexed, scanned);
        return indexed.size();
    }
};

// A maze of corridors one cell wide, carved from a deterministic random walk, as a map of
// wall tiles over a floor.
std::string mazeJson(int cellsAcross) {
    const int n = 2 * cellsAcross + 1;
    std::vector<std::string> rows(static_cast<std::size_t>(n), std::string(static_cast<std::size_t>(n), '#'));
    std::uint32_t seed = 12345;
    auto next = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(below));
    };
    std::vector<Cell> stack{{1, 1}};
    rows[1][1] = '.';
    while (!stack.empty()) {
        const Cell c = stack.back();
        std::vector<Cell> open;
        for (const Cell d : {Cell{2, 0}, Cell{-2, 0}, Cell{0, 2}, Cell{0, -2}}) {
            const int x = c.x + d.x, y = c.y + d.y;
            if (x > 0 && y > 0 && x < n - 1 && y < n - 1 && rows[y][x] == '#') open.push_back({x, y});
        }
        if (open.empty()) {
            stack.pop_back();
            continue;
        }
        const Cell to = open[static_cast<std::size_t>(next(static_cast<int>(open.size())))];
        rows[(c.y + to.y) / 2][(c.x + to.x) / 2] = '.';
        rows[to.y][to.x] = '.';
        stack.push_back(to);
    }
    std::string floor, walls;
    for (const std::string& row : rows)
        for (char ch : row) {
            floor += std::string(floor.empty() ? "" : ",") + "1";
            walls += std::string(walls.empty() ? "" : ",") + (ch == '#' ? "2" : "0");
        }
    const std::string size = std::to_string(n);
    return R"({"width": )" + size + R"(, "height": )" + size + R"(, "tilewidth": 64, "tileheight": 64,
        "tilesets": [{"firstgid": 1, "name": "maze", "imagewidth": 128, "imageheight": 64, "tilewidth": 64,
            "tileheight": 64, "tileproperties": {"1": {"entityDefinition": "wall"}},
            "tiles": {"1": {"objectgroup": {"objects": [{"x": 0, "y": 0, "width": 64, "height": 64}]}}}}],
        "layers": [{"type": "tilelayer", "name": "floor", "visible": true, "width": )" + size +
           R"(, "height": )" + size + R"(, "data": [)" + floor + R"(]},
            {"type": "tilelayer", "name": "walls", "visible": true, "width": )" + size + R"(, "height": )" +
           size + R"(, "data": [)" + walls + "]}]}";
}

TEST_F(IndexedBuilder, GivesTheArcsOfAWalkOfTheWholeListOnTheTestLevel) {
    Ref<TileMap> map = testLevel();
    ASSERT_TRUE(map);
    EXPECT_EQ(expectTheSameGraph(*map), 65u) << "the free cells of the level";
}

TEST_F(IndexedBuilder, GivesTheArcsOfAWalkOfTheWholeListInAMaze) {
    Ref<TileMap> map = maze();
    ASSERT_TRUE(map);
    EXPECT_EQ(expectTheSameGraph(*map), 2u * 12 * 12 - 1) << "the cells and the passages between them";
}

TEST_F(IndexedBuilder, GivesTheArcsOfTheRaysOnTheTestLevel) {
    Ref<TileMap> map = testLevel();
    ASSERT_TRUE(map);
    EXPECT_EQ(expectTheSameGraph<RayCastingHandler>(*map), 65u);
}

TEST_F(IndexedBuilder, GivesTheArcsOfTheRaysInAMaze) {
    Ref<TileMap> map = maze();
    ASSERT_TRUE(map);
    EXPECT_EQ(expectTheSameGraph<RayCastingHandler>(*map), 2u * 12 * 12 - 1);
}

TEST_F(IndexedBuilder, GivesTheArcsOfTheRaysPastPostsOffTheGrid) {
    auto map = loadLevel();
    ASSERT_TRUE(map);
    // Thin posts beside the corridors between cell centres: just clear of a corridor's edge,
    // across one edge only, and between two diagonals.
    box({2.0, -1.765}, 0.4, 0.02, cc::CC_STATIC_OBSTACLE);
    box({2.0, -2.2}, 0.1, 0.1, cc::CC_STATIC_OBSTACLE);
    box({5.5, -2.72}, 0.4, 0.04, cc::CC_STATIC_OBSTACLE);
    box({6.0, -4.0}, 0.08, 0.08, cc::CC_STATIC_OBSTACLE);
    frame();
    EXPECT_EQ(expectTheSameGraph<RayCastingHandler>(*map), 20u) << "one post takes a cell";
}

TEST_F(GraphBuilder, NeedsTheAIAndPhysicsSystems) {
    auto bare = runtime::make<ecs::core::Engine>();
    auto map = runtime::make<TileMap>(1, 1);
    runtime::trace::Capture capture;
    {
        auto handler = runtime::make<VeskerMapHandler>(map.get(), bare.get());
        EXPECT_FALSE(handler->aiWaypointNodeList);
    }
    EXPECT_TRUE(capture.contains("ERROR: VeskerMapHandler depends on AISystem and PhysicsSystem"));
}

}  // namespace
}  // namespace navigation_test

namespace navigation_test {
namespace {

TEST(CollisionCategoryDefinitions, TheBitsAreReadableByName) {
    (void)vesker::CollisionCategoryDefinitions::staticClass();
    const runtime::Class* table = runtime::Registry::instance().findClass("vesker.CollisionCategoryDefinitions");
    ASSERT_TRUE(table);
    const std::pair<const char*, int> cases[] = {{"CC_WALLS", 1},           {"CC_STATIC_OBSTACLE", 16},
                                                 {"CC_HOTSPOTS", 64},       {"CC_AI_PATH_GENERATION_RAY", 256},
                                                 {"CC_DOORS", 2048},        {"CC_CHARACTER_CORE", 32768}};
    for (const auto& [name, bits] : cases) {
        const runtime::StaticMember* s = table->findStatic(name);
        ASSERT_TRUE(s) << name;
        EXPECT_EQ(s->read(), Value(bits)) << name;
    }
}

}  // namespace
}  // namespace navigation_test
