// The game's own levels as the player enters them, with a crew, on the main class over the
// project's assets and the offscreen window at 1280 × 800, each with the new save's crew as the
// mission's crew (Kiosk Snag, in assets/maps/tutorial_kiosk, is the first heist). Per level:
//   - Load: from the call to load it to the end of the frame in which it is the current scene
//     (the last scene's end, the level's start and its first frame), in ms (goal: under 300 ms);
//   - Simulated: the game's update without drawing (every system but the render system, the
//     engine's end-of-frame signal, the scene's update), as frames a second (goal: at least
//     2,000) and heap allocations a frame; after it, the systems that take the most of it;
//   - Drawn: the application's whole frame, drawn by the software GL driver and flushed, in ms
//     of wall-clock time (goal: at most 16.7 ms), with the peak resident memory so far; after
//     it, the GL clears (of them, the window's) and render-target binds a frame over ten frames
//     after thirty more (the light measurement draws every fifth frame, into one of its two
//     sets of targets in turn), and the clears and draws per target.
//   - Floor: one draw a frame, as little as a drawn frame can be: the stage's clear, one
//     window-sized textured quad through a sprite batch, and the swap, in ms; each level's drawn
//     frame gives its ratio to it ("of_floor").
// The simulated and drawn frames run the level as played: its ready prompt answered, so every
// guard, civilian and camera is at work ("guards" counts the guards).
// Each prints its ratio to the goal ("of_goal": at most 1 meets a time's goal, at least 1 the
// frames a second's). At the end, the process's peak resident memory (goal: under 200 MB).
//
// Run: SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null build/default/bench/scene/bench_levels
//      (--benchmark_filter=Kiosk for one level; 'Floor|Drawn/Kiosk' for its drawn frame beside the
//      floor)
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/game/TeamComponent.h"
#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/gpu/Texture.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "heist/TheQuendrel.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/scenes/LevelScenes.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "platform/Window.h"
#include "support/BenchAllocations.h"
#include "support/BenchShell.h"
#include "support/GlCalls.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60;
constexpr double kFramesGoal = 2000, kLoadGoalMs = 300, kDrawnGoalMs = 1000.0 / 60, kPeakGoalMB = 200;

std::unique_ptr<bench::Shell>& shellSlot() {
    static std::unique_ptr<bench::Shell> s;
    return s;
}

bool isCurrent(const bench::Shell& s, const std::string& level) {
    return s.game->currentScene && s.game->currentScene->name == level;
}

std::string& startedLevel();

// Loads the level and runs frames until it is current; false when it never is.
bool enter(bench::Shell& s, const std::string& level) {
    startedLevel().clear();
    s.game->loadScene(level);
    for (int i = 0; i < 10; ++i) {
        s.frame();
        if (isCurrent(s, level)) return true;
    }
    return false;
}

// The crew the first heist brought, made the mission's crew of every later level.
void keepTheCrew(bench::Shell& s) {
    using vesker::systems::GoonManagementSystem;
    auto* goons = s.game->engine ? s.game->engine->getSystem<GoonManagementSystem>() : nullptr;
    if (!goons || !GoonManagementSystem::missionGoons.empty()) return;
    for (const runtime::Value& name : goons->allGoons->items)
        GoonManagementSystem::missionGoons.push_back(runtime::toString(name));
}

// The shell with the main class on a new save, its crew made the mission's crew (learnt in a
// first level, whose spawns create the new save's crew); made on first use.
bench::Shell& shell() {
    if (shellSlot()) return *shellSlot();
    shellSlot() = std::make_unique<bench::Shell>("bench_levels", 1280, 800);
    bench::Shell& s = *shellSlot();
    vesker::registerTheQuendrelClasses();
    s.game = runtime::make<vesker::TheQuendrel>();
    s.game->startNewSave();
    if (enter(s, std::string(vesker::scenes::levelTable().front().name))) keepTheCrew(s);
    return s;
}

// The level whose ready prompt was answered since it was last entered; empty after an entry.
std::string& startedLevel() {
    static std::string level;
    return level;
}

// Answers the level's ready prompt as the player's first click does: the level runs from then on.
void start(bench::Shell& s, const std::string& level) {
    if (startedLevel() == level) return;
    startedLevel() = level;
    auto* hud = s.game->engine->getSystem<vesker::ui::VeskerHUDSystem>();
    if (!hud) return;
    for (int i = 0; i < 120 && !hud->ready; ++i) s.frame();
    if (hud->ready) hud->readyClicked(nullptr);
    s.frame();
}

// The level current (entered when it is not) and started, or false with the benchmark skipped.
bool ready(benchmark::State& state, bench::Shell& s, const std::string& level) {
    if (isCurrent(s, level) || enter(s, level)) {
        keepTheCrew(s);
        start(s, level);
        return true;
    }
    state.SkipWithError(("the level " + level + " did not load").c_str());
    return false;
}

// Wall-clock seconds of the benchmark loop, each iteration one call of `work`.
template <class Work>
double secondsOf(benchmark::State& state, Work&& work) {
    const auto start = Clock::now();
    for (auto _ : state) work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double crewCount(bench::Shell& s) { return static_cast<double>(s.game->engine->getEntitiesByTag("goon").size()); }

// The guards at work: the police's team's characters with a brain (the police come only when called).
double guardCount(bench::Shell& s) {
    int guards = 0;
    for (ecs::core::Entity* e = s.game->engine->entities().head; e; e = e->next) {
        auto* team = e->get<tarnwick::engine::game::TeamComponent>();
        auto* ai = e->get<tarnwick::engine::ai::AIComponent>();
        if (team && team->name == "cops" && ai && ai->enabled()) ++guards;
    }
    return guards;
}

void load(benchmark::State& state, const std::string& level) {
    bench::Shell& s = shell();
    double ms = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!enter(s, level)) {
            state.SkipWithError(("the level " + level + " did not load").c_str());
            return;
        }
        ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    keepTheCrew(s);
    ms /= static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["of_goal"] = ms / kLoadGoalMs;
    state.counters["entities"] = static_cast<double>(s.game->engine->entityCount());
    state.counters["crew"] = crewCount(s);
}

// Seconds per system over the frames timed, by the system.
using SystemTimes = std::map<ecs::core::System*, double>;

// The level's render system, looked up once per benchmark rather than in every frame timed.
ecs::core::System* rendererOf(bench::Shell& s) {
    return s.game->engine->getSystem<tarnwick::engine::rendering::RenderSystem>();
}

// One frame of the game's update as Game::update runs it, the render system (`renderer`) left
// out; each system timed into `times` when given.
void simulatedFrame(bench::Shell& s, ecs::core::System* renderer, SystemTimes* times) {
    ecs::core::Engine& engine = *s.game->engine;
    {
        ecs::core::Engine::UpdatingScope updating(engine);
        for (ecs::core::System* system = engine.systems().head; system; system = system->next) {
            if (system == renderer) continue;
            const auto start = times ? Clock::now() : Clock::time_point();
            system->update(kFrame);
            if (times) (*times)[system] += std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    engine.updateComplete.dispatch();
    if (s.game->currentScene) s.game->currentScene->update(kFrame);
}

// The systems that took the most of the frames, with their µs a frame.
void printCostliest(const SystemTimes& times, int frames, const std::string& level) {
    std::vector<std::pair<double, ecs::core::System*>> order;
    for (const auto& [system, seconds] : times) order.emplace_back(seconds, system);
    std::sort(order.rbegin(), order.rend());
    std::printf("%s, the costliest systems (us a frame):", level.c_str());
    for (std::size_t i = 0; i < std::min<std::size_t>(6, order.size()); ++i)
        std::printf(" %s %.1f%s", order[i].second->getShortName().c_str(), order[i].first / frames * 1e6,
                    i + 1 < std::min<std::size_t>(6, order.size()) ? "," : "\n");
}

void simulated(benchmark::State& state, const std::string& level) {
    bench::Shell& s = shell();
    if (!ready(state, s, level)) return;
    const long before = bench::allocations();
    ecs::core::System* renderer = rendererOf(s);
    const double seconds = secondsOf(state, [&] { simulatedFrame(s, renderer, nullptr); });
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(bench::allocations() - before) / frames;
    state.counters["fps"] = frames / seconds;
    state.counters["of_goal"] = frames / seconds / kFramesGoal;
    state.counters["crew"] = crewCount(s);
    state.counters["guards"] = guardCount(s);
    static std::set<std::string> printed;  // the benchmark runs more than once to size its loop
    if (!printed.insert(level).second) return;
    SystemTimes times;
    for (int i = 0; i < 300; ++i) simulatedFrame(s, renderer, &times);
    printCostliest(times, 300, level);
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // the kernel counts in KiB
}

// The one-draw frame's ms, once measured.
double& floorMs() {
    static double ms = 0;
    return ms;
}

void floorFrame(benchmark::State& state) {
    namespace rendering = tarnwick::engine::rendering;
    bench::Shell& s = shell();
    rendering::RenderingContext* context = s.game->get_context();
    if (!context) {
        state.SkipWithError("no rendering context");
        return;
    }
    constexpr int kW = 1280, kH = 800;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kW) * kH * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
    rendering::Texture picture(*context, std::make_shared<rendering::Image>(kW, kH, std::move(pixels)));
    rendering::SpriteBatch batch(*context, 1);
    batch.resize(kW, kH);
    batch.setViewPositionAndScale({0, 0}, {1, 1});
    const std::array<float, 8> corners{-kW / 2.0f, kH / 2.0f, -kW / 2.0f, -kH / 2.0f,
                                       kW / 2.0f,  -kH / 2.0f, kW / 2.0f, kH / 2.0f};
    const std::array<float, 8> uvs{0, 0, 0, 1, 1, 1, 1, 0};
    const float white = static_cast<float>(tarnwick::util::MathUtils::colorToFloat(255, 255, 255, 255));
    const double ms = secondsOf(state, [&] {
                          glClearColor(0, 0, 0, 1);
                          glClear(GL_COLOR_BUFFER_BIT);
                          batch.begin();
                          batch.addSprite(&picture, geom::Mat23(), corners, uvs, white);
                          batch.end();
                          s.app->window().swap();
                      }) *
                      1e3 / static_cast<double>(state.iterations());
    batch.destroy();
    picture.destroy();
    floorMs() = ms;
    state.counters["ms"] = ms;
}

void drawn(benchmark::State& state, const std::string& level) {
    bench::Shell& s = shell();
    if (!ready(state, s, level)) return;
    const double ms = secondsOf(state, [&] { s.frame(); }) * 1e3 / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["of_goal"] = ms / kDrawnGoalMs;
    if (floorMs() > 0) state.counters["of_floor"] = ms / floorMs();
    state.counters["guards"] = guardCount(s);
    state.counters["peak_mb"] = peakMegabytes();
    static std::set<std::string> printed;  // the benchmark runs more than once to size its loop
    if (!printed.insert(level).second) return;
    // Counted once the level has settled: its first frames make and first clear its targets
    // (the benchmark's first run, which prints, times a single frame).
    for (int i = 0; i < 30; ++i) s.frame();
    constexpr int kFrames = 10;
    bench::GlCalls calls;
    for (int i = 0; i < kFrames; ++i) s.frame();
    std::printf("%s, a drawn frame's GL calls: %.1f clears (%.1f of the window), %.1f target binds; clears by target:",
                level.c_str(), calls.clears / double(kFrames), calls.windowClears / double(kFrames),
                calls.binds / double(kFrames));
    for (const auto& [target, clears] : calls.clearsByTarget) std::printf(" %u: %d", target, clears);
    std::printf("; draws by target:");
    for (const auto& [target, draws] : calls.drawsByTarget) std::printf(" %u: %d", target, draws);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("Floor/OneDraw", floorFrame)->MinTime(0.5)->UseRealTime()->Unit(benchmark::kMillisecond);
    for (const vesker::scenes::LevelEntry& entry : vesker::scenes::levelTable()) {
        const std::string level(entry.name);
        benchmark::RegisterBenchmark(("Load/" + level).c_str(), load, level)->Iterations(3)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Simulated/" + level).c_str(), simulated, level)
            ->MinTime(0.5)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Drawn/" + level).c_str(), drawn, level)
            ->MinTime(0.5)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    shellSlot().reset();
    const double peak = peakMegabytes();
    std::printf("peak resident memory %.1f MB, %.2f of the goal of %.0f MB\n", peak, peak / kPeakGoalMB, kPeakGoalMB);
    benchmark::Shutdown();
    return 0;
}
