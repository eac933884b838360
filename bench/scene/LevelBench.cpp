// The fixture level of the level tests (a LevelBase over tests/app/levels/fixture, 40 × 30,
// with all 80 of a level's systems) on the offscreen shell:
//   - its load: the scene made, started (systems, sheets, cameras, AI files, map, level info)
//     and its first frame, in ms (goal: under 300 ms);
//   - one frame with 40 non-player characters walking their guard brain, in µs and as frames
//     per second of wall-clock time (goal: at least 2,000 headless), then each priority band's
//     share of the systems' time.
//
// Run: SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null build/default/bench/scene/scene_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "LevelAssets.h"
#include "ecs/core/Engine.h"
#include "engine/Game.h"
#include "heist/TheQuendrel.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "runtime/Assets.h"

namespace {

using app_testing::FixtureLevelScene;
using tarnwick::engine::Game;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60;

// The shell with the fixture level as its first scene, over a scratch asset root.
struct Shell {
    Shell() {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/quendrel-level-bench-XXXXXX";
        root = ::mkdtemp(pattern);
        ::setenv("QUENDREL_STORAGE_DIR", (root / "storage").c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        fs::create_directories(root / "assets");
        for (const auto& entry : fs::directory_iterator(fs::path(QUENDREL_SOURCE_DIR) / "assets"))
            fs::create_directory_symlink(entry.path(), root / "assets" / entry.path().filename());
        app_testing::prepareLevelAssets(root / "assets");
        runtime::assets::setRoot(root / "assets");
        platform::WindowConfig config;
        config.width = 320;
        config.height = 240;
        config.frameRate = 0;
        const char* argv[] = {"scene_bench", "-window"};
        app = std::make_unique<platform::Application>(2, argv, config, &clock);
        app->pumpEvents();
        vesker::registerTheQuendrelClasses();
        (void)FixtureLevelScene::staticClass();
        game = runtime::make<Game>(Game::Options{"vesker", false, {}, true});
        vesker::installLayerTables(*game);
        app_testing::loadLevelDefinitions(*game);
        game->registerScene("Fixture", FixtureLevelScene::staticClass());
        game->start("Fixture");
    }
    ~Shell() {
        game->_exit();
        game = nullptr;
        app.reset();
        std::filesystem::remove_all(root);
    }
    void frame() {
        clock.advance(16);
        app->pumpEvents();
        app->renderFrame();
    }

    std::filesystem::path root;
    platform::ManualClock clock;
    std::unique_ptr<platform::Application> app;
    runtime::Ref<Game> game;
};

std::unique_ptr<Shell>& shellSlot() {
    static std::unique_ptr<Shell> s;
    return s;
}
Shell& shell() {
    if (!shellSlot()) shellSlot() = std::make_unique<Shell>();
    return *shellSlot();
}

void BM_LevelLoad(benchmark::State& state) {
    Shell& s = shell();
    for (auto _ : state) {
        s.game->unloadCurrentScene();  // an empty queue: the fixture level again
        s.frame();
        benchmark::DoNotOptimize(s.game->currentScene.get());
    }
    state.counters["entities"] = static_cast<double>(s.game->engine->entityCount());
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

// The systems' time per priority over some frames, system by system, as the engine walks them.
std::map<int, double> timeByBand(Shell& s, int frames, double& total) {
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
    Shell& s = shell();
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
