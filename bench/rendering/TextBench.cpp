// Cost of text: the relayout of a 200-character bitmap-font text (its characters reused, as
// `updateText` does without a preceding clear, and the full relayout through the system after
// a text change, which takes the pooled characters back), a new bitmap-font text of 2,000,
// 20,000 and 100,000 characters (the time per character shows whether the layout is linear),
// a font text of a million characters (cut at the texture limit), and one frame of 50 font
// texts that did not change (placement and overlay quads, no re-render; draw calls
// discarded).
//
// After the runs it prints the layout of 20,000 and 100,000 characters and the ratio of their
// times per character (goal: flat, about 1).
//
// Run: SDL_VIDEODRIVER=offscreen build/default/bench/rendering/bench_text
//      --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>

#include "BenchWindow.h"
#include "ecs/Ecs.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/rendering/text/FontText.h"
#include "engine/rendering/text/FontTextComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "engine/rendering/text/TextSystem.h"
#include "platform/DisplayObjectContainer.h"

using namespace tarnwick::engine;
using namespace tarnwick::engine::rendering;
using runtime::Ref;
using runtime::Value;

namespace {

constexpr int kWindow = 256;

using rendering_bench::noDraw;

struct Scene : rendering_bench::BenchWindow {
    Ref<SpritesheetManager> sheets;
    Scene() : BenchWindow("bench_text", kWindow) {
        registerTextClasses();
        sheets = runtime::make<SpritesheetManager>(game, *context);
        sheets->addSpriteSheet("font", sheet("font", 1));
        game.sheets = sheets.get();
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

std::string text200() {
    std::string s;
    while (s.size() < 200) s += "The quick brown fox jumps over the lazy dog. ";
    s.resize(200);
    return s;
}

Ref<ecs::core::Entity> pixelText(const std::string& s) {
    auto e = ecs::core::Entity::construct();
    e->add(Component::create<core::TransformComponent>());
    auto font = runtime::newRecord();
    font->set("sheet", "font");
    font->set("layer", 6);
    auto params = runtime::newRecord();
    params->set("fontDefinition", Value(font));
    params->set("text", s);
    params->set("textWrapping", 200);
    params->set("align", 1);
    e->add(PixelTextComponent::make(Value(params)));
    return e;
}

void BM_PixelTextRelayoutInPlace(benchmark::State& state) {
    Scene& s = scene();
    auto engine = runtime::make<ecs::core::Engine>();
    auto system = runtime::make<PixelTextSystem>();
    engine->addSystem(system.get(), 14, &s.game);
    auto e = pixelText(text200());
    engine->addEntity(e.get());
    engine->update(0.016);
    PixelTextNode* node = *system->nodes().begin();
    for (auto _ : state) system->updateText(node);
    state.counters["ns_per_layout"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine->removeAllEntities();
    engine->removeAllSystems();
    ecs::core::Entity::clearEntityPools();
}
BENCHMARK(BM_PixelTextRelayoutInPlace)->Unit(benchmark::kMicrosecond);

void BM_PixelTextChangedText(benchmark::State& state) {
    Scene& s = scene();
    auto engine = runtime::make<ecs::core::Engine>();
    auto system = runtime::make<PixelTextSystem>();
    engine->addSystem(system.get(), 14, &s.game);
    const std::string a = text200(), b = "X" + a.substr(1);
    auto e = pixelText(a);
    engine->addEntity(e.get());
    engine->update(0.016);
    auto& comp = *e->get<PixelTextComponent>();
    bool flip = false;
    for (auto _ : state) {
        comp.set_text((flip = !flip) ? b : a);
        engine->update(0.016);
    }
    state.counters["ns_per_layout"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine->removeAllEntities();
    engine->removeAllSystems();
    ecs::core::Entity::clearEntityPools();
}
BENCHMARK(BM_PixelTextChangedText)->Unit(benchmark::kMicrosecond);

// The fastest layout of a new text per number of characters, over every run.
std::map<std::int64_t, double>& layoutSeconds() {
    static std::map<std::int64_t, double> best;
    return best;
}

// A new text of n characters laid out from nothing (its characters made, wrapped at 200): the
// time per character, which stays flat when the layout is linear in its characters.
void BM_PixelTextOfNCharacters(benchmark::State& state) {
    Scene& s = scene();
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0))) text += text200();
    text.resize(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto engine = runtime::make<ecs::core::Engine>();
        auto system = runtime::make<PixelTextSystem>();
        engine->addSystem(system.get(), 14, &s.game);
        auto e = pixelText(text);
        engine->addEntity(e.get());
        engine->update(0.016);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        auto [it, first] = layoutSeconds().emplace(state.range(0), took);
        if (!first) it->second = std::min(it->second, took);
        engine->removeAllEntities();
        engine->removeAllSystems();
        ecs::core::Entity::clearEntityPools();
        state.ResumeTiming();
    }
    state.counters["ns_per_character"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PixelTextOfNCharacters)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A font text of a million characters: the picture is cut at the texture limit, so the cost is
// that of the part that fits.
void BM_FontTextOfAMillionCharacters(benchmark::State& state) {
    scene();
    const std::string text(1000000, 'W');
    for (auto _ : state) {
        TextField field;
        field.setText(text);
        field.rasterise();
        benchmark::DoNotOptimize(field.picture());
    }
}
BENCHMARK(BM_FontTextOfAMillionCharacters)->Unit(benchmark::kMillisecond);

void BM_FiftyUnchangedFontTexts(benchmark::State& state) {
    Scene& s = scene();
    auto engine = runtime::make<ecs::core::Engine>();
    auto cameras = runtime::make<CameraSystem>();
    engine->addSystem(cameras.get(), 14, &s.game);
    cameras->init();
    engine->addEntity(cameras->createDefaultWorldCamera({6}, 0).get());
    platform::DisplayObjectContainer overlay;
    auto system = runtime::make<TextSystem>();
    engine->addSystem(system.get(), 14, &s.game, &overlay);
    std::vector<TextComponent*> comps;
    for (int i = 0; i < 50; ++i) {
        auto e = ecs::core::Entity::construct();
        auto t = Component::create<core::TransformComponent>();
        t->localPositionFromValues(i % 10 * 20 - 100, i / 10 * 20 - 50);
        e->add(t);
        auto params = runtime::newRecord();
        params->set("text", "Label " + std::to_string(i));
        params->set("pointSize", 12);
        auto c = Component::create<TextComponent>(Value(params));
        comps.push_back(c.get());
        e->add(c);
        engine->addEntity(e.get());
    }
    engine->update(0.016);
    overlay.render();
    int renders = 0;
    for (auto* c : comps) renders += c->textField->renderCount;
    auto* const drawElements = epoxy_glDrawElements;
    epoxy_glDrawElements = noDraw;
    for (auto _ : state) {
        engine->update(0.016);
        overlay.render();
    }
    glFinish();
    epoxy_glDrawElements = drawElements;
    int after = 0;
    for (auto* c : comps) after += c->textField->renderCount;
    if (after != renders) state.SkipWithError("an unchanged text was rendered again");
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine->removeAllEntities();
    engine->removeAllSystems();
}
BENCHMARK(BM_FiftyUnchangedFontTexts)->Unit(benchmark::kMicrosecond);

void printTextFigures() {
    const auto& best = layoutSeconds();
    for (const auto& [n, seconds] : best)
        std::printf("pixel text of %6lld characters: %8.1f ms  %6.2f us a character\n", static_cast<long long>(n),
                    seconds * 1e3, seconds * 1e6 / static_cast<double>(n));
    const auto small = best.find(20000), large = best.find(100000);
    if (small != best.end() && large != best.end())
        std::printf("pixel text, time a character at 100,000 / at 20,000: %.2f (goal: flat, about 1)\n",
                    (large->second / 100000) / (small->second / 20000));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    printTextFigures();
    benchmark::Shutdown();
    return 0;
}
