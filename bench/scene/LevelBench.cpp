// The fixture level of the level tests (a LevelBase over tests/app/levels/fixture, 40 × 30,
// with all 80 of a level's systems) on the offscreen shell:
//   - its load: the scene made, started (systems, sheets, cameras, AI files, map, level info)
//     and its first frame, in ms (goal: under 300 ms), with the share of it the cycle
//     collections after the scene change take;
//   - the cycle collection of the loaded level beside a walk touching each tracked object;
//   - one frame with 40 non-player characters walking their guard brain, in µs and as frames
//     per second of wall-clock time (goal: at least 2,000 headless), then each priority band's
//     share of the systems' time.
//
// Run: SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null build/default/bench/scene/bench_level
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "Interleaved.h"
#include "LevelAssets.h"
#include "ecs/core/Engine.h"
#include "engine/Game.h"
#include "heist/TheQuendrel.h"
#include "runtime/Cycles.h"
#include "script/Interp.h"
#include "support/BenchShell.h"

namespace {

using app_testing::FixtureLevelScene;
using tarnwick::engine::Game;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60;

// The shell with the fixture level as its first scene, over the level tests' assets.
std::unique_ptr<bench::Shell>& shellSlot() {
    static std::unique_ptr<bench::Shell> s;
    return s;
}
bench::Shell& shell() {
    if (shellSlot()) return *shellSlot();
    shellSlot() = std::make_unique<bench::Shell>("bench_level", 320, 240);
    bench::Shell& s = *shellSlot();
    app_testing::prepareLevelAssets(s.assets);
    vesker::registerTheQuendrelClasses();
    (void)FixtureLevelScene::staticClass();
    s.game = runtime::make<Game>(Game::Options{"vesker", false, {}, true});
    vesker::installLayerTables(*s.game);
    app_testing::loadLevelDefinitions(*s.game);
    s.game->registerScene("Fixture", FixtureLevelScene::staticClass());
    s.game->start("Fixture");
    return s;
}

void BM_LevelLoad(benchmark::State& state) {
    bench::Shell& s = shell();
    const script::CollectionTally before = script::collectionTally();
    const auto start = Clock::now();
    for (auto _ : state) {
        s.game->unloadCurrentScene();  // an empty queue: the fixture level again
        s.frame();
        benchmark::DoNotOptimize(s.game->currentScene.get());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const script::CollectionTally& after = script::collectionTally();
    const double n = static_cast<double>(state.iterations());
    state.counters["entities"] = static_cast<double>(s.game->engine->entityCount());
    // The cycle collections of a scene change (after the old scene went, after the new one
    // started) as a share of the load, and the nodes they walked.
    state.counters["collect_share"] = (after.seconds - before.seconds) / seconds;
    state.counters["collect_nodes"] = static_cast<double>(after.nodes - before.nodes) / n;
    std::printf("cycle collections of a load: %.1f %% of it, %.0f nodes walked\n",
                100 * (after.seconds - before.seconds) / seconds, static_cast<double>(after.nodes - before.nodes) / n);
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

// The cycle collection of the loaded level (as after its start), beside a walk that only
// touches every tracked object once: the least a collection of everything does.
void BM_CycleCollectionOfTheLoadedLevel(benchmark::State& state) {
    bench::Shell& s = shell();
    s.frame();
    double tracked = 0;
    runtime::forEachTracked([&](runtime::Object&) { ++tracked; });
    const bench::Interleaved r = bench::interleave<bench::ThreadClock>(
        state, tracked, [] { script::collectCycles(); },
        [] {
            int sum = 0;
            runtime::forEachTracked([&](runtime::Object& o) { sum += o.refCount(); });
            benchmark::DoNotOptimize(sum);
        },
        "ns_per_tracked", "walk");
    std::printf("cycle collection of the loaded level: %.1f x a walk touching each tracked object once\n", r.ratio());
}
BENCHMARK(BM_CycleCollectionOfTheLoadedLevel)->Unit(benchmark::kMicrosecond);

// The systems' time per priority over some frames, system by system, as the engine walks them.
std::map<int, double> timeByBand(bench::Shell& s, int frames, double& total) {
    std::map<int, double> seconds;
    ecs::core::Engine& engine = *s.game->engine;
    for (int i = 0; i < frames; ++i) {
        ecs::core::Engine::UpdatingScope updating(engine);
        for (ecs::core::System* system = engine.systems().head; system; system = system->next) {
            const auto before = Clock::now();
            system->update(kFrame);
            const double spent = std::chrono::duration<double>(Clock::now() - before).count();
            seconds[system->priority] += spent;
            total += spent;
        }
    }
    return seconds;
}

void BM_LevelFrameWithFortyCharacters(benchmark::State& state) {
    bench::Shell& s = shell();
    s.game->unloadCurrentScene();
    for (int i = 0; i < 40; ++i) s.game->spawn("fixtureGuard", 3 + (i % 10) * 3.5, -3 - (i / 10) * 6.0);
    for (int i = 0; i < 60; ++i) s.frame();
    for (auto _ : state) s.frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

    double total = 0;
    const std::map<int, double> bands = timeByBand(s, 300, total);
    std::printf("share of the systems' time per priority band (%.0f us a frame):\n", total / 300 * 1e6);
    for (const auto& [priority, time] : bands) std::printf("  %2d  %5.1f%%\n", priority, 100 * time / total);
}
BENCHMARK(BM_LevelFrameWithFortyCharacters)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    shellSlot().reset();
    benchmark::Shutdown();
    return 0;
}
