// A frame of the door systems: 20 spawned doors (the open/close rule on each gate's angle,
// the entrance system's look for gates gone) and 40 walking characters (each with a plan
// and a contact that is no door), beside the same tests over plain arrays of gate angles and
// goers (the floor). Printed as ns per door, the ratio to the floor (at most 2 is the aim)
// and µs per frame (under 20 is the aim).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Interleaved.h"
#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/navigation/EntranceOpenCloseSystem.h"
#include "heist/navigation/EntranceSystem.h"
#include "runtime/Json.h"
#include "support/TestServices.h"
#include "support/Values.h"

namespace {

using ecs::core::Entity;
using runtime::Ref;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::physics::ColliderComponent;
using tarnwick::engine::physics::RigidBodyComponent;
namespace nav = vesker::navigation;

// The time per door is the whole frame divided by `kDoors`, so it includes the work for two goers
// per door.
constexpr int kDoors = 20, kGoers = 40;
constexpr double kFrame = 1.0 / 60;
constexpr double kPi = std::numbers::pi;

// The parse result is dereferenced unchecked, so the text must be valid JSON; the callers pass
// literals.
runtime::Value json(const char* text) { return *runtime::json::parse(text); }

// An entity with only a transform, not yet in the engine, so that the caller can add the rest
// first.
Ref<Entity> placed(double x, double y) {
    auto e = Entity::construct();
    auto t = Component::create<TransformComponent>();
    t->localPositionFromValues(x, y);
    e->add(t);
    return e;
}

// The state the open/close rule reads and writes, flat in one array, so the floor pays for the
// tests and not for finding components.
struct PlainDoor {
    double angle;
    bool locked, jammed, destroyed, open, forceOpen, forceClose, gateAlive;
};
struct PlainGoer {
    double cooldown;
    int planLength;
    std::vector<Entity*> touching;
};

// Holds the doors and goers twice, as entities for the systems and as plain structs for the floor,
// with matching starting states. The engine is never ticked here; `frame()` calls the two door
// systems directly.
struct Fixture {
    test_support::TestServices game;
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<tarnwick::engine::physics::PhysicsSystem> physics = runtime::make<tarnwick::engine::physics::PhysicsSystem>(128.0);
    Ref<nav::EntranceSystem> entrances = runtime::make<nav::EntranceSystem>();
    Ref<nav::EntranceOpenCloseSystem> openClose = runtime::make<nav::EntranceOpenCloseSystem>();
    std::vector<Ref<Entity>> entities;
    std::vector<PlainDoor> plainDoors;
    std::vector<PlainGoer> plainGoers;

    Fixture() {
        ecs::registerEcsClasses();
        tarnwick::engine::core::registerCoreClasses();
        tarnwick::engine::physics::registerPhysicsClasses();
        nav::registerDoorClasses();
        game.engine = engine.get();
        game.layers = test_support::physicsLayers({{0, "world"}});
        // The systems are in the engine before any entity, and both door systems are initialised
        // before the first door is added.
        engine->addSystem(physics.get(), 9, &game);
        engine->addSystem(entrances.get(), 8, &game);
        engine->addSystem(openClose.get(), 8, &game);
        entrances->init();
        openClose->init();
        // The one thing every goer touches. It has no parent and is not added to the engine;
        // `entities` keeps it alive for the plain pointers to it.
        auto wall = placed(-5, -5);
        for (int i = 0; i < kDoors; ++i) {
            auto d = placed(2.0 * i, 0);
            d->add(Component::create<RigidBodyComponent>(json(R"({"isDynamic": true, "isSensor": false})")));
            d->add(Component::create<ColliderComponent>(json(
                R"({"vertices": [[{"x": -0.5, "y": 0.1}, {"x": -0.5, "y": -0.1}, {"x": 0.5, "y": -0.1}, {"x": 0.5, "y": 0.1}],
                    [{"x": -0.4, "y": 0.05}, {"x": -0.4, "y": -0.05}, {"x": 0.4, "y": -0.05}]]})")));
            d->add(Component::create<nav::EntranceComponent>());
            engine->addEntity(d.get());
            entities.push_back(d);
            // The angles run from pi to pi + 0.19, all inside the closed band of the floor's rule,
            // so plain doors stay shut and every frame does the same work.
            plainDoors.push_back({kPi + 0.01 * i, false, false, false, false, false, false, true});
        }
        for (int i = 0; i < kGoers; ++i) {
            auto g = placed(0.5 * i, 3);
            auto ai = Component::create<tarnwick::engine::ai::AIComponent>();
            // A plan of one node, so a goer counts as walking; the plain goer's plan length of 1
            // matches it.
            ai->currentPlan = runtime::make<tarnwick::engine::ai::Plan>();
            ai->currentPlan->push(runtime::make<tarnwick::engine::ai::AINode>(nullptr, geom::Vec2(1, 1)));
            g->add(ai);
            auto collider = Component::create<ColliderComponent>(json(R"({"radius": 0.3})"));
            // The contact is written in by hand. Physics is not updated during the run, so it does
            // not replace it.
            collider->collidingWithEntities = {wall.get()};
            g->add(collider);
            auto goer = Component::create<nav::EntranceGoerComponent>();
            // With no cooldown left the goer's contacts are looked at, instead of only a timer
            // counting down.
            goer->ranOnLockedDoorCooldown = 0;
            g->add(goer);
            g->add(Component::create<tarnwick::engine::steering::SteeringComponent>());
            g->add(Component::create<RigidBodyComponent>(json(R"({"isDynamic": true})")));
            engine->addEntity(g.get());
            entities.push_back(g);
            plainGoers.push_back({0, 1, {wall.get()}});
        }
        entities.push_back(wall);
    }

    void frame() {
        entrances->update(kFrame);
        openClose->update(kFrame);
    }

    void floor() {
        for (PlainGoer& g : plainGoers) {
            // A goer still cooling down only has its timer lowered and is done for this frame.
            if (g.cooldown > 0) {
                g.cooldown -= kFrame;
                continue;
            }
            if (g.planLength == 0) continue;
            // Looks for a contact that has a parent. The wall has none, so the loop runs to its
            // end, one look for each goer.
            for (Entity* e : g.touching) {
                Entity* parent = e->parent();
                if (parent) break;
            }
        }
        const double t = 0.2 * kPi;
        for (PlainDoor& d : plainDoors) {
            // `destroyed` is never reset, so a door whose gate is gone is skipped from then on.
            if (!d.gateAlive) d.destroyed = true;
            if (d.locked || d.jammed || d.destroyed) continue;
            // The closed band is 0.2 pi (36 degrees) plus one frame's length to either side of pi,
            // about 2.497 to 3.787. An angle exactly on a limit falls in neither branch and
            // changes nothing.
            const double lower = kPi - t - kFrame, upper = kPi + t + kFrame;
            if (lower < d.angle && d.angle < upper) {
                // Inside the band an open door closes unless it is forced open. `forceOpen` is
                // cleared only outside the band, so a door forced open from rest stays open until
                // its gate has swung out; `forceClose` works the other way round.
                if (d.open && !d.forceOpen) d.open = false;
                d.forceClose = false;
            } else if (d.angle > upper || d.angle < lower) {
                if (!d.open && !d.forceClose) d.open = true;
                d.forceOpen = false;
            }
        }
        // Makes the compiler treat the doors and goers as read, so the loops above are not
        // removed.
        benchmark::ClobberMemory();
    }
};

void BM_DoorsFrame(benchmark::State& state) {
    static Fixture f;
    // `f` is static, so the lambdas can use it without capturing anything.
    const auto r = bench::interleave<bench::ThreadClock>(
        state, kDoors, [] { f.frame(); }, [] { f.floor(); }, "ns_per_door", "floor");
    // Turns the time per door back into the whole frame: 500 ns per door is 500 * 20 / 1000 = 10
    // µs.
    state.counters["us_per_frame"] = r.ns * kDoors / 1000;
}

}  // namespace

BENCHMARK(BM_DoorsFrame);
BENCHMARK_MAIN();
