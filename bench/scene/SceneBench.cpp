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
// Walled levels of 30², 60², 120² and 200² cells and of 100 × 80 with 40 crew members: the
// start (from no scene to the end of the first frame, which builds the waypoint graph) and a
// reload (the level torn down, loaded again and its first frame), in wall-clock time and in
// the process's processor time, and the share of the reload the cycle collections after the
// scene change take. At the end the growth exponent of both in the cells is
// printed, fitted over the square levels (processor time ∝ cells^k). One frame of the 100 × 80
// level with its 40 crew members walking and with nobody.
//
// Run: SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null build/default/bench/scene/bench_scene
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "GeneratedLevel.h"
#include "TestLevelScene.h"
#include "ecs/core/Engine.h"
#include "engine/Game.h"
#include "engine/ai/AISystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/layers/LayerSettings.h"
#include "engine/steering/SteeringComponent.h"
#include "platform/Process.h"
#include "runtime/Random.h"
#include "script/Interp.h"
#include "support/BenchShell.h"

namespace {

using app_testing::TestLevelScene;
using tarnwick::engine::Game;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60;

// The shell with the test level and the generated levels registered; made once per run, its
// game made again for each start of a generated level.
struct SceneShell : bench::Shell {
    SceneShell() : bench::Shell("bench_scene", 320, 240) {
        scene_bench::makeGeneratedMaps(assets);
        tarnwick::engine::registerGameClasses();
        (void)TestLevelScene::staticClass();
        (void)scene_bench::GeneratedLevelScene::staticClass();
        start("TestLevel");
    }
    // A new game, started with the named scene.
    void start(const std::string& scene) {
        if (game) game->_exit();
        game = runtime::make<Game>(Game::Options{"vesker", false, {}, true});
        auto tables = tarnwick::engine::rendering::LayerSettings::createGameTables(nullptr);
        game->layerDefinitions = tables.layerDefinitions;
        game->worldLayers = tables.worldLayers;
        game->screenLayers = tables.screenLayers;
        game->registerScene("TestLevel", TestLevelScene::staticClass());
        game->registerScene("Generated", scene_bench::GeneratedLevelScene::staticClass());
        game->start(scene);
    }
    TestLevelScene& level() { return static_cast<TestLevelScene&>(*game->currentScene); }
};

// Made on first use and taken down at the end of main, while the engine's own statics (the
// reusable components) still live.
std::unique_ptr<SceneShell>& shellSlot() {
    static std::unique_ptr<SceneShell> s;
    return s;
}
SceneShell& shell() {
    if (!shellSlot()) shellSlot() = std::make_unique<SceneShell>();
    return *shellSlot();
}

// The crew member walks between two rooms, turning back whenever it has arrived.
void keepWalking(TestLevelScene& level, int frame) {
    static const geom::Vec2 ends[2] = {{9, -3.5}, {3, -6.5}};
    if (frame % 240 == 0)
        level.crew->get<tarnwick::engine::steering::SteeringComponent>()->arrive(ends[(frame / 240) % 2]);
}

void BM_LoadAndTearDownTheTestLevel(benchmark::State& state) {
    SceneShell& s = shell();
    if (s.game->currentScene->getClass() != &TestLevelScene::staticClass()) s.start("TestLevel");
    for (auto _ : state) {
        s.game->unloadCurrentScene();  // an empty queue: the first scene, the test level, again
        benchmark::DoNotOptimize(s.game->currentScene.get());
    }
    state.counters["entities"] = static_cast<double>(s.game->engine->entityCount());
}
BENCHMARK(BM_LoadAndTearDownTheTestLevel)->Unit(benchmark::kMillisecond);

// Seconds of processor time (every thread of the process: the machine may be shared) per
// start and per reload of each generated level, by its cells.
struct LoadTimes {
    std::map<int, double> start, reload, withoutFirstFrame;
};
LoadTimes& loadTimes() {
    static LoadTimes t;
    return t;
}

// Wall-clock and processor seconds of the work.
struct Seconds {
    double wall = 0, cpu = 0;
    Seconds& operator+=(const Seconds& o) {
        wall += o.wall, cpu += o.cpu;
        return *this;
    }
};
double processSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
Seconds secondsOf(const std::function<void()>& work) {
    const auto begin = Clock::now();
    const double cpu = processSeconds();
    work();
    return {std::chrono::duration<double>(Clock::now() - begin).count(), processSeconds() - cpu};
}

// Arguments: the level's width and height. One start, then each iteration a reload.
void BM_WalledLevelLoad(benchmark::State& state) {
    SceneShell& s = shell();
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    scene_bench::GeneratedLevelScene::mapPath = scene_bench::writeWalledLevel(s.assets, width, height);
    const Seconds start = secondsOf([&] {
        s.start("Generated");
        s.game->update(kFrame);
    });
    if (!s.game->currentScene || !static_cast<TestLevelScene&>(*s.game->currentScene).map) {
        state.SkipWithError("the level did not load");
        return;
    }
    Seconds reloads, firstFrames;
    const script::CollectionTally before = script::collectionTally();
    for (auto _ : state) {
        reloads += secondsOf([&] { s.game->unloadCurrentScene(); });
        const Seconds frame = secondsOf([&] { s.game->update(kFrame); });
        reloads += frame;
        firstFrames += frame;
    }
    const double n = static_cast<double>(state.iterations());
    const script::CollectionTally& after = script::collectionTally();
    // The cycle collections after each scene change, as a share of the reload (wall-clock).
    const double collectShare = (after.seconds - before.seconds) / reloads.wall;
    state.counters["collect_share"] = collectShare;
    state.counters["collect_nodes"] = static_cast<double>(after.nodes - before.nodes) / n;
    std::printf("%d x %d: cycle collections of a reload: %.1f %% of it, %.0f nodes walked\n", width, height,
                100 * collectShare, static_cast<double>(after.nodes - before.nodes) / n);
    state.counters["start_ms"] = start.wall * 1e3;
    state.counters["start_cpu_ms"] = start.cpu * 1e3;
    state.counters["reload_ms"] = reloads.wall / n * 1e3;
    state.counters["reload_cpu_ms"] = reloads.cpu / n * 1e3;
    // Of which the first frame, which builds the waypoint graph's arcs.
    state.counters["first_frame_cpu_ms"] = firstFrames.cpu / n * 1e3;
    state.counters["entities"] = static_cast<double>(s.game->engine->entityCount());
    if (width == height) {
        loadTimes().start[width * height] = start.cpu;
        loadTimes().reload[width * height] = reloads.cpu / n;
        loadTimes().withoutFirstFrame[width * height] = (reloads.cpu - firstFrames.cpu) / n;
    }
}
BENCHMARK(BM_WalledLevelLoad)
    ->Args({30, 30})
    ->Args({60, 60})
    ->Args({120, 120})
    ->Args({200, 200})
    ->Args({100, 80})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The least-squares slope of log time over log cells.
double growthExponent(const std::map<int, double>& times) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [cells, seconds] : times) {
        const double x = std::log(cells), y = std::log(seconds);
        n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// The frame's time per system priority over some frames: the systems' walk of the engine's
// update, timed system by system (its end-of-frame signal and the scene's hook make the rest).
struct FrameShares {
    std::map<int, double> seconds;  // by priority
    double total = 0;
};
FrameShares timeBySystem(SceneShell& s, int frames, const std::function<void()>& beforeEach) {
    FrameShares out;
    for (int i = 0; i < frames; ++i) {
        beforeEach();
        ecs::core::Engine& engine = *s.game->engine;
        const auto start = Clock::now();
        {
            ecs::core::Engine::UpdatingScope updating(engine);
            for (ecs::core::System* system = engine.systems().head; system; system = system->next) {
                const auto before = Clock::now();
                system->update(kFrame);
                out.seconds[system->priority] += std::chrono::duration<double>(Clock::now() - before).count();
            }
        }
        engine.updateComplete.dispatch();
        s.game->currentScene->update(kFrame);
        out.total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    return out;
}

// Each crew member whose plan is done is sent to a random waypoint and on to a point beside
// it: a search over the graph and a "gotoCoordinates" step, as a player's order makes them.
void keepCrewWalking(tarnwick::engine::ai::AISystem& planner) {
    namespace ai = tarnwick::engine::ai;
    if (planner.waypointList.empty()) return;
    for (ai::AIComponentNode* n : planner.nodes()) {
        if (n->ai->currentPlan && !n->ai->currentPlan->empty()) continue;
        auto* start = planner.findNearestWaypointNode(n->entity->get<tarnwick::engine::core::TransformComponent>()->get_position());
        if (!start) continue;
        const auto pick = static_cast<std::size_t>(runtime::random() * static_cast<double>(planner.waypointList.size()));
        ai::WaypointNodeBase* to = planner.waypointList[pick];
        const geom::Vec2 at = to->transformComponent()->get_position();
        auto toWaypoint = runtime::newRecord();
        toWaypoint->set("waypoint", runtime::Value(to->waypointComponent()->aiNode));
        auto walk = runtime::newRecord();
        walk->set("name", "gotoWaypoint");
        walk->set("params", runtime::Value(toWaypoint));
        auto point = runtime::newRecord();
        point->set("x", at.x + 0.3);
        point->set("y", at.y);
        auto beside = runtime::newRecord();
        beside->set("name", "gotoCoordinates");
        beside->set("params", runtime::Value(point));
        auto goal = runtime::newRecord();
        goal->set("name", "walk");
        goal->set("steps", runtime::Value(runtime::newArray({runtime::Value(walk), runtime::Value(beside)})));
        if (auto plan = planner.solveState(goal.get(), start->waypointComponent()->aiNode.get(), n->entity, nullptr)) {
            n->ai->forceNewState(plan, "walk");
            n->ai->checkState = false;
        }
    }
}

// One frame of the 100 × 80 walled level, argument: its crew, kept walking (the sending is
// part of the frame), after 600 frames under way. The planner's graph is counted before and
// after the timed frames: it must not grow with them.
void BM_FrameOfTheWalledLevel(benchmark::State& state) {
    SceneShell& s = shell();
    scene_bench::GeneratedLevelScene::walkers = static_cast<int>(state.range(0));
    scene_bench::GeneratedLevelScene::mapPath = scene_bench::writeWalledLevel(s.assets, 100, 80);
    s.start("Generated");
    scene_bench::GeneratedLevelScene::walkers = 40;
    auto* planner = s.game->engine->getSystem<tarnwick::engine::ai::AISystem>();
    if (!planner) {
        state.SkipWithError("the level has no planner");
        return;
    }
    runtime::setRandomSeed(26);
    auto frame = [&] {
        keepCrewWalking(*planner);
        s.game->update(kFrame);
    };
    for (int i = 0; i < 600; ++i) frame();
    const double nodesBefore = planner->decisionGraph->size();
    for (auto _ : state) frame();
    state.counters["graph_nodes_before"] = nodesBefore;
    state.counters["graph_nodes_after"] = planner->decisionGraph->size();
    // Of the frame, the systems of the planner's priority (the planner alone in the game).
    const FrameShares shares = timeBySystem(s, 300, [&] { keepCrewWalking(*planner); });
    state.counters["planner_us"] = shares.seconds.at(planner->priority) / 300 * 1e6;
    state.counters["systems_us"] = shares.total / 300 * 1e6;
    state.SetLabel(std::to_string(state.range(0)) + " walkers, 100 x 80 level");
}
BENCHMARK(BM_FrameOfTheWalledLevel)->Arg(40)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_OneFrameOfTheTestLevel(benchmark::State& state) {
    SceneShell& s = shell();
    if (s.game->currentScene->getClass() != &TestLevelScene::staticClass()) s.start("TestLevel");
    int frame = 0;
    for (auto _ : state) {
        keepWalking(s.level(), frame++);
        s.frame();
    }

    const FrameShares shares = timeBySystem(s, 600, [&] { keepWalking(s.level(), frame++); });
    const std::map<int, double>& seconds = shares.seconds;
    const double total = shares.total;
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
    SceneShell& s = shell();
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

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    shellSlot().reset();
    if (loadTimes().start.size() > 1)
        std::printf("walled levels, growth exponent in the cells: start %.2f, reload %.2f, reload without its "
                    "first frame %.2f\n",
                    growthExponent(loadTimes().start), growthExponent(loadTimes().reload),
                    growthExponent(loadTimes().withoutFirstFrame));
    benchmark::Shutdown();
    return 0;
}
