// Sight and the fog renderer on a 60 × 60 level walled as the navigation benchmark's (walls
// every tenth column from y 5 to 45), with 40 characters (each an observer and a target) and
// 20 objects (targets).
//
// - Sight frame: the field-of-view system's frame (a tenth of the observers against every
//   target) beside the same chain (range, cone, light) and the same kit rays as a plain loop
//   over arrays, the floor; ns per tested pair and the frame's µs with the fog of war.
// - Fog-renderer frame: four ray sources among the characters, the walls' corners as ray
//   targets, on the offscreen (software) GL driver; beside the same fans of triangles drawn by
//   the batch directly into the buffer, the floor (no culling and no rays).
//
// - Light-measurement frame: 30 light sprites and 40 measured targets on the same level, the
//   lights drawn into the buffer grid and one texel read per target; beside the same sprites
//   drawn by a sprite batch directly and one read per target, the floor.
//
// Run: build/default/bench/perception/bench_perception
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "BenchWindow.h"
#include "Interleaved.h"
#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TransformSystem.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/game/FieldOfViewSystem.h"
#include "engine/game/FogOfWarAreaVisibilitySystem.h"
#include "engine/game/FogOfWarSystem.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "LitLevel.h"
#include "engine/game/FieldOfViewMarkerVisibilitySystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/layers/Layer.h"
#include "engine/rendering/layers/LayerSettings.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/rendering/sprites/Tilesheet.h"
#include "engine/rendering/gpu/TriangleBatch.h"
#include "runtime/Random.h"
#include "support/Values.h"

namespace {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using test_support::ints;
using test_support::record;
namespace te = tarnwick::engine;
namespace tg = tarnwick::engine::game;
// The bench's own collision bits: walls, characters, and the sight and fog rays.
namespace cc {
constexpr int CC_WALLS = 1, CC_CHARACTERS = 2, CC_AI_PATH_GENERATION_RAY = 256;
}
constexpr double kPi = std::numbers::pi;
constexpr int kCharacters = 40, kObjects = 20, kRaySources = 4;

// The level under the sight and fog benchmarks. The constructor registers the classes, adds and
// initialises the systems, places the walls and the 60 characters and objects, and runs one
// update, so that the benchmarks find nodes, transforms and physics bodies already there to read
// or copy.
struct Level {
    Level() : window("bench_perception", 256) {
        tg::registerEngineGameClasses();
        te::physics::registerPhysicsClasses();
        // The same seed gives the same sequence of draws on each run, so figures from different
        // runs describe a like level.
        runtime::setRandomSeed(11);
        window.game.layers = test_support::physicsLayers({{0, "world"}});
        window.game.engine = engine.get();
        fog->fboScaleFactor = 1.0 / 16;  // ±32 units: the level's middle
        // The list's type is spelled out because pointers to different system classes have no
        // common type that a bare braced list could deduce.
        for (ecs::core::System* s : std::initializer_list<ecs::core::System*>{physics.get(), sight.get(), fowSystem.get(), fog.get(), transforms.get()}) {
            engine->addSystem(s, s == physics.get() ? 9 : s->getSystemPriority(), &window.game);
            s->init();
        }
        // Five static walls, at x 10 to 50, each spanning y 4.5 to 45.5.
        for (int x = 10; x < 60; x += 10) wall({double(x), 25}, 0.6, 41);
        // The index decides the role: 0 to 39 are observers, of which 0 to 3 are ray sources too,
        // and 40 to 59 are targets only. All 60 get a marker and a fog target.
        for (int i = 0; i < kCharacters + kObjects; ++i) {
            const Vec2 at(1 + runtime::random() * 58, 1 + runtime::random() * 58);
            // Maps a draw from 0 to 1 onto -π to π: 0.75 gives π / 2.
            auto e = placed(at, (runtime::random() * 2 - 1) * kPi);
            if (i < kCharacters) {
                e->add(te::Component::create<tg::FieldOfViewComponent>(record(
                    {{"fov", Value(90)}, {"radius", Value(12)}, {"nearRadius", Value(1)}, {"brightnessAffectsVision", Value(true)},
                     {"visionGroup", Value(cc::CC_AI_PATH_GENERATION_RAY)}, {"obstructors", ints({cc::CC_WALLS})}})));
                e->add(te::Component::create<tg::FogOfWarObserverComponent>());
                if (i < kRaySources) e->add(te::Component::create<tg::RaySourceComponent>());
            }
            auto marker = te::Component::create<tg::FieldOfViewMarkerComponent>();
            // The brightness is set by hand here, with no lights to measure; the light test in the
            // sight chain compares it with what the observer requires.
            marker->rgbBrightness = runtime::random();
            e->add(marker);
            e->add(te::Component::create<tg::FogOfWarTargetComponent>());
            engine->addEntity(e.get());
            entities.push_back(e);
        }
        engine->update(1.0 / 60);
    }
    // This body runs before the members are destroyed, so the engine, the systems and the window
    // still exist while the entities, and after them the systems, are taken out.
    ~Level() {
        engine->removeAllEntities();
        engine->removeAllSystems();
        Entity::clearEntityPools();
    }
    // Static, so that LitTargets can place its targets without building a Level. The entity isn't
    // in the engine yet: the caller adds the remaining components and then calls addEntity.
    static Ref<Entity> placed(Vec2 at, double rotation) {
        auto e = Entity::construct();
        auto t = te::Component::create<te::core::TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        t->set_localRotation(rotation);
        e->add(t);
        return e;
    }
    void wall(Vec2 at, double w, double h) {
        auto e = placed(at, 0);
        e->add(te::Component::create<te::physics::RigidBodyComponent>(record({{"isDynamic", Value(false)}})));
        e->add(te::Component::create<te::physics::ColliderComponent>(
            record({{"width", Value(w)}, {"height", Value(h)}, {"collisionGroup", Value(cc::CC_WALLS)},
                    {"collidesWith", ints({cc::CC_CHARACTERS, cc::CC_AI_PATH_GENERATION_RAY})}})));
        std::vector<Value> corners;
        // The corners are offsets from the wall's centre, in order round the rectangle. A wall of
        // 0.6 by 41 gives (-0.3, 20.5), (0.3, 20.5), (0.3, -20.5) and (-0.3, -20.5), the same
        // outline as its collider.
        for (const Vec2 c : {Vec2(-w / 2, h / 2), Vec2(w / 2, h / 2), Vec2(w / 2, -h / 2), Vec2(-w / 2, -h / 2)})
            corners.push_back(Value(record({{"x", Value(c.x)}, {"y", Value(c.y)}})));
        e->add(te::Component::create<tg::RayTargetComponent>(record({{"targets", Value(runtime::newArray(std::move(corners)))}})));
        engine->addEntity(e.get());
        entities.push_back(e);
    }

    // Declared first, so it is built before the systems and entities below and destroyed after
    // them; the fog system's frame buffer and batch need its GL context.
    rendering_bench::BenchWindow window;
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<te::physics::PhysicsSystem> physics = runtime::make<te::physics::PhysicsSystem>(128.0);
    Ref<tg::FieldOfViewSystem> sight = runtime::make<tg::FieldOfViewSystem>();
    Ref<tg::FogOfWarSystem> fowSystem = runtime::make<tg::FogOfWarSystem>();
    Ref<tg::FogOfWarAreaVisibilitySystem> fog =
        runtime::make<tg::FogOfWarAreaVisibilitySystem>(cc::CC_AI_PATH_GENERATION_RAY, cc::CC_WALLS);
    Ref<te::core::TransformSystem> transforms = runtime::make<te::core::TransformSystem>();
    std::vector<Ref<Entity>> entities;
};

// The floor of sight: observers and targets as plain arrays, the same chain and kit rays.
struct PlainSight {
    struct Observer {
        Vec2 eye, forward;
        // The distances are kept squared, so the range tests need no square root; one is taken
        // only for a pair that gets as far as a ray.
        double radiusSq, nearSq, halfFov, required, ignoreSq;
        te::physics::kit::InteractionFilter filter;
    };
    struct Target {
        Vec2 at;
        double light;
    };
    // Takes a snapshot of the level: positions, directions and brightness are copied once and not
    // refreshed. That holds here because the only rigid bodies in the level are the static walls.
    // The observers and targets come from the sight system's own nodes, so both sides test the
    // same ones.
    explicit PlainSight(Level& level) : physics(*level.physics) {
        for (tg::FieldOfViewNode* n : level.sight->nodes()) {
            auto* eye = n->fov->fovEntity->get<te::core::TransformComponent>();
            observers.push_back({eye->get_position(), eye->get_forward(), n->fov->squaredFovRadius,
                                 n->fov->squaredFovNearRadius, n->fov->halfFovInRad, n->fov->requiredBrightness,
                                 n->fov->squaredIgnoreBrigthnessForTargetsCloserThan, *n->fov->interactionFilter});
        }
        for (tg::FieldOfViewMarkerNode* n : ecs::core::NodesOf<tg::FieldOfViewMarkerNode>(*level.sight->markerNodeList))
            targets.push_back({n->transform->get_position(), n->marker->rgbBrightness});
    }
    // A tenth of the observers, one later each frame, against every target.
    int frame() {
        int seen = 0;
        // Steps by ten from first: with first = 3 and 40 observers it takes 3, 13, 23 and 33. Ten
        // calls in a row cover them all.
        for (std::size_t o = first; o < observers.size(); o += 10) {
            const Observer& ob = observers[o];
            for (const Target& t : targets) {
                const Vec2 d = t.at - ob.eye;
                const double dsq = d.lengthSq();
                // A target exactly at the eye is skipped, which also keeps a ray without direction
                // or length from being cast.
                if (dsq == 0 || dsq > ob.radiusSq) continue;
                // atan2 of the cross and dot products gives the signed angle from forward to the
                // target, with no need to normalise either vector. For forward (1, 0) and a half
                // angle of 45 degrees, d = (2, 1) lies at about 26.6 degrees and passes, while d =
                // (1, 2) at about 63.4 is dropped. Within the near radius the direction doesn't
                // matter.
                if (dsq > ob.nearSq &&
                    std::abs(std::atan2(ob.forward.x * d.y - ob.forward.y * d.x, ob.forward.x * d.x + ob.forward.y * d.y)) >
                        ob.halfFov)
                    continue;
                // A target that is too dark is dropped only beyond the ignore distance; closer
                // than that, brightness isn't looked at.
                if (dsq > ob.ignoreSq && t.light < ob.required) continue;
                // The ray is cast in the physics world's scale, so origin and length are
                // multiplied by meter: at 128, a target 3 units away gives a maxDistance of 384.
                ray.origin = ob.eye * physics.meter;
                ray.direction = d * physics.meter;
                ray.maxDistance = std::sqrt(dsq) * physics.meter;
                // A target counts as seen when the ray meets nothing that the observer's filter
                // lets through.
                seen += !physics.worldSpace->rayCastNoSync(ray, false, &ob.filter);
            }
        }
        first = (first + 1) % 10;
        return seen;
    }
    te::physics::PhysicsSystem& physics;
    std::vector<Observer> observers;
    std::vector<Target> targets;
    // One ray object is refilled for each cast instead of being built anew.
    te::physics::kit::Ray ray;
    std::size_t first = 0;
};

void BM_SightFrame(benchmark::State& state) {
    Level level;
    PlainSight plain(level);
    // A frame takes 40 / 10 = 4 observers, each against the 59 others, so 236 pairs. The
    // observer's own marker isn't counted.
    const double pairs = kCharacters / 10.0 * (kCharacters + kObjects - 1);
    const auto r = bench::interleave<bench::ThreadClock>(
        state, pairs, [&] { level.sight->update(1.0 / 60); }, [&] { benchmark::DoNotOptimize(plain.frame()); },
        "ns_per_pair", "plain");
    // Turns the time per pair back into a frame: 100 ns per pair would be 100 * 236 / 1000 = 23.6
    // µs.
    state.counters["frame_us"] = r.ns * pairs / 1000;
}
BENCHMARK(BM_SightFrame)->Unit(benchmark::kMicrosecond);

// The floor of the fog renderer: each ray source's fan as last drawn, the same triangles
// added to the batch directly (rim vertices at the culled points' distances).
void BM_FogRendererFrame(benchmark::State& state) {
    Level level;
    auto& fog = *level.fog;
    // The fans below are copied from the nodes' culled points, so the renderer has to run before
    // they are read.
    fog.update(0);
    // The rim is drawn under the eye's global matrix, so the fan's centre is simply (0, 0) in that
    // frame.
    struct Fan {
        geom::Mat23 eye;
        std::vector<Vec2> rim;
    };
    std::vector<Fan> fans;
    for (tg::FOWNode* n : fog.nodes()) {
        Fan fan{n->fov->fovEntity->get<te::core::TransformComponent>()->get_global(), {}};
        // Discarded points give no vertex, a default point gives one, and any other point gives
        // three at the same place. Two default points and one corner thus make 5 rim vertices; the
        // two triangles between the repeated ones have no area but still pass through the batch.
        for (const tg::RayTargetPoint* p : n->fov->rayTargetPointsCulled)
            if (!p->discard)
                for (int k = 0; k < (p->defaultPoint ? 1 : 3); ++k) fan.rim.push_back(p->point);
        fans.push_back(std::move(fan));
    }
    double triangles = 0;
    // The fan closes on itself, so it has as many triangles as rim vertices.
    for (const Fan& f : fans) triangles += static_cast<double>(f.rim.size());
    auto plain = [&] {
        fog.fogFBO->begin();
        glClearColor(0, 0, 0, 0);
        // glClear obeys the colour mask, so this clears the red channel alone; the mask must be
        // opened again before the triangles are drawn, or they too would write only red.
        glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        fog.triangleBatch->resize(fog.fboSize, fog.fboSize);
        fog.triangleBatch->setViewPositionAndScale(fog.fboPosition, fog.fboScale);
        fog.triangleBatch->begin();
        for (const Fan& f : fans)
            for (std::size_t i = 0; i < f.rim.size(); ++i) {
                // The modulo joins the last vertex to the first: with 5 vertices, i = 4 pairs
                // vertex 4 with vertex 0. Without it the fan would have a gap.
                const Vec2 &a = f.rim[i], &b = f.rim[(i + 1) % f.rim.size()];
                fog.triangleBatch->addTriangleWithFloats(fog.fogTexture.get(), f.eye, fog.colorWithAlpha, 0, 0, float(a.x),
                                                         float(a.y), float(b.x), float(b.y), 0, 0, 0, 1, 1, 0);
            }
        fog.triangleBatch->end();
        fog.fogFBO->end();
        // Waits until the drawing is done, so the clock covers the rendering and not just the
        // queueing of commands. The renderer's side ends with the same call.
        glFinish();
    };
    const auto r = bench::interleave<std::chrono::steady_clock>(
        state, 1, [&] { fog.update(0), glFinish(); }, plain, "ns_per_frame", "batch");
    state.counters["frame_us"] = r.ns / 1000;
    state.counters["triangles"] = triangles;
}
BENCHMARK(BM_FogRendererFrame)->Unit(benchmark::kMicrosecond);


// The light sprites and measured targets of a 60 × 60 level, drawn by the render system's
// lighting layer into the light-level buffers.
struct LitTargets : rendering_bench::BenchWindow {
    // The order matters: the sheets are made and handed to game before the systems are
    // initialised, and the camera and the lighting layer exist before the light buffers are set up
    // from that layer.
    LitTargets() : BenchWindow("bench_perception", 256) {
        tg::registerEngineGameClasses();
        te::rendering::registerRenderSystemClasses();
        runtime::setRandomSeed(5);
        sheets = std::make_unique<te::rendering::SpritesheetManager>(game, *context);
        Value entry = sheet("lights", 64);
        entry.as<runtime::Record>()->set("mipmap", false);
        sheets->addSpriteSheet("lights", entry);
        game.sheets = sheets.get();
        game.layers = te::rendering::LayerSettings::createGameTables(nullptr).layerDefinitions;
        game.engine = engine.get();
        for (ecs::core::System* s : std::initializer_list<ecs::core::System*>{cameras.get(), renderer.get(), lights.get()}) {
            engine->addSystem(s, s->getSystemPriority(), &game);
            s->init();
        }
        auto camera = cameras->createDefaultWorldCamera({0});
        engine->addEntity(camera.get());
        world = camera->get<te::rendering::CameraComponent>();
        layer = dynamic_cast<te::rendering::Layer*>(renderer->findLayer(rendering_testing::LitLevel::kLighting, true));
        // 60 units at 128 to the unit make 7680 each way, the whole level.
        lights->setupRenderAllLightsToFBs(60 * 128, 60 * 128, 128, 128, layer);
        // The level runs downwards from the origin, so y is drawn from 0 to -60; the scale lies
        // between 1 and 4.
        for (int i = 0; i < 30; ++i)
            engine->addEntity(rendering_testing::spriteEntity("lights", 0, rendering_testing::LitLevel::kLighting,
                                                              runtime::random() * 60, -runtime::random() * 60,
                                                              1 + runtime::random() * 3)
                                  .get());
        for (int i = 0; i < kCharacters; ++i) {
            auto e = Level::placed({runtime::random() * 60, -runtime::random() * 60}, 0);
            auto m = te::Component::create<tg::FieldOfViewMarkerComponent>();
            m->calculateBrightness = true;
            e->add(m);
            engine->addEntity(e.get());
            // The position is kept beside the entity so that the floor can make its reads without
            // going through the engine.
            targets.push_back(e->get<te::core::TransformComponent>()->get_position());
        }
        engine->update(1.0 / 60);
    }
    // BenchWindow is the base class, so it is destroyed after this body and after all the members:
    // the GL context outlasts the sheets and the systems.
    ~LitTargets() {
        engine->removeAllEntities();
        engine->removeAllSystems();
    }
    // One measurement: the lights drawn into the write set, then every target read.
    void measure() {
        // Puts the counter one short of its interval, so the update below falls due at each call
        // and no sample is a frame that skips the measurement.
        lights->updateCount = lights->updateEveryNthFrame - 1;
        lights->update(0);
        lights->afterRender(*world);
        glFinish();
    }

    std::unique_ptr<te::rendering::SpritesheetManager> sheets;  // pinned: deleted by its owner
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<te::rendering::CameraSystem> cameras = runtime::make<te::rendering::CameraSystem>();
    Ref<te::rendering::RenderSystem> renderer = runtime::make<te::rendering::RenderSystem>();
    Ref<tg::FieldOfViewMarkerVisibilitySystem> lights = runtime::make<tg::FieldOfViewMarkerVisibilitySystem>();
    // Neither this nor layer owns anything: the camera belongs to the entity added to the engine,
    // the layer to the render system.
    te::rendering::CameraComponent* world = nullptr;
    te::rendering::Layer* layer = nullptr;
    std::vector<Vec2> targets;
};

void BM_LightMeasurementFrame(benchmark::State& state) {
    LitTargets level;
    auto& lights = *level.lights;
    // The floor's quads: each light's atlas corners and coordinates under its global matrix.
    struct Quad {
        te::rendering::Texture* texture;
        geom::Mat23 matrix;
        std::array<float, 8> vertices, uvs;
        float color;
    };
    std::vector<Quad> quads;
    // Copies what each sprite needs for drawing, once and outside the clock. The floor then spends
    // its time on the batch and the GL calls, not on looking up components.
    for (const auto& entry : level.layer->entries()) {
        if (!entry.node) continue;
        Quad q{entry.sprite->texture, entry.transform->get_global(), {}, {}, static_cast<float>(entry.sprite->_colorABGR)};
        const auto& sheet = *entry.sprite->tilesheet;
        // The sprite's scale goes into the corners here, so the loop only has to apply the global
        // matrix.
        sheet.getVertices(q.vertices.data(), 0, sheet.textureScale * entry.sprite->scale);
        sheet.getUVs(q.uvs.data(), 0, false, false, false);
        quads.push_back(q);
    }
    te::rendering::SpriteBatch batch(*level.context, 32);
    batch.resize(lights.frameBufferSize, lights.frameBufferSize);
    batch.setViewPositionAndScale(Vec2(0, 0), lights.frameBufferCameraScale);
    std::array<std::uint8_t, 4> pixel{};
    auto plain = [&] {
        batch.begin();
        // Draws all the quads into each buffer of the grid without culling: 30 lights over a grid
        // of 2 by 2 would be 120 sprites.
        for (std::size_t row = 0; row < lights.fbs.size(); ++row)
            for (std::size_t column = 0; column < lights.fbs[row].size(); ++column) {
                // Moves the view to the cell's own part of the world: columns add to x, rows
                // subtract from y, as the level runs downwards.
                batch.setViewPositionAndScale(Vec2(lights.cameraOrigoWorldX + lights.frameBufferSizeInWorld * double(column),
                                                   lights.cameraOrigoWorldY - lights.frameBufferSizeInWorld * double(row)),
                                              lights.frameBufferCameraScale);
                lights.fbs[row][column]->begin();
                glClear(GL_COLOR_BUFFER_BIT);
                for (const Quad& q : quads) batch.addSprite(q.texture, q.matrix, q.vertices, q.uvs, q.color);
                // The sprites must be drawn while this cell's buffer is still bound; left in the
                // batch, they would end up in whatever is bound next.
                batch.flush();
                lights.fbs[row][column]->end();
            }
        batch.end();
        // Pays for one read per target; the value is not used, so the place need not match the
        // target's. A target at (10.4, -20.7) reads texel (10, 20). Negating y makes the index
        // positive, and the modulo keeps it below 256.
        for (const Vec2& t : level.targets) lights.fbs[0][0]->readPixel(int(t.x) % 256, int(-t.y) % 256, pixel);
        glFinish();
    };
    const auto r = bench::interleave<std::chrono::steady_clock>(state, 1, [&] { level.measure(); }, plain,
                                                                "ns_per_frame", "batch");
    state.counters["frame_us"] = r.ns / 1000;
    // The batch is destroyed by hand while level, and with it the GL context, is still alive.
    batch.destroy();
}
BENCHMARK(BM_LightMeasurementFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
