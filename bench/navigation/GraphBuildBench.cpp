// The waypoint graph build of a level of n × n cells at load: the free-cell queries, and the
// arcs the AI system builds through the graph builder's generators in its next update. The
// level has a border wall and every fourth row a wall with a gap, so lines are tested against
// walls as in a real map. Built at 30, 60, 120 and 200 cells a side; after the runs the
// growth exponent fitted to the times over the cells is printed (goal: at most 1.2), and the
// 200 x 200 build against its goal of 300 ms. Times are the thread's CPU time, which leaves out
// the turns other programs take on a shared machine.
//
// And a walled 100 × 80 map from its load (the JSON read, the tiles, the combined walls, the
// waypoints) through the arrival of 40 characters to the end of its first frame (goal 300 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "BenchLevel.h"
#include "Interleaved.h"
#include "NavigationFigures.h"
#include "engine/ai/AIComponent.h"
#include "engine/core/TransformSystem.h"
#include "engine/navigation/NavigationClasses.h"
#include "engine/navigation/NavigationNodes.h"
#include "engine/navigation/PathFollowerComponent.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/steering/SteeringClasses.h"
#include "engine/steering/SteeringComponent.h"
#include "engine/steering/SteeringSystem.h"
#include "engine/tiled/TileMap.h"
#include "engine/tiled/TileMapSystem.h"
#include "heist/ai/VeskerMapHandler.h"
#include "runtime/Assets.h"
#include "runtime/Json.h"

namespace {

using namespace navigation_bench;
using namespace tarnwick::engine;

struct Level : BenchLevel {
    explicit Level(int n) : map(runtime::make<tiled::TileMap>(n, n)) {
        navigation::registerNavigationClasses();
        engine->addSystem(ai.get(), ai->getSystemPriority(), &game);
        engine->addSystem(physics.get(), physics->getSystemPriority(), &game);
        ai->init();
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                auto cell = Entity::construct();
                auto t = Component::create<core::TransformComponent>();
                t->localPositionFromValues(x + 0.5, -(y + 0.5));
                cell->add(t.get());
                map->set(x, y, cell.get());
                engine->addEntity(cell.get());
            }
        const double h = n / 2.0;
        wall(h, -0.5, n, 1);
        wall(h, -(n - 0.5), n, 1);
        wall(0.5, -h, 1, n);
        wall(n - 0.5, -h, 1, n);
        for (int y = 4; y < n - 1; y += 4) wall(h - 1, -(y + 0.5), n - 4, 1);
    }
    void wall(double x, double y, double w, double h) {
        engine->addEntity(body({x, y}, record({{"isDynamic", Value(false)}}),
                               record({{"width", Value(w)},
                                       {"height", Value(h)},
                                       {"collisionGroup", Value(cc::CC_WALLS)},
                                       {"collidesWith", ints({cc::CC_CHARACTERS, cc::CC_AI_PATH_GENERATION_RAY})}}))
                              .get());
    }
    // What a map load does: the handler places the waypoints, the AI update builds the arcs.
    void build() {
        (void)runtime::make<vesker::ai::VeskerMapHandler>(map.get(), engine.get());
        engine->update(1.0 / 60);
    }
    // Takes the waypoints off again, so the next build starts from the bare level.
    void clear() {
        for (const auto& cell : map->entities) cell->remove(ai::AIWaypointComponent::staticClass());
    }

    Ref<tiled::TileMap> map;
};

using Seconds = std::chrono::duration<double>;

// The fastest build per side, over every run of the benchmark.
std::map<int, double>& buildSeconds() {
    static std::map<int, double> best;
    return best;
}

void BM_GraphBuild(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    Level level(side);
    for (auto _ : state) {
        const auto start = bench::ThreadClock::now();
        level.build();
        const double took = Seconds(bench::ThreadClock::now() - start).count();
        state.PauseTiming();
        auto [it, first] = buildSeconds().emplace(side, took);
        if (!first) it->second = std::min(it->second, took);
        benchmark::DoNotOptimize(level.ai->waypointList.size());
        level.clear();
        state.ResumeTiming();
    }
    state.counters["cells"] = side * side;
}

// --- From load to the first frame ------------------------------------------------------------

// A 100 × 80 map of rooms 10 cells square, walled with wall tiles and joined by gaps of two
// cells in every wall, written as Tiled JSON.
std::string walledMapJson(int w, int h) {
    std::string floor, walls;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool gap = (x % 10 == 4 || x % 10 == 5) || (y % 10 == 4 || y % 10 == 5);
            const bool wall = border || ((x % 10 == 0 || y % 10 == 0) && !gap);
            floor += std::string(floor.empty() ? "" : ",") + "1";
            walls += std::string(walls.empty() ? "" : ",") + (wall ? "2" : "0");
        }
    const std::string size = R"("width": )" + std::to_string(w) + R"(, "height": )" + std::to_string(h);
    return "{" + size + R"(, "tilewidth": 64, "tileheight": 64,
        "tilesets": [{"firstgid": 1, "name": "rooms", "imagewidth": 128, "imageheight": 64, "tilewidth": 64,
            "tileheight": 64, "tileproperties": {"1": {"entityDefinition": "wall"}},
            "tiles": {"1": {"objectgroup": {"objects": [{"x": 0, "y": 0, "width": 64, "height": 64}]}}}}],
        "layers": [{"type": "tilelayer", "name": "floor", "visible": true, )" + size + R"(, "data": [)" + floor +
           R"(]}, {"type": "tilelayer", "name": "walls", "visible": true, )" + size + R"(, "data": [)" + walls +
           "]}]}";
}

struct WalledLevel : BenchLevel {
    WalledLevel() {
        navigation::registerNavigationClasses();
        steering::registerSteeringClasses();
        physics::registerPhysicsClasses();
        tiled::registerTiledClasses();
        rendering::registerSpriteClasses();
        for (const runtime::Class* c : {&core::TransformComponent::staticClass(), &rendering::SpriteComponent::staticClass(),
                                        &physics::ColliderComponent::staticClass(),
                                        &physics::RigidBodyComponent::staticClass()})
            Component::registerComponentType(*c);
        game.engine = engine.get();
        game.definitions = runtime::newRecord();
        game.definitions->set(
            "wall", record({{"components",
                             Value(runtime::newArray(
                                 {record({{"c", Value(runtime::ClassValue::of(physics::RigidBodyComponent::staticClass()))},
                                          {"d", record({{"isDynamic", Value(false)}})}}),
                                  record({{"c", Value(runtime::ClassValue::of(physics::ColliderComponent::staticClass()))},
                                          {"d", record({{"collisionGroup", Value(cc::CC_WALLS)},
                                                        {"collidesWith", ints({cc::CC_CHARACTERS,
                                                                               cc::CC_AI_PATH_GENERATION_RAY})}})}})}))}}));
        engine->addSystem(ai.get(), ai->getSystemPriority(), &game);
        engine->addSystem(follower.get(), follower->getSystemPriority(), &game);
        engine->addSystem(physics.get(), 9, &game);
        engine->addSystem(steeringSystem.get(), steeringSystem->getSystemPriority(), &game);
        engine->addSystem(tiles.get(), 17, &game);
        engine->addSystem(transforms.get(), 19, &game);
        ai->init();
        follower->init();
        steeringSystem->init();
        tiles->registerMapHandler(vesker::ai::VeskerMapHandler::staticClass());
        folder = std::filesystem::temp_directory_path() / "quendrel-bench-walled";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "walled.json") << walledMapJson(100, 80);
        runtime::assets::setRoot(folder);
    }
    ~WalledLevel() { std::filesystem::remove_all(folder); }

    // The map, 40 characters in the rooms, and the first frame.
    void loadAndRunTheFirstFrame() {
        map = tiles->loadMap(*runtime::json::parse(R"({"mapPath": "walled.json"})"));
        for (int i = 0; i < 40; ++i) {
            auto c = body({2.5 + (i % 10) * 10, -(2.5 + (i / 10) * 20)}, record({{"isDynamic", Value(true)}}),
                          record({{"radius", Value(0.3)},
                                  {"collisionGroup", Value(cc::CC_CHARACTERS)},
                                  {"collidesWith", ints({cc::CC_WALLS, cc::CC_CHARACTERS})}}));
            c->add(Component::create<ai::AIComponent>().get());
            c->add(Component::create<navigation::PathFollowerComponent>().get());
            c->add(steering::SteeringComponent::create().get());
            engine->addEntity(c.get());
        }
        engine->update(1.0 / 60);
    }
    void unload() {
        engine->removeAllEntities();
        Entity::clearEntityPools();
        map = nullptr;
        engine->update(1.0 / 60);  // the planner lets go of the removed nodes
    }

    Ref<navigation::PathFollowerSystem> follower = runtime::make<navigation::PathFollowerSystem>(
        cc::CC_AI_PATH_GENERATION_RAY, cc::CC_STATIC_OBSTACLE | cc::CC_WALLS,
        std::vector<const runtime::Class*>{&ai::AINode::staticClass(),
                                           &navigation::GotoCoordinatesAINode::staticClass()});
    Ref<steering::SteeringSystem> steeringSystem = runtime::make<steering::SteeringSystem>();
    Ref<tiled::TileMapSystem> tiles = runtime::make<tiled::TileMapSystem>();
    Ref<core::TransformSystem> transforms = runtime::make<core::TransformSystem>();
    Ref<tiled::TileMap> map;
    std::filesystem::path folder;
};

double& firstFrameSeconds() {
    static double best = 0;
    return best;
}

void BM_WalledLevelFromLoadToFirstFrame(benchmark::State& state) {
    WalledLevel level;
    for (auto _ : state) {
        const auto start = bench::ThreadClock::now();
        level.loadAndRunTheFirstFrame();
        const double took = Seconds(bench::ThreadClock::now() - start).count();
        state.PauseTiming();
        if (!level.map) {
            state.SkipWithError("the map did not load");
            break;
        }
        double& best = firstFrameSeconds();
        best = best == 0 ? took : std::min(best, took);
        state.counters["waypoints"] = static_cast<double>(level.ai->waypointList.size());
        level.unload();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_GraphBuild)->Arg(30)->Arg(60)->Arg(120)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalledLevelFromLoadToFirstFrame)->Unit(benchmark::kMillisecond);

namespace navigation_bench {

void printNavigationFigures() {
    const auto& builds = buildSeconds();
    if (builds.size() >= 2) {
        // Least squares of log(time) over log(cells).
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& [side, seconds] : builds) {
            const double x = std::log(double(side) * side), y = std::log(seconds);
            n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
        }
        const double exponent = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        std::printf("graph build: time grows as cells^%.2f (goal: at most 1.2)\n", exponent);
        for (const auto& [side, seconds] : builds)
            std::printf("  %3d x %-3d  %8.1f ms  %6.2f us a cell\n", side, side, seconds * 1e3,
                        seconds * 1e6 / (double(side) * side));
    }
    if (auto it = builds.find(200); it != builds.end())
        std::printf("graph build of 200 x 200: %.0f ms (goal: under 300 ms)\n", it->second * 1e3);
    if (firstFrameSeconds() > 0)
        std::printf("walled 100 x 80 level with 40 characters, load to first frame: %.0f ms (goal: under 300 ms)\n",
                    firstFrameSeconds() * 1e3);
}

}  // namespace navigation_bench
