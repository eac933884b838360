// The waypoint graph build of a level of n × n cells at load: the free-cell queries, and the
// arcs the AI system builds through the graph builder's generators in its next update. The
// level has a border wall and every fourth row a wall with a gap, so lines are tested against
// walls as in a real map.
#include <benchmark/benchmark.h>

#include "BenchLevel.h"
#include "engine/navigation/NavigationClasses.h"
#include "engine/tiled/TileMap.h"
#include "heist/ai/VeskerMapHandler.h"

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

void BM_GraphBuild(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        level.build();
        state.PauseTiming();
        benchmark::DoNotOptimize(level.ai->waypointList.size());
        level.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0) * state.range(0));  // cells
}

}  // namespace

BENCHMARK(BM_GraphBuild)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphBuild)->Arg(30)->Arg(60)->Arg(120)->Unit(benchmark::kMicrosecond)->Complexity();
