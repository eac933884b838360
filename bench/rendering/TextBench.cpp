// Cost of text: the relayout of a 200-character bitmap-font text (its characters reused, as
// `updateText` does without a preceding clear, and the full relayout through the system after
// a text change, which takes the pooled characters back), and one frame of 50 font texts that
// did not change (placement and overlay quads, no re-render; draw calls discarded).
//
// Run: SDL_VIDEODRIVER=offscreen build/default/bench/rendering/bench_text
//      --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "ecs/Ecs.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/CameraSystem.h"
#include "engine/rendering/FontTextComponent.h"
#include "engine/rendering/PixelTextComponent.h"
#include "engine/rendering/PixelTextSystem.h"
#include "engine/rendering/RenderingContext.h"
#include "engine/rendering/SpriteComponent.h"
#include "engine/rendering/SpritesheetManager.h"
#include "engine/rendering/TextSystem.h"
#include "engine/services/GameServices.h"
#include "platform/Application.h"
#include "platform/DisplayObjectContainer.h"
#include "runtime/Assets.h"

using namespace tarnwick::engine;
using namespace tarnwick::engine::rendering;
using runtime::Ref;
using runtime::Value;

namespace {

constexpr int kWindow = 256;

class BenchGame : public GameServices {
public:
    RenderingContext* get_context() const override { return context; }
    SpritesheetManager* get_spritesheetManager() const override { return sheets; }
    RenderingContext* context = nullptr;
    SpritesheetManager* sheets = nullptr;
};

void EPOXY_CALLSPEC noDraw(GLenum, GLsizei, GLenum, const void*) {}

struct Scene {
    std::unique_ptr<platform::Application> app;
    std::unique_ptr<RenderingContext> context;
    Ref<SpritesheetManager> sheets;
    BenchGame game;
    Scene() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::WindowConfig config;
        config.width = config.height = kWindow;
        config.frameRate = 0;
        config.vsync = false;
        const char* argv[] = {"bench_text"};
        app = std::make_unique<platform::Application>(1, argv, config);
        runtime::assets::setRoot(std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets");
        core::registerCoreClasses();
        registerSpriteClasses();
        registerTextClasses();
        context = std::make_unique<RenderingContext>(kWindow, kWindow);
        context->init();
        sheets = runtime::make<SpritesheetManager>(game, *context);
        auto entry = runtime::newRecord();
        entry->set("bitmap", "assets/spritesheets/font.png");
        entry->set("definitions", "assets/spritesheets/font.xml");
        entry->set("pixelDensity", 1);
        sheets->addSpriteSheet("font", Value(entry));
        game.context = context.get();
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

}  // namespace

BENCHMARK_MAIN();
