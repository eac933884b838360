// The test level as the running game has it (the shell on the offscreen window, the scene's
// systems, real GL drawing through the camera): loading and tearing the scene down, and one
// frame with its characters walking. A frame is the application's whole frame (events, the
// game's tick, the drawing and the swap, after which the headless driver's commands are
// flushed, so the frame is really drawn). After the frame benchmark, the time of the game's
// update per system priority is printed as shares of it.
//
// The soak: 20,000 frames of the test level, with the resident memory at the start and at the
// end (goal: growth under 5 MB).
//
// Run: SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null build/default/bench/scene/bench_scene
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "TestLevelScene.h"
#include "ecs/core/Engine.h"
#include "engine/Game.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/LayerSettings.h"
#include "engine/steering/SteeringComponent.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "runtime/Assets.h"

namespace {

using app_testing::TestLevelScene;
using tarnwick::engine::Game;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60;

// The shell with the test level registered as its first scene; made once per run.
struct Shell {
    Shell() {
        char pattern[] = "/tmp/quendrel-bench-XXXXXX";
        storage = ::mkdtemp(pattern);
        ::setenv("QUENDREL_STORAGE_DIR", storage.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        runtime::assets::setRoot(std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets");
        platform::WindowConfig config;
        config.width = 320;
        config.height = 240;
        config.frameRate = 0;
        const char* argv[] = {"bench_scene", "-window"};
        app = std::make_unique<platform::Application>(2, argv, config, &clock);
        app->pumpEvents();
        tarnwick::engine::registerGameClasses();
        (void)TestLevelScene::staticClass();
        game = runtime::make<Game>(Game::Options{"vesker", false, {}, true});
        auto tables = tarnwick::engine::rendering::LayerSettings::createGameTables(nullptr);
        game->layerDefinitions = tables.layerDefinitions;
        game->worldLayers = tables.worldLayers;
        game->screenLayers = tables.screenLayers;
        game->registerScene("TestLevel", TestLevelScene::staticClass());
        game->start("TestLevel");
    }
    ~Shell() {
        game->_exit();
        game = nullptr;
        app.reset();
        std::filesystem::remove_all(storage);
    }
    TestLevelScene& level() { return static_cast<TestLevelScene&>(*game->currentScene); }
    // One frame of the application, a 60th of a second after the last.
    void frame() {
        clock.advance(16);
        app->runFrame();
    }

    std::string storage;
    platform::ManualClock clock;
    std::unique_ptr<platform::Application> app;
    runtime::Ref<Game> game;
};

Shell& shell() {
    static Shell s;
    return s;
}

// The crew member walks between two rooms, turning back whenever it has arrived.
void keepWalking(TestLevelScene& level, int frame) {
    static const geom::Vec2 ends[2] = {{9, -3.5}, {3, -6.5}};
    if (frame % 240 == 0)
        level.crew->get<tarnwick::engine::steering::SteeringComponent>()->arrive(ends[(frame / 240) % 2]);
}

void BM_LoadAndTearDownTheTestLevel(benchmark::State& state) {
    Shell& s = shell();
    for (auto _ : state) {
        s.game->unloadCurrentScene();  // an empty queue: the first scene, the test level, again
        benchmark::DoNotOptimize(s.game->currentScene.get());
    }
    state.counters["entities"] = static_cast<double>(s.game->engine->entityCount());
}
BENCHMARK(BM_LoadAndTearDownTheTestLevel)->Unit(benchmark::kMillisecond);

void BM_OneFrameOfTheTestLevel(benchmark::State& state) {
    Shell& s = shell();
    int frame = 0;
    for (auto _ : state) {
        keepWalking(s.level(), frame++);
        s.frame();
    }

    // The update's time per priority: the systems' walk of the engine's update, timed system
    // by system (its end-of-frame signal and the scene's hook make the rest).
    std::map<int, double> seconds;
    double total = 0;
    for (int i = 0; i < 600; ++i) {
        keepWalking(s.level(), frame++);
        ecs::core::Engine& engine = *s.game->engine;
        const auto start = Clock::now();
        {
            ecs::core::Engine::UpdatingScope updating(engine);
            for (ecs::core::System* system = engine.systems().head; system; system = system->next) {
                const auto before = Clock::now();
                system->update(kFrame);
                seconds[system->priority] += std::chrono::duration<double>(Clock::now() - before).count();
            }
        }
        engine.updateComplete.dispatch();
        s.game->currentScene->update(kFrame);
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    static bool printed = false;
    if (!printed) {
        printed = true;
        std::printf("share of the frame per system priority (%.0f us a frame):\n", total / 600 * 1e6);
        for (const auto& [priority, time] : seconds) {
            std::string names;
            for (ecs::core::System* system = s.game->engine->systems().head; system; system = system->next)
                if (system->priority == priority) names += (names.empty() ? "" : ", ") + system->getShortName();
            std::printf("  %2d  %5.1f%%  %s\n", priority, 100 * time / total, names.c_str());
        }
    }
}
BENCHMARK(BM_OneFrameOfTheTestLevel)->Unit(benchmark::kMicrosecond);

// Resident memory in MB.
double residentMegabytes() { return static_cast<double>(platform::residentBytes()) / (1024.0 * 1024.0); }

void BM_SoakOf20000Frames(benchmark::State& state) {
    Shell& s = shell();
    constexpr int kFrames = 20000;
    for (auto _ : state) {
        int frame = 0;
        for (int i = 0; i < 600; ++i) keepWalking(s.level(), frame++), s.frame();  // warmed up
        const double start = residentMegabytes();
        for (int i = 0; i < kFrames; ++i) keepWalking(s.level(), frame++), s.frame();
        const double end = residentMegabytes();
        state.counters["rss_start_MB"] = start;
        state.counters["rss_end_MB"] = end;
        std::printf("soak: resident memory %.1f MB at the start, %.1f MB after %d frames: %+.1f MB (goal: under 5 MB)\n",
                    start, end, kFrames, end - start);
    }
}
BENCHMARK(BM_SoakOf20000Frames)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
