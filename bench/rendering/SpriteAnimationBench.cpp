// Animation stepping of 10,000 sprites per frame, as the render layers do it each frame:
// `step` on every sprite with the frame time, looping walk cycles of the generated character
// atlas at staggered start times and rates, so passes end (and completions run) every frame.
// Reported per sprite ("ns/sprite") with the heap allocations per frame ("allocs/frame", 0
// while playing). A second case lets every sprite's pass end on a queued animation change.
//
// Run: SDL_VIDEODRIVER=offscreen build-*/bench/rendering/bench_sprites --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/sprites/SparrowTilesheet.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/services/GameServices.h"
#include "platform/Application.h"
#include "runtime/Assets.h"
#include "runtime/Objects.h"

namespace {
std::atomic<long long> allocations{0};
}  // namespace

// Counts every allocation of the program; the replacements pair malloc with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace tarnwick::engine;
using namespace tarnwick::engine::rendering;

namespace {

constexpr int kSprites = 10000;

struct Scene {
    std::unique_ptr<platform::Application> app;
    std::unique_ptr<RenderingContext> context;
    GameServices services;
    std::unique_ptr<SpritesheetManager> manager;
    std::vector<runtime::Ref<SpriteComponent>> sprites;  // walking characters
    std::vector<runtime::Ref<SpriteComponent>> runners;  // walk and run cycles
};

Scene& scene() {
    static Scene s = [] {
        Scene made;
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::WindowConfig config;
        config.width = config.height = 64;
        config.frameRate = 0;
        const char* argv[] = {"bench_sprites"};
        made.app = std::make_unique<platform::Application>(1, argv, config);
        runtime::assets::setRoot(std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets");
        made.context = std::make_unique<RenderingContext>(64, 64);
        registerSpriteClasses();
        made.manager = std::make_unique<SpritesheetManager>(made.services, *made.context);
        auto entry = runtime::newRecord();
        entry->set("bitmap", runtime::Value("assets/spritesheets/characters.png"));
        entry->set("definitions", runtime::Value("assets/spritesheets/characters.xml"));
        entry->set("pixelDensity", runtime::Value(64));
        made.manager->addSpriteSheet("characters", runtime::Value(entry));
        // Two four-frame cycles of one sprite, for the queue case.
        std::string xml = "<TextureAtlas>";
        for (const char* cycle : {"walk", "run"})
            for (int f = 0; f < 4; ++f)
                xml += std::string("<SubTexture name=\"runner_") + cycle + "_" + std::to_string(f) + "\" x=\"" +
                       std::to_string(16 * f) + "\" y=\"0\" width=\"16\" height=\"16\"/>";
        xml += "</TextureAtlas>";
        made.manager->sheets.emplace("runners", runtime::make<SparrowTilesheet>(
                                                    *made.context, std::make_shared<Image>(64, 16), nullptr, xml));
        for (int i = 0; i < kSprites; ++i) {
            auto r = runtime::newRecord();
            r->set("sheet", runtime::Value("characters"));
            r->set("name", runtime::Value(i % 2 ? "guard" : "crew"));
            r->set("fps", runtime::Value(8 + i % 12));
            auto sprite = Component::create<SpriteComponent>(runtime::Value(r));
            sprite->spritesheetManager = made.manager.get();
            sprite->update();
            sprite->play("walk");
            sprite->step(0.001 * (i % 500));  // staggered
            made.sprites.push_back(sprite);
            auto q = runtime::newRecord();
            q->set("sheet", runtime::Value("runners"));
            q->set("name", runtime::Value("runner"));
            q->set("fps", runtime::Value(8 + i % 12));
            auto runner = Component::create<SpriteComponent>(runtime::Value(q));
            runner->spritesheetManager = made.manager.get();
            runner->update();
            runner->step(0.001 * (i % 500));
            made.runners.push_back(runner);
        }
        return made;
    }();
    return s;
}

void report(benchmark::State& state, long long allocs) {
    state.SetItemsProcessed(state.iterations() * kSprites);
    state.counters["ns/sprite"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSprites,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

// Every sprite steps by one 60 Hz frame.
void BM_StepWalkingSprites(benchmark::State& state) {
    Scene& s = scene();
    const long long before = allocations.load();
    for (auto _ : state)
        for (const auto& sprite : s.sprites) sprite->step(1.0 / 60);
    report(state, allocations.load() - before);
}
BENCHMARK(BM_StepWalkingSprites)->Unit(benchmark::kMicrosecond);

// Each sprite alternates walk and run through its queue: every completion queues the other
// cycle, which then plays, the busiest path of a pass's end.
struct Requeue {
    void completed(SpriteComponent* sprite, const std::string& name) {
        sprite->queue(name == "walk" ? "run" : "walk");
    }
};

void BM_StepSpritesThroughTheirQueues(benchmark::State& state) {
    Scene& s = scene();
    Requeue requeue;
    for (const auto& sprite : s.runners) sprite->onComplete.add<&Requeue::completed>(&requeue);
    const long long before = allocations.load();
    int changes = 0;
    for (auto _ : state)
        for (const auto& sprite : s.runners) {
            const SpriteAnimation* was = sprite->currentAnimation.get();
            sprite->step(1.0 / 60);
            changes += sprite->currentAnimation.get() != was;
        }
    report(state, allocations.load() - before);
    state.counters["changes/frame"] = static_cast<double>(changes) / static_cast<double>(state.iterations());
    for (const auto& sprite : s.runners) sprite->onComplete.remove<&Requeue::completed>(&requeue);
}
BENCHMARK(BM_StepSpritesThroughTheirQueues)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
