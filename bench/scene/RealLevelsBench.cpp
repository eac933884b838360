// The game's own levels as the player enters them, with a crew, on the main class over the
// project's assets and the offscreen window at 1280 × 800, each with the new save's crew as the
// mission's crew (Kiosk Snag, in assets/maps/tutorial_kiosk, is the first heist). Per level:
//   - Load: from the call to load it to the end of the frame in which it is the current scene
//     (the last scene's end, the level's start and its first frame), in ms (goal: under 300 ms);
//   - Simulated: the game's update without drawing (every system but the render system, the
//     engine's end-of-frame signal, the scene's update), as frames a second (goal: at least
//     2,000) and heap allocations a frame; after it, the systems that take the most of it;
//   - Drawn: the application's whole frame, drawn by the software GL driver and finished, in ms
//     of wall-clock time (goal: at most 16.7 ms), round by round beside two peers: the floor
//     ("floor_ms", "of_floor": one draw a frame, as little as a drawn frame can be: the stage's
//     clear, one window-sized textured quad through a sprite batch, and the swap) and the same
//     passes in plain GL ("plain_gl_ms", "of_plain_gl": PlainLevelPasses.h), with the peak
//     resident memory so far; after it, the plain passes one by one and their quads, the GL
//     clears (of them, the window's) and render-target binds a frame over ten frames after
//     thirty more (the light measurement draws every fifth frame, into one of its two sets of
//     targets in turn), and the clears and draws per target.
//     QUENDREL_BENCH_FILTERED_COMPOSE=1 composes every frame filtered (the compose of old).
//   - Floor: the floor alone, in ms.
// The simulated and drawn frames run the level as played: its ready prompt answered, so every
// guard, civilian and camera is at work ("guards" counts the guards).
// Each prints its ratio to the goal ("of_goal": at most 1 meets a time's goal, at least 1 the
// frames a second's). At the end, the process's peak resident memory (goal: under 200 MB).
//
// QUENDREL_BENCH_STAND_IN=1 makes Central BB Bank the stand-in of the large plans (80 x 60 cells,
// writeStandIn). Run: SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null build/default/bench/scene/bench_levels
//      (--benchmark_filter=Kiosk for one level; 'Floor|Drawn/Kiosk' for its drawn frame beside the
//      floor)
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/game/TeamComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/gpu/Texture.h"
#include "engine/rendering/layers/LightmapLightingSystem.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "heist/TheQuendrel.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/scenes/LevelScenes.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "platform/Window.h"
#include "runtime/Json.h"
#include "support/BenchAllocations.h"
#include "support/BenchShell.h"
#include "support/GlCalls.h"
#include "PlainLevelPasses.h"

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

// The stand-in of the large plans to come: Central BB Bank's own floor and walls repeated over a
// plan of 80 x 60 cells, its objects (crew, guards, loot, car) where they were, written into the
// shell's scratch asset root in place of its map (QUENDREL_BENCH_STAND_IN=1; the project's maps
// are not touched).
constexpr const char* kStandInFolder = "big_bank";
constexpr int kStandInWidth = 80, kStandInHeight = 60;

void writeStandIn(const std::filesystem::path& assets) {
    namespace fs = std::filesystem;
    const fs::path maps = fs::read_symlink(assets / "maps");
    fs::remove(assets / "maps");
    fs::create_directories(assets / "maps");
    for (const auto& entry : fs::directory_iterator(maps)) {
        if (entry.path().filename() != kStandInFolder) {
            fs::create_directory_symlink(entry.path(), assets / "maps" / entry.path().filename());
            continue;
        }
        const fs::path folder = assets / "maps" / kStandInFolder;
        fs::create_directories(folder);
        for (const auto& file : fs::directory_iterator(entry.path()))
            if (file.path().extension() != ".json" || file.path().filename() == "info.json")
                fs::create_symlink(file.path(), folder / file.path().filename());
        const fs::path plan = entry.path() / (std::string(kStandInFolder) + ".json");
        std::ifstream in(plan);
        runtime::json::Json map = runtime::json::Json::parse(in);
        const int w = map["width"].get<int>(), h = map["height"].get<int>();
        for (runtime::json::Json& layer : map["layers"]) {
            if (layer["type"] != "tilelayer") continue;
            runtime::json::Json data = runtime::json::Json::array();
            for (int y = 0; y < kStandInHeight; ++y)
                for (int x = 0; x < kStandInWidth; ++x) data.push_back(layer["data"][static_cast<std::size_t>((y % h) * w + x % w)]);
            layer["data"] = data;
            layer["width"] = kStandInWidth;
            layer["height"] = kStandInHeight;
        }
        map["width"] = kStandInWidth;
        map["height"] = kStandInHeight;
        std::ofstream(folder / plan.filename()) << map.dump();
    }
}

// The shell with the main class on a new save, its crew made the mission's crew (learnt in a
// first level, whose spawns create the new save's crew); made on first use.
bench::Shell& shell() {
    if (shellSlot()) return *shellSlot();
    shellSlot() = std::make_unique<bench::Shell>("bench_levels", 1280, 800);
    bench::Shell& s = *shellSlot();
    if (std::getenv("QUENDREL_BENCH_STAND_IN")) {
        writeStandIn(s.assets);
        std::printf("Central BB Bank is the stand-in of %d x %d cells\n", kStandInWidth, kStandInHeight);
    }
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

// Per level, the drawn frame's, the floor's and the plain passes' ms, for the summary.
struct DrawnFigures {
    double ms = 0, floorMs = 0, plainMs = 0;
};
std::map<std::string, DrawnFigures>& drawnFigures() {
    static std::map<std::string, DrawnFigures> f;
    return f;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // the kernel counts in KiB
}

// The floor: one draw a frame, as little as a drawn frame can be (the stage's clear, one
// window-sized textured quad through a sprite batch, the swap).
struct FloorFrame {
    static constexpr int kW = 1280, kH = 800;
    explicit FloorFrame(tarnwick::engine::rendering::RenderingContext& context)
        : picture(context, std::make_shared<tarnwick::engine::rendering::Image>(kW, kH, pixels())), batch(context, 1) {
        batch.resize(kW, kH);
        batch.setViewPositionAndScale({0, 0}, {1, 1});
    }
    ~FloorFrame() {
        batch.destroy();
        picture.destroy();
    }
    static std::vector<std::uint8_t> pixels() {
        std::vector<std::uint8_t> p(static_cast<std::size_t>(kW) * kH * 4);
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 7);
        return p;
    }
    void draw(bench::Shell& s) {
        static constexpr std::array<float, 8> corners{-kW / 2.0f, kH / 2.0f, -kW / 2.0f, -kH / 2.0f,
                                                      kW / 2.0f,  -kH / 2.0f, kW / 2.0f, kH / 2.0f};
        static constexpr std::array<float, 8> uvs{0, 0, 0, 1, 1, 1, 1, 0};
        const float white = static_cast<float>(tarnwick::util::MathUtils::colorToFloat(255, 255, 255, 255));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        batch.begin();
        batch.addSprite(&picture, geom::Mat23(), corners, uvs, white);
        batch.end();
        s.app->window().swap();
    }
    tarnwick::engine::rendering::Texture picture;
    tarnwick::engine::rendering::SpriteBatch batch;
};

std::unique_ptr<FloorFrame>& floorSlot() {
    static std::unique_ptr<FloorFrame> f;
    return f;
}

FloorFrame* floorOf(bench::Shell& s) {
    if (!floorSlot())
        if (auto* context = s.game->get_context()) floorSlot() = std::make_unique<FloorFrame>(*context);
    return floorSlot().get();
}

void floorFrame(benchmark::State& state) {
    bench::Shell& s = shell();
    FloorFrame* floor = floorOf(s);
    if (!floor) {
        state.SkipWithError("no rendering context");
        return;
    }
    const double ms = secondsOf(state, [&] { floor->draw(s); }) * 1e3 / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
}

// The process's resident memory now and at its peak so far, in MB (the kernel's VmRSS, VmHWM).
std::pair<double, double> residentMegabytes() {
    double now = 0, peak = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            long kb = 0;
            if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) now = static_cast<double>(kb) / 1024;
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) peak = static_cast<double>(kb) / 1024;
        }
        std::fclose(f);
    }
    return {now, peak};
}

// One visit: the scene loaded as the game loads it, timed to the end of the first frame it draws
// as the current scene, with the pictures decoded meanwhile; none when it never became current.
struct Visit {
    double ms = 0;
    long long decodes = 0;
    double firstFrameMs = 0;  // of ms: the first frame drawn
};
std::optional<Visit> visit(bench::Shell& s, const std::string& scene) {
    const long long decodes = tarnwick::engine::rendering::Image::decodes;
    const auto start = Clock::now();
    if (!enter(s, scene)) return std::nullopt;
    const auto entered = Clock::now();
    s.frame();
    glFinish();
    const auto end = Clock::now();
    return Visit{std::chrono::duration<double, std::milli>(end - start).count(),
                 tarnwick::engine::rendering::Image::decodes - decodes,
                 std::chrono::duration<double, std::milli>(end - entered).count()};
}

// Every scene twice in one process (the title, the city map, the 25 places, then all again):
// each visit's load, the pictures it decoded and the resident memory after it and at the peak,
// so that a scene whose second visit holds more than its first shows (goal: no growth from one
// visit of a scene to the next, under 200 MB throughout).
void everySceneTwice(benchmark::State& state) {
    bench::Shell& s = shell();
    std::vector<std::string> scenes{"Splash", "Map"};
    for (const vesker::scenes::LevelEntry& entry : vesker::scenes::levelTable()) scenes.emplace_back(entry.name);
    std::map<std::string, double> first;
    double growth = 0, peak = 0;
    std::string grew;
    for (auto _ : state) {
        for (int round = 0; round < 2; ++round)
            for (const std::string& scene : scenes) {
                const std::optional<Visit> v = visit(s, scene);
                if (!v) {
                    state.SkipWithError(("the scene " + scene + " did not load").c_str());
                    return;
                }
                keepTheCrew(s);
                for (int i = 0; i < 30; ++i) s.frame();  // a second of it
                const auto [now, high] = residentMegabytes();
                std::printf("visit %d of %s: load %.0f ms (its first frame %.0f ms), %lld pictures decoded, resident "
                            "%.1f MB, peak %.1f MB\n",
                            round + 1, scene.c_str(), v->ms, v->firstFrameMs, v->decodes, now, high);
                peak = std::max(peak, high);
                if (round == 0) {
                    first[scene] = now;
                } else if (now - first[scene] > growth) {
                    growth = now - first[scene];
                    grew = scene;
                }
            }
    }
    state.counters["peak_mb"] = peak;
    state.counters["of_goal"] = peak / kPeakGoalMB;
    state.counters["most_growth_mb"] = growth;
    std::printf("every scene twice: peak %.1f MB (%.2f of the goal), the most a second visit held beyond the first "
                "%.1f MB (%s)\n",
                peak, peak / kPeakGoalMB, growth, grew.empty() ? "none" : grew.c_str());
}

// 500 level visits: 20 rounds over the 25 places, one after the other as the bench's loads go;
// per place its load's minimum, median and maximum, then the slowest of all and how many took
// longer than the goal (300 ms), with the pictures decoded after the first round (goal: none,
// the sheets are kept).
void fiveHundredVisits(benchmark::State& state) {
    bench::Shell& s = shell();
    constexpr int kRounds = 20;
    std::map<std::string, std::vector<double>> times;
    std::vector<std::string> order;
    long long laterDecodes = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round)
            for (const vesker::scenes::LevelEntry& entry : vesker::scenes::levelTable()) {
                const std::string level(entry.name);
                const std::optional<Visit> v = visit(s, level);
                if (!v) {
                    state.SkipWithError(("the level " + level + " did not load").c_str());
                    return;
                }
                keepTheCrew(s);
                if (round == 0) order.push_back(level);
                if (round > 0) laterDecodes += v->decodes;
                times[level].push_back(v->ms);
            }
    }
    double slowest = 0;
    int over = 0, visits = 0, stalled = 0;
    for (const std::string& level : order) {
        std::vector<double>& t = times[level];
        std::sort(t.begin(), t.end());
        std::printf("%s, load over %zu visits: min %.0f ms, median %.0f ms, max %.0f ms\n", level.c_str(), t.size(),
                    t.front(), t[t.size() / 2], t.back());
        slowest = std::max(slowest, t.back());
        for (double ms : t) over += ms >= kLoadGoalMs ? 1 : 0;
        for (double ms : t) stalled += ms >= 1.5 * t[t.size() / 2] ? 1 : 0;
        visits += static_cast<int>(t.size());
    }
    // A visit that waited on something outside the load (the disk, the machine) stands out from
    // its own place's others.
    std::printf("%d of the %d visits took 1.5 times their place's median or longer\n", stalled, visits);
    std::printf("%d level visits: the slowest %.0f ms (%.2f of the goal), %d of them %.0f ms or longer, %lld pictures "
                "decoded after the first round\n",
                visits, slowest, slowest / kLoadGoalMs, over, kLoadGoalMs, laterDecodes);
    state.counters["slowest_ms"] = slowest;
    state.counters["of_goal"] = slowest / kLoadGoalMs;
    state.counters["over_goal"] = over;
    state.counters["stalled"] = stalled;
    state.counters["later_decodes"] = static_cast<double>(laterDecodes);
}

// The level's cameras as the lighting system composes them: the world camera, the lights
// camera whose hook composes, and the screen camera.
struct LevelCameras {
    tarnwick::engine::rendering::CameraComponent *world = nullptr, *lights = nullptr, *screen = nullptr;
    tarnwick::engine::rendering::LightmapLightingSystem* lighting = nullptr;
};

LevelCameras camerasOf(bench::Shell& s) {
    namespace rendering = tarnwick::engine::rendering;
    LevelCameras c;
    auto* cameras = s.game->engine->getSystem<rendering::CameraSystem>();
    c.lighting = s.game->engine->getSystem<rendering::LightmapLightingSystem>();
    if (!cameras || !c.lighting) return c;
    c.world = c.lighting->mainCamera.get();
    c.screen = cameras->screen.get();
    for (rendering::CameraComponent* camera : cameras->depthSortedCameras)
        if (camera != c.world && camera->afterRender && camera->frameBuffer) c.lights = camera;
    return c;
}

// What the plain passes cost one by one over 20 frames (each ended with glFinish), and their
// quads: where the drawn frame's time goes whatever the engine does.
void printPlainPasses(bench::PlainLevelPasses& plain, const std::string& level) {
    double seconds[5] = {};
    constexpr int kFrames = 20;
    for (int i = 0; i < kFrames; ++i) {
        auto last = Clock::now();
        plain.frame([&](int pass) {
            const auto now = Clock::now();
            seconds[pass] += std::chrono::duration<double>(now - last).count();
            last = now;
        });
    }
    std::printf("%s, the plain passes (ms a frame):", level.c_str());
    for (int i = 0; i < 5; ++i)
        std::printf(" %s %.2f%s", bench::PlainLevelPasses::kPassNames[i], seconds[i] * 1e3 / kFrames, i < 4 ? "," : "");
    std::printf("; quads: world %d, height map %d, lights %d, screen %d\n", plain.worldQuads, plain.heightQuads,
                plain.lightQuads, plain.screenQuads);
}

// The level's drawn frame, the floor and the same passes in plain GL in turn, round by round
// (each round's first changes), so that the machine's load moves the three alike; each ended
// by glFinish, as the driver draws on threads of its own.
void drawn(benchmark::State& state, const std::string& level) {
    bench::Shell& s = shell();
    if (!ready(state, s, level)) return;
    FloorFrame* floor = floorOf(s);
    const LevelCameras cameras = camerasOf(s);
    if (!floor || !cameras.world || !cameras.lights) {
        state.SkipWithError("the level has no lit cameras");
        return;
    }
    // QUENDREL_BENCH_FILTERED_COMPOSE=1: every frame composed through the filtered shader.
    cameras.lighting->texelCompose = !std::getenv("QUENDREL_BENCH_FILTERED_COMPOSE");
    s.frame();
    bench::PlainLevelPasses plain(*s.game->engine->getSystem<tarnwick::engine::rendering::RenderSystem>(),
                                  *cameras.lighting, *cameras.world, *cameras.lights, cameras.screen, FloorFrame::kW,
                                  FloorFrame::kH);
    const std::function<void()> work[3] = {[&] { s.frame(); }, [&] { floor->draw(s); },
                                           [&] {
                                               plain.frame();
                                               s.app->window().swap();
                                           }};
    double seconds[3] = {};
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            const int which = (round + k) % 3;
            const auto start = Clock::now();
            work[which]();
            glFinish();  // each pays for its own drawing, not for the one before
            seconds[which] += std::chrono::duration<double>(Clock::now() - start).count();
        }
        ++round;
    }
    const double n = static_cast<double>(state.iterations());
    const double ms = seconds[0] * 1e3 / n, floorMs = seconds[1] * 1e3 / n, plainMs = seconds[2] * 1e3 / n;
    state.counters["ms"] = ms;
    state.counters["of_goal"] = ms / kDrawnGoalMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["of_floor"] = ms / floorMs;
    state.counters["plain_gl_ms"] = plainMs;
    state.counters["of_plain_gl"] = ms / plainMs;
    state.counters["guards"] = guardCount(s);
    state.counters["peak_mb"] = peakMegabytes();
    drawnFigures()[level] = {ms, floorMs, plainMs};
    static std::set<std::string> passesPrinted;  // the benchmark runs more than once to size its loop
    if (passesPrinted.insert(level).second) printPlainPasses(plain, level);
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
    benchmark::RegisterBenchmark("Visits/EverySceneTwice", everySceneTwice)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Visits/FiveHundredLevels", fiveHundredVisits)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    floorSlot().reset();
    shellSlot().reset();
    const double peak = peakMegabytes();
    std::printf("peak resident memory %.1f MB, %.2f of the goal of %.0f MB\n", peak, peak / kPeakGoalMB, kPeakGoalMB);
    benchmark::Shutdown();
    return 0;
}
