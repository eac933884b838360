// Costs of the per-frame maths: one sight view (walls laid out as the sight renderer does,
// then the sweep) among 50, 200 and 1,000 walls, and one eased tween step.
//
// Run: build-*/bench/util/bench_util --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

#include "engine/core/EasingFunctions.h"
#include "engine/core/KeySpline.h"
#include "runtime/Random.h"
#include "util/Visibility.h"

using tarnwick::engine::core::EasingFunctions;
using tarnwick::engine::core::KeySpline;
using tarnwick::util::EndPoint;
using tarnwick::util::Point;
using tarnwick::util::Segment;
using tarnwick::util::Visibility;

namespace {

// A room of side 100 with n short walls scattered in it, a fixed seed per size.
struct Room {
    std::deque<EndPoint> ends;
    std::deque<Segment> walls;
    Point center{50.3, 49.7};

    explicit Room(int n) {
        runtime::setRandomSeed(static_cast<std::uint64_t>(n));
        add(0, 0, 100, 0);
        add(100, 0, 100, 100);
        add(100, 100, 0, 100);
        add(0, 100, 0, 0);
        for (int i = 4; i < n; ++i) {
            const double x = 2 + runtime::random() * 96, y = 2 + runtime::random() * 96;
            add(x, y, x + runtime::random() * 4 - 2, y + runtime::random() * 4 - 2);
        }
    }
    void add(double x1, double y1, double x2, double y2) {
        EndPoint& p1 = ends.emplace_back(x1, y1);
        EndPoint& p2 = ends.emplace_back(x2, y2);
        Segment& s = walls.emplace_back();
        s.p1 = &p1;
        s.p2 = &p2;
        p1.segment = p2.segment = &s;
    }
    // One view, as the renderer does it every frame for every observer.
    void load(Visibility& vis) {
        vis.loadMap(0, 0);
        vis.center = center;
        for (Segment& s : walls) {
            Visibility::orientSegment(s, center);
            vis.segments.push_back(&s);
            vis.sortedEndPointInsert(s.p1);
            vis.sortedEndPointInsert(s.p2);
        }
    }
};

// Laying out the walls and sweeping: the full per-view cost.
void BM_VisibilityView(benchmark::State& state) {
    Room room(static_cast<int>(state.range(0)));
    Visibility vis;
    double sink = 0;
    for (auto _ : state) {
        room.load(vis);
        vis.sweep(360, 0, [&](double bx, double, double ex, double) { sink += bx + ex; });
    }
    benchmark::DoNotOptimize(sink);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_VisibilityView)->Arg(50)->Arg(200)->Arg(1000)->Complexity();

// The sweep alone, over walls already in order.
void BM_VisibilitySweep(benchmark::State& state) {
    Room room(static_cast<int>(state.range(0)));
    Visibility vis;
    room.load(vis);
    int spans = 0;
    for (auto _ : state) {
        spans = 0;
        vis.sweep(360, 0, [&](double, double, double, double) { ++spans; });
    }
    state.counters["spans"] = spans;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_VisibilitySweep)->Arg(50)->Arg(200)->Arg(1000)->Complexity();

void BM_KeySplineGet(benchmark::State& state) {
    const auto& c = EasingFunctions::easeInOut;
    const KeySpline spline(c[0], c[1], c[2], c[3]);
    double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(spline.get(x));
        x += 0.001;
        if (x > 1) x = 0;
    }
}
BENCHMARK(BM_KeySplineGet);

}  // namespace

BENCHMARK_MAIN();
