// The physics system's hot paths against the same work in plain Box2D with no facade (the
// floor): one step of 500 dynamic bodies among 300 static walls with the contact lists kept,
// 10,000 ray casts, 1,000 circle queries. Each benchmark reports `ns_per_op`,
// `floor_ns_per_op` and `ratio` (facade time over floor time); the step runs both worlds in
// lockstep, the queries take turns with the floor round by round (bench/Interleaved.h).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <functional>
#include <vector>

#include "Interleaved.h"
#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TransformSystem.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "runtime/Objects.h"
#include "runtime/Random.h"
#include "support/TestServices.h"
#include "support/Values.h"

namespace {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::physics::ColliderComponent;
using tarnwick::engine::physics::PhysicsSystem;
using tarnwick::engine::physics::RigidBodyComponent;
using Clock = std::chrono::steady_clock;

// kMeter goes to the engine's physics system alone; the plain Box2D world takes the layout's units
// as they are.
constexpr int kBodies = 500, kWalls = 300, kRays = 10000, kQueries = 1000;
constexpr double kMeter = 128, kStep = 1.0 / 60, kArea = 60;

// The scene, in game units: walls on a grid, bodies scattered with random velocities.
struct Layout {
    struct Wall {
        double x, y, w, h;
    };
    struct Mover {
        double x, y, vx, vy;
    };
    std::vector<Wall> walls;
    std::vector<Mover> movers;
    // The draws stand in braced lists, which are evaluated from left to right, so the seed fixes
    // not just the numbers but which field each one lands in.
    Layout() {
        runtime::setRandomSeed(7);
        // Twenty walls to a row, 3 apart in x and 4 in y: wall 45 stands in column 5, row 2, at
        // (15, 8). With widths from 1 to 2 and heights from 0.4 to 1.4, neighbours never touch.
        for (int i = 0; i < kWalls; ++i)
            walls.push_back({(i % 20) * 3.0, (i / 20) * 4.0, 1.0 + runtime::random(), 0.4 + runtime::random()});
        // Bodies are scattered over the whole area without regard to the walls, so some may start
        // inside one. Each velocity component lies between -2 and 2.
        for (int i = 0; i < kBodies; ++i)
            movers.push_back({runtime::random() * kArea, runtime::random() * kArea, runtime::random() * 4 - 2,
                              runtime::random() * 4 - 2});
    }
};
// Built at the first call and then shared, so the engine's scene and the Box2D floor get identical
// bodies in all the benchmarks of a run.
const Layout& layout() {
    static const Layout l;
    return l;
}

using test_support::ints;
using test_support::record;

// The engine side: entities with transforms, rigid bodies and colliders.
struct Scene {
    // Declared before the engine and the systems, which are given its address, so it outlives
    // them.
    test_support::TestServices game;
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<tarnwick::engine::core::TransformSystem> transforms = runtime::make<tarnwick::engine::core::TransformSystem>();
    Ref<PhysicsSystem> physics = runtime::make<PhysicsSystem>(kMeter);
    std::vector<Ref<Entity>> entities;
    Scene() {
        game.layers = test_support::physicsLayers({{0, "world"}});
        tarnwick::engine::core::registerCoreClasses();
        tarnwick::engine::physics::registerPhysicsClasses();
        engine->addSystem(transforms.get(), 19, &game);
        engine->addSystem(physics.get(), 9, &game);
        physics->setWorldPhysicsProperties(std::nullopt, std::nullopt, 0.0, 0.0);
        // Walls and bodies share group 1 and collide with it, so any two may meet, as they may
        // under Box2D's default filter on the floor's side.
        for (const auto& w : layout().walls)
            add({w.x, w.y}, record({{"isDynamic", Value(false)}, {"isSensor", Value(false)}}),
                record({{"width", Value(w.w)}, {"height", Value(w.h)}, {"collisionGroup", Value(1)},
                        {"collidesWith", ints({1})}}));
        // isDynamic is not given here, so these bodies depend on the component's default for being
        // movable.
        for (const auto& m : layout().movers) {
            Entity& e = add({m.x, m.y}, record({{"isSensor", Value(false)}}),
                            record({{"radius", Value(0.3)}, {"collisionGroup", Value(1)}, {"collidesWith", ints({1})}}));
            e.get<RigidBodyComponent>()->set_velocity({m.vx, m.vy});
        }
    }
    // The entities leave while the engine and the physics system still exist; the members are
    // destroyed only after this body.
    ~Scene() { engine->removeAllEntities(); }
    // The reference returned stays valid after entities grows: the vector moves its Refs, not the
    // entities they point to.
    Entity& add(Vec2 at, Value body, Value collider) {
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        e->add(t);
        e->add(Component::create<RigidBodyComponent>(body));
        e->add(Component::create<ColliderComponent>(collider));
        engine->addEntity(e.get());
        entities.push_back(e);
        return *e;
    }
};

// The floor: the same bodies straight in Box2D (game units), a listener that only counts.
struct Floor : b2ContactListener {
    // No gravity, so the bodies move by their starting velocities and by contacts alone.
    b2World world{b2Vec2(0, 0)};
    int touching = 0;
    void BeginContact(b2Contact*) override { ++touching; }
    void EndContact(b2Contact*) override { --touching; }
    Floor() {
        // The world keeps this pointer, so a Floor must not be copied or moved once it is built.
        world.SetContactListener(this);
        for (const auto& w : layout().walls) {
            b2BodyDef def;
            def.position.Set(static_cast<float>(w.x), static_cast<float>(w.y));
            b2PolygonShape box;
            // SetAsBox takes half extents: a wall 1.5 wide passes 0.75. The body is static because
            // that is b2BodyDef's default type.
            box.SetAsBox(static_cast<float>(w.w / 2), static_cast<float>(w.h / 2));
            world.CreateBody(&def)->CreateFixture(&box, 1.0f);
        }
        for (const auto& m : layout().movers) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(static_cast<float>(m.x), static_cast<float>(m.y));
            def.linearVelocity.Set(static_cast<float>(m.vx), static_cast<float>(m.vy));
            b2CircleShape circle;
            // Must equal the radius Scene gives its colliders, or the two sides would do different
            // work.
            circle.m_radius = 0.3f;
            world.CreateBody(&def)->CreateFixture(&circle, 1.0f);
        }
    }
};

// Gives the same point for the same arguments, so both sides query identical places without
// storing them. t is a fraction from 0 up to just below 1, and y is 0, half or all of (1 - t) *
// kArea. Ray 0 runs from salt 1, where 104729 % 10007 = 4659 gives about (27.9, 16.0), to salt 2,
// about (55.9, 4.1). The largest product, 9999 * 7919, fits an int.
Vec2 rayPoint(int i, int salt) {
    const double t = (i * 7919 + salt * 104729) % 10007 / 10007.0;
    return {t * kArea, (1 - t) * kArea * ((i + salt) % 3) / 2.0};
}

void report(benchmark::State& state, double ns, double floorNs) {
    state.counters["ns_per_op"] = ns;
    state.counters["floor_ns_per_op"] = floorNs;
    // Above 1 the engine is slower than the floor: 300 ns against 200 gives 1.5.
    state.counters["ratio"] = ns / floorNs;
}

// Both worlds advance in lockstep from the same layout, so each step is timed against the
// floor's step at the same point of the simulation.
void BM_StepWithContactLists(benchmark::State& state) {
    Scene scene;
    Floor floor;
    Clock::duration ours{}, theirs{};
    for (auto _ : state) {
        const auto a = Clock::now();
        scene.physics->update(kStep);
        const auto b = Clock::now();
        // The arguments after the time step are 8 velocity and 3 position iterations; changing
        // them changes the floor's cost and so the ratio.
        floor.world.Step(static_cast<float>(kStep), 8, 3);
        // b both ends the engine's step and starts the floor's, so three clock readings serve two
        // intervals.
        theirs += Clock::now() - b;
        ours += b - a;
    }
    const double n = static_cast<double>(state.iterations());
    report(state, std::chrono::duration<double, std::nano>(ours).count() / n,
           std::chrono::duration<double, std::nano>(theirs).count() / n);
}
BENCHMARK(BM_StepWithContactLists)->Unit(benchmark::kMicrosecond);

void BM_RayCasts(benchmark::State& state) {
    Scene scene;
    Floor floor;
    scene.physics->update(kStep);
    struct Closest : b2RayCastCallback {
        // Stays 1 when nothing is hit. Returning the fraction shortens the ray to that hit, so
        // Box2D goes on to report only nearer fixtures and the last one reported is the closest.
        // Each ray needs a fresh callback, or it would start with the previous result.
        float fraction = 1;
        float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float f) override { return fraction = f; }
    };
    auto peer = [&] {
        for (int i = 0; i < kRays; ++i) {
            const Vec2 a = rayPoint(i, 1), b = rayPoint(i, 2);
            Closest cb;
            floor.world.RayCast(&cb, b2Vec2(static_cast<float>(a.x), static_cast<float>(a.y)),
                                b2Vec2(static_cast<float>(b.x), static_cast<float>(b.y)));
            benchmark::DoNotOptimize(cb.fraction);
        }
    };
    auto ours = [&] {
        for (int i = 0; i < kRays; ++i) {
            auto hit = scene.physics->rayCast(rayPoint(i, 1), rayPoint(i, 2), nullptr, false, true, true);
            benchmark::DoNotOptimize(hit);
        }
    };
    bench::interleave<Clock>(state, kRays, ours, peer, "ns_per_op", "floor");
}
BENCHMARK(BM_RayCasts)->Unit(benchmark::kMillisecond);

void BM_CircleQueries(benchmark::State& state) {
    Scene scene;
    Floor floor;
    scene.physics->update(kStep);
    auto peer = [&] {
        for (int i = 0; i < kQueries; ++i) {
            const Vec2 c = rayPoint(i, 3);
            b2CircleShape probe;
            probe.m_p.Set(static_cast<float>(c.x), static_cast<float>(c.y));
            probe.m_radius = 2.0f;
            // QueryAABB reports fixtures whose boxes overlap, which can include some outside the
            // circle, so b2TestOverlap checks the actual shapes. The circle already holds its
            // centre in m_p and is therefore tested under the identity transform. Each body has a
            // single fixture, so none is found twice.
            struct Query : b2QueryCallback {
                b2CircleShape* probe;
                std::vector<b2Body*> found;
                bool ReportFixture(b2Fixture* f) override {
                    b2Transform id;
                    id.SetIdentity();
                    if (b2TestOverlap(f->GetShape(), 0, probe, 0, f->GetBody()->GetTransform(), id))
                        found.push_back(f->GetBody());
                    // true keeps the query going; false would end it at the first fixture.
                    return true;
                }
            } q;
            q.probe = &probe;
            b2AABB box;
            // The box is the centre plus and minus the radius: for (10, 10), from 8 to 12 on both
            // axes.
            probe.ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
            floor.world.QueryAABB(&q, box);
            benchmark::DoNotOptimize(q.found.data());
        }
    };
    // One list serves all the queries; it is cleared before each so that results don't pile up
    // from one to the next.
    PhysicsSystem::EntityList out;
    auto ours = [&] {
        for (int i = 0; i < kQueries; ++i) {
            out.clear();
            scene.physics->getEntitiesWithinCircle(rayPoint(i, 3), 2.0, out);
            benchmark::DoNotOptimize(out.data());
        }
    };
    bench::interleave<Clock>(state, kQueries, ours, peer, "ns_per_op", "floor");
}
BENCHMARK(BM_CircleQueries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
