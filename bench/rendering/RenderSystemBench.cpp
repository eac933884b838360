// Cost of one frame of the render system over a 2,000-sprite scene (tiles of one atlas on a
// culled floor layer, all in view), on one camera and on three (two of them
// drawing into textures), with the scene still and with every sprite moving, beside the floor:
// the sprite batch alone taking the same 2,000 quads (what the layer hands it when every
// sprite is drawn). Draw calls are discarded (glDrawElements is a no-op) so the figures are
// the CPU's work: culling, sorting, animation, vertex writes and uploads; every frame ends
// with glFinish. `ns_per_sprite` is per sprite and frame (and per camera: the three-camera
// scene counts 6,000 sprite visits).
//
// Run: SDL_VIDEODRIVER=offscreen build/default/bench/rendering/bench_render_system
//      --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchWindow.h"
#include "ecs/Ecs.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TransformSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/layers/Layer.h"
#include "engine/rendering/layers/LayerSettings.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/rendering/sprites/Tilesheet.h"

using namespace tarnwick::engine;
using namespace tarnwick::engine::rendering;
using runtime::Ref;
using runtime::Value;

namespace {

constexpr int kSprites = 2000;
constexpr int kWindow = 256;
constexpr int kFloor = 1;

using rendering_bench::noDraw;

struct Scene : rendering_bench::BenchWindow {
    std::unique_ptr<SpritesheetManager> sheets;  // pinned: deleted by its owner

    Scene() : BenchWindow("bench_render_system", kWindow) {
        registerRenderSystemClasses();
        sheets = std::make_unique<SpritesheetManager>(game, *context);
        sheets->addSpriteSheet("tiles", sheet("tiles", 64));
        game.w = game.h = kWindow;
        game.sheets = sheets.get();
        game.layers = LayerSettings::createGameTables(nullptr).layerDefinitions;
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

// An engine with the scene's systems, 2,000 tiles on a 50 × 40 grid of one game unit, and
// `cameras` cameras at zoom 4 (a 64-unit view that holds the whole grid).
struct World {
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    std::vector<core::TransformComponent*> transforms;

    explicit World(int cameras) {
        Scene& s = scene();
        auto cameraSystem = runtime::make<CameraSystem>();
        auto renderSystem = runtime::make<RenderSystem>();
        engine->addSystem(runtime::make<core::TransformSystem>().get(), 19, &s.game);
        engine->addSystem(cameraSystem.get(), 14, &s.game);
        engine->addSystem(renderSystem.get(), 15, &s.game);
        cameraSystem->init();
        renderSystem->init();
        for (int i = 0; i < kSprites; ++i) {
            auto e = ecs::core::Entity::construct();
            auto t = Component::create<core::TransformComponent>();
            t->localPositionFromValues(i % 50 - 25.0, i / 50 - 20.0);
            transforms.push_back(t.get());
            e->add(t);
            auto d = runtime::newRecord();
            d->set("sheet", "tiles");
            d->set("layer", kFloor);
            d->set("manual", true);
            d->set("name", std::to_string(i % 5));
            e->add(Component::create<SpriteComponent>(Value(d)));
            engine->addEntity(e.get());
        }
        for (int c = 0; c < cameras; ++c) {
            Ref<ecs::core::Entity> e = cameraSystem->createDefaultWorldCamera({kFloor}, c);
            e->get<core::TransformComponent>()->localScaleFromValues(4, 4);
            e->get<CameraComponent>()->renderToTexture = c + 1 < cameras;  // the last draws to the window
            engine->addEntity(e.get());
        }
        engine->update(1.0 / 60);  // frame buffers made, first culling done
    }
    ~World() {
        engine->removeAllEntities();
        engine->removeAllSystems();
        ecs::core::Entity::clearEntityPools();
    }
};

void BM_RenderFrame(benchmark::State& state) {
    const int cameras = static_cast<int>(state.range(0));
    const bool moving = state.range(1) != 0;
    World world(cameras);
    const auto saved = epoxy_glDrawElements;
    epoxy_glDrawElements = noDraw;
    const long long testsBefore = Layer::cullTests;
    double dx = 0.001;
    for (auto _ : state) {
        if (moving) {
            for (core::TransformComponent* t : world.transforms) t->translateWithValues(dx, 0);
            dx = -dx;
        }
        world.engine->update(1.0 / 60);
        glFinish();
    }
    epoxy_glDrawElements = saved;
    state.counters["ns_per_sprite"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSprites * cameras,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cull_tests_per_frame"] =
        static_cast<double>(Layer::cullTests - testsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"cameras", "moving"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({3, 0})
    ->Args({3, 1})
    ->Unit(benchmark::kMicrosecond);

// The floor: the same 2,000 quads of the same atlas straight into a sprite batch of the
// renderer's size, with the corners and coordinates the atlas gives.
void BM_SpriteBatchFloor(benchmark::State& state) {
    Scene& s = scene();
    SpriteBatch batch(*s.context, 256);
    batch.resize(kWindow, kWindow);
    batch.setViewPositionAndScale({0, 0}, {4, 4});
    Tilesheet& sheet = *s.sheets->getSheet("tiles");
    std::vector<geom::Mat23> matrices;
    for (int i = 0; i < kSprites; ++i) {
        geom::Mat23 m;
        m.tx = i % 50 - 25.0;
        m.ty = i / 50 - 20.0;
        matrices.push_back(m);
    }
    std::array<float, 8> corners{}, uvs{};
    sheet.getVertices(corners.data(), 0, sheet.textureScale);
    sheet.getUVs(uvs.data(), 0, false, false, false);
    const float colour = static_cast<float>(tarnwick::util::MathUtils::colorToFloat(255, 255, 255, 255));
    const auto saved = epoxy_glDrawElements;
    epoxy_glDrawElements = noDraw;
    for (auto _ : state) {
        batch.begin();
        for (const geom::Mat23& m : matrices) batch.addSprite(sheet.texture, m, corners, uvs, colour);
        batch.end();
        glFinish();
    }
    epoxy_glDrawElements = saved;
    batch.destroy();
    state.counters["ns_per_sprite"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSprites,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpriteBatchFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
