// The overlays of a heist at 1280 × 800 on the window's GL driver (the software one when
// headless): 40 observers' sight cones among 200 wall polygons, 40 drawn plans of 10 steps
// and 10 progress meters.
//
//   BM_OverlayFrame  one frame of the three drawers with the GL work finished (glFinish):
//                    ms per frame, its share of a 16.7 ms frame, and the heap allocations
//                    per frame after warm-up.
//   BM_ConesCpu      the cone pass with the draw calls left out, beside the floor: the same
//                    endpoint sweep and triangle arithmetic over plain arrays of wall edges,
//                    written into a plain vertex array (ratio = ours / floor).
//
// Run: SDL_VIDEODRIVER=offscreen build/default/bench/presentation/bench_presentation
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <chrono>
#include <initializer_list>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "BenchWindow.h"
#include "Interleaved.h"
#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AINode.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TransformSystem.h"
#include "engine/game/SightComponents.h"
#include "engine/navigation/NavigationNodes.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/kit/Kit.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/layers/GameLayers.h"
#include "engine/rendering/layers/LayerSettings.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/spriter/SpriterComponent.h"
#include "heist/components/AIPlanVisualizationComponent.h"
#include "heist/components/LOSVisualizationComponent.h"
#include "heist/components/SpecialActionComponent.h"
#include "heist/presentation/AIPlanVisualizationSystem.h"
#include "heist/presentation/LOSRenderSystem2.h"
#include "heist/presentation/SpecialActionVisualizationSystem.h"
#include "support/BenchAllocations.h"
#include "util/MathUtils.h"
#include "util/Visibility.h"

namespace {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
namespace kit = tarnwick::engine::physics::kit;
namespace rendering = tarnwick::engine::rendering;

constexpr int kWidth = 1280, kHeight = 800;
// Physics units per game unit. Scene positions are in game units, while the walls and the sweep
// work in physics units: a sight radius of 3 becomes 3 * 128 = 384.
constexpr double kMeter = 128, kZoom = 40;  // the world: 32 × 20 game units
constexpr int kWalls = 200, kObservers = 40, kPlans = 40, kSteps = 10, kMeters = 10;
constexpr double kSight = 3;

// Has the exact signature and calling convention of glDrawElements, so that BM_ConesCpu can store
// it in epoxy's function pointer.
void EPOXY_CALLSPEC noDrawElements(GLenum, GLsizei, GLenum, const void*) {}

// A fixed sequence in [0, 1).
struct Lcg {
    // The seed is fixed, so a build lays out the same scene on every run. The scene draws its
    // numbers from one sequence: an extra draw anywhere shifts everything placed after it.
    unsigned state = 12345;
    double next() {
        state = state * 1664525u + 1013904223u;
        // The product above wraps modulo 2^32, as unsigned arithmetic does. Dropping the low 8
        // bits leaves a 24-bit number, at most 16777215, and dividing by 2^24 keeps the result
        // below 1.
        return (state >> 8) / 16777216.0;
    }
    double in(double lo, double hi) { return lo + (hi - lo) * next(); }
};

// The base class is constructed before the members, so the application and the GL context exist by
// the time the systems are made. The constructor then goes from services to systems, camera,
// entities and warm-up frames, and each step relies on the ones before it.
struct Scene : rendering_bench::BenchWindow {
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<tarnwick::engine::physics::PhysicsSystem> physics = runtime::make<tarnwick::engine::physics::PhysicsSystem>(kMeter);
    Ref<vesker::systems::LOSRenderSystem2> cones = runtime::make<vesker::systems::LOSRenderSystem2>();
    Ref<vesker::systems::AIPlanVisualizationSystem> plans = runtime::make<vesker::systems::AIPlanVisualizationSystem>();
    Ref<vesker::systems::SpecialActionVisualizationSystem> meters =
        runtime::make<vesker::systems::SpecialActionVisualizationSystem>();
    std::vector<Ref<kit::Body>> walls;
    std::vector<std::vector<Vec2>> wallEdges;  // the floor's plain copy, world physics units
    Lcg random;

    Scene() : BenchWindow("bench_presentation", kWidth, kHeight) {
        rendering::registerRenderSystemClasses();
        game.w = kWidth;
        game.h = kHeight;
        // The table is built with the cone renderer's class, which is how the layer gets its
        // drawer; the render system looks it up there during its init.
        game.layers = rendering::LayerSettings::createGameTables(&vesker::systems::LOSRenderSystem2::staticClass())
                          .layerDefinitions;
        game.engine = engine.get();
        auto cameras = runtime::make<rendering::CameraSystem>();
        auto render = runtime::make<rendering::RenderSystem>();
        auto transforms = runtime::make<tarnwick::engine::core::TransformSystem>();
        engine->addSystem(transforms.get(), 19, &game);
        engine->addSystem(physics.get(), 9, &game);
        engine->addSystem(cameras.get(), 14, &game);
        engine->addSystem(render.get(), 15, &game);
        // The casts give the braced list one element type; three different pointer types would not
        // deduce.
        for (ecs::core::System* s : {static_cast<ecs::core::System*>(cones.get()), static_cast<ecs::core::System*>(plans.get()),
                                     static_cast<ecs::core::System*>(meters.get())})
            engine->addSystem(s, 16, &game);
        // The renderer last: it finds the cone renderer through the layer table.
        for (ecs::core::System* s : std::initializer_list<ecs::core::System*>{
                 transforms.get(), physics.get(), cameras.get(), cones.get(), plans.get(), meters.get(), render.get()})
            s->init();
        Ref<Entity> camera = cameras->createDefaultWorldCamera({rendering::layers::LAYER_LOS}, 0);
        // At 40 pixels per game unit the window spans 1280 / 40 = 32 by 800 / 40 = 20 units, the
        // ranges that somewhere() draws from.
        camera->get<TransformComponent>()->localScaleFromValues(kZoom, kZoom);
        engine->addEntity(camera.get());
        // The order of these four loops is part of the scene, since they share one random
        // sequence: a different wall count also moves the observers, plans and meters.
        for (int i = 0; i < kWalls; ++i) addWall();
        for (int i = 0; i < kObservers; ++i) addObserver();
        for (int i = 0; i < kPlans; ++i) addPlan();
        for (int i = 0; i < kMeters; ++i) addMeter(i);
        for (int i = 0; i < 3; ++i) frame();  // warm-up: pools, batches, shaders
    }
    // A position in game units. Braces evaluate left to right, so x takes the earlier number of
    // the sequence and y the later one.
    Vec2 somewhere() { return {random.in(-16, 16), random.in(-10, 10)}; }
    // Returns an entity that the engine does not know yet. Callers add the remaining components
    // first and hand it to addEntity last. The rotation is in radians.
    Ref<Entity> placed(Vec2 at, double rotation = 0) {
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        t->set_localRotation(rotation);
        e->add(t);
        return e;
    }
    // Makes one static box and its plain copy. Position and size are scaled to physics units at
    // once: a side of 0.3 to 1.5 game units becomes 38.4 to 192.
    void addWall() {
        const Vec2 at = somewhere() * kMeter;
        const double w = random.in(0.3, 1.5) * kMeter, h = random.in(0.3, 1.5) * kMeter;
        auto body = runtime::make<kit::Body>(kit::BodyType::STATIC, at);
        auto shape = kit::Polygon::box(w, h);
        body->addShape(shape.get());
        body->setSpace(physics->worldSpace.get());
        walls.push_back(body);
        std::vector<Vec2> corners;
        // The corners are turned into world coordinates once. That is enough because the body is
        // static; a wall that moved would leave the floor sweeping old edges.
        for (const Vec2& p : shape->outline()) corners.push_back(body->localPointToWorld(p));
        wallEdges.push_back(std::move(corners));
    }
    void addObserver() {
        auto e = placed(somewhere(), random.in(0, 2 * std::numbers::pi));
        auto fov = Component::create<tarnwick::engine::game::FieldOfViewComponent>();
        fov->set_radius(kSight);
        // Given in degrees; PlainCones reads the same angle back from the node as half of it in
        // radians.
        fov->set_fov(90);
        fov->interactionFilter = kit::InteractionFilter{};
        e->add(fov);
        e->add(Component::create<vesker::components::LOSVisualizationComponent>());
        engine->addEntity(e.get());
    }
    // The steps are scattered over the whole window, so the drawn plans are long lines crossing
    // one another rather than short local paths.
    void addPlan() {
        auto e = placed(somewhere());
        auto ai = Component::create<tarnwick::engine::ai::AIComponent>();
        ai->currentPlan = runtime::make<tarnwick::engine::ai::Plan>();
        for (int s = 0; s < kSteps; ++s) {
            const Vec2 p = somewhere();
            ai->currentPlan->push(runtime::make<tarnwick::engine::navigation::GotoCoordinatesAINode>(p.x, p.y));
        }
        e->add(ai);
        e->add(Component::create<vesker::components::AIPlanVisualizationComponent>());
        engine->addEntity(e.get());
    }
    void addMeter(int i) {
        auto e = placed(somewhere());
        e->add(Component::create<tarnwick::engine::ai::AIComponent>());
        auto action = Component::create<vesker::components::SpecialActionComponent>();
        action->duration = 10;
        // Spreads the meters over different stages: meter 0 has 0 of 10 left, meter 5 half, meter
        // 9 nine tenths.
        action->timeLeft = i;
        action->showProgress = true;
        e->add(action);
        e->add(Component::create<tarnwick::engine::spriter::SpriterComponent>());
        engine->addEntity(e.get());
    }
    void frame() {
        engine->update(1.0 / 60);
        // GL calls may return before the drawing is done. Waiting here puts the driver's work
        // inside the measured frame instead of letting it pile up into a later one.
        glFinish();
    }
};

// Built on the first call and shared by both benchmarks, so the window, the entities and the
// warm-up are paid for once. Callers fetch it before they start a clock or read the allocation
// count.
Scene& scene() {
    static Scene s;
    return s;
}

// The floor of the cone pass: per observer, the corner points and the edges of every wall
// whose box reaches into the query square, the same sweep, and 36 floats per triangle.
struct PlainCones {
    struct Observer {
        // Centre and radius in physics units, for the sweep; the floats below are in game units
        // and are copied into each vertex as they are.
        double x, y, r;
        float a, b, c, d, tx, ty, half, radius;
    };
    std::vector<Observer> observers;
    std::vector<std::vector<Vec2>> walls;
    // Pools that the sweep points into, so they must not be resized while a cone is being built. A
    // cone needs at most 4 corner points and 200 * 4 wall edges, 804 segments, well under the 4096
    // set in the constructor; each segment owns two endpoints.
    std::vector<tarnwick::util::Segment> segments;
    std::vector<tarnwick::util::EndPoint> endpoints;
    tarnwick::util::Visibility visibility;
    std::vector<float> vertices;
    long triangles = 0;

    // Reads the observers from the cone system's own nodes, so both sides sweep from the same
    // places. The scene must already have its observers and current transforms, as these values
    // are copied and not refreshed.
    explicit PlainCones(Scene& s) : walls(s.wallEdges) {
        for (auto* n : s.cones->nodes()) {
            const geom::Mat23& m = n->transform->get_global();
            const Vec2 at = n->transform->get_position() * kMeter;
            observers.push_back({at.x, at.y, kSight * kMeter, float(m.a), float(m.b), float(m.c), float(m.d),
                                 float(m.tx), float(m.ty), float(n->fov->halfFovInRad), float(kSight)});
        }
        segments.resize(4096);
        endpoints.resize(8192);
        // Room for 128 triangles of 3 vertices with 12 floats each.
        vertices.resize(128 * 36);
    }
    void run() {
        for (const Observer& o : observers) cone(o);
    }
    void cone(const Observer& o) {
        // The centre has to be set before the first add, because orientSegment arranges a
        // segment's ends as seen from it.
        visibility.center = tarnwick::util::Point(o.x, o.y);
        visibility.loadMap(0, 0);
        std::size_t used = 0;
        // Takes the next pool slot, links the segment and its two ends both ways, orients it and
        // files it with the sweep. Coordinates and links must be in place before orientSegment
        // reads them.
        auto add = [&](double x1, double y1, double x2, double y2) {
            tarnwick::util::Segment& s = segments[used];
            tarnwick::util::EndPoint& p1 = endpoints[2 * used];
            tarnwick::util::EndPoint& p2 = endpoints[2 * used + 1];
            ++used;
            p1.x = x1, p1.y = y1, p2.x = x2, p2.y = y2;
            p1.segment = p2.segment = &s;
            s.p1 = &p1, s.p2 = &p2;
            tarnwick::util::Visibility::orientSegment(s, visibility.center);
            visibility.segments.push_back(&s);
            visibility.sortedEndPointInsert(&p1);
            visibility.sortedEndPointInsert(&p2);
        };
        // The query square reaches 1.2 times the radius to each side: 460.8 for a radius of 384.
        const double r = o.r, q = 1.2 * r;
        // The corners of the square around the circle go in as segments of no length. They give
        // the sweep endpoints on all four sides even when no wall is in reach.
        for (const auto& [cx, cy] : {std::pair{o.x - r, o.y - r}, {o.x + r, o.y - r}, {o.x + r, o.y + r}, {o.x - r, o.y + r}})
            add(cx, cy, cx, cy);
        for (const auto& wall : walls) {
            // Starts as an inside-out box, so that the first corner sets all four bounds.
            double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
            for (const Vec2& p : wall) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            // Drops a wall whose box lies wholly outside the query square; one that just touches
            // it stays. With the observer at x = 0, a wall starting at x = 470 is skipped and one
            // starting at 460 is kept.
            if (x1 < o.x - q || x0 > o.x + q || y1 < o.y - q || y0 > o.y + q) continue;
            for (std::size_t i = 0; i < wall.size(); ++i) {
                // The modulo closes the outline: in a wall of four corners, corner 3 is joined to
                // corner 0.
                const Vec2 &a = wall[i], &b = wall[(i + 1) % wall.size()];
                add(a.x, a.y, b.x, b.y);
            }
        }
        const double inverse = 1 / kMeter;
        const float color = static_cast<float>(tarnwick::util::MathUtils::colorToFloat(0, 238, 0, 255));
        std::size_t k = 0;
        // Sweeps the full circle, not the 90 degrees of the view; the half angle and the radius
        // travel along in the vertices. The callback gets the two outer points of a triangle,
        // whose third is the observer.
        visibility.sweep(360, r, [&](double x1, double y1, double x2, double y2) {
            if (k + 36 > vertices.size()) k = 0;  // a full batch is handed on
            // Converts back to game units and makes the point relative to the observer: x2 = 512
            // with tx = 1 gives 512 / 128 - 1 = 3. The observer itself is the 0, and the second
            // point goes before the first.
            const float xs[3] = {0, float(x2 * inverse - o.tx), float(x1 * inverse - o.tx)};
            const float ys[3] = {0, float(y2 * inverse - o.ty), float(y1 * inverse - o.ty)};
            for (int v = 0; v < 3; ++v) {
                float* out = &vertices[k];
                out[0] = o.a, out[1] = o.b, out[2] = o.c, out[3] = o.d, out[4] = o.tx, out[5] = o.ty;
                out[6] = xs[v], out[7] = ys[v], out[8] = o.half, out[9] = o.radius, out[10] = color;
                // A vertex takes 12 floats, of which eleven are written; the last keeps the zero
                // it got from resize.
                k += 12;
            }
            ++triangles;
        });
    }
};

void BM_OverlayFrame(benchmark::State& state) {
    Scene& s = scene();
    // Read after scene() has returned, so that building and warming up the scene do not count.
    const long before = bench::allocations();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) s.frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = ms;
    // A share of 1 fills the whole 60 Hz frame: 5 ms gives 0.3.
    state.counters["share_of_16.7ms"] = ms / (1000.0 / 60);
    state.counters["allocs_per_frame"] = static_cast<double>(bench::allocations() - before) / static_cast<double>(state.iterations());
}
// Wall-clock time, because a software driver may draw on threads whose work this thread's CPU time
// would miss.
BENCHMARK(BM_OverlayFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ConesCpu(benchmark::State& state) {
    Scene& s = scene();
    PlainCones floor(s);
    // Epoxy calls GL through global function pointers, so replacing this one silences the draw
    // calls of the whole program. It has to be put back below, or later frames would draw no
    // elements.
    const auto draw = epoxy_glDrawElements;
    epoxy_glDrawElements = noDrawElements;
    const long before = bench::allocations();
    long passes = 0;
    // The unit count is the 40 observers, which turns the time of a pass into a time per cone.
    // renderPass is called directly, so the engine's other systems stay out of the figure.
    bench::interleave<bench::ThreadClock>(
        state, kObservers,
        [&] {
            s.cones->renderPass(1.0 / 60);
            // The harness decides how often this runs, so the passes are counted here for the
            // allocation figure.
            ++passes;
        },
        [&] { floor.run(); }, "ns_per_cone", "floor");
    state.counters["allocs_per_pass"] = static_cast<double>(bench::allocations() - before) / static_cast<double>(passes);
    epoxy_glDrawElements = draw;
    // Waits for GL work the passes still queued, such as uploads, before the next benchmark
    // starts.
    glFinish();
}
BENCHMARK(BM_ConesCpu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
