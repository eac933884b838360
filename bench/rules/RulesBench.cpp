// The gameplay rules' per-frame work beside plain loops over arrays (the floor): a frame of
// 1,000 health bars unchanged and all changing, and of 10,000 distance destroyers, printed as
// ns per entity and the ratio to the floor (at most 2 is the aim); and a frame of the rules'
// systems over a level of 40 characters, in µs (under 50 is the aim).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Interleaved.h"
#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TransformSystem.h"
#include "engine/game/DestroyerSystems.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/game/SpawnerSystem.h"
#include "engine/game/TeamSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "heist/rules/DamageSystem.h"
#include "heist/rules/HealthBarSystem.h"
#include "heist/rules/RulesClasses.h"
#include "runtime/Objects.h"

namespace {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using namespace tarnwick::engine::game;
using namespace vesker::rules;

// Wraps one key and its value in a new record, the form in which these benches hand parameters to
// `Component::create`.
Value fields(const char* key, Value v) {
    auto r = runtime::newRecord();
    r->set(key, std::move(v));
    return Value(r);
}

// Gives an entity that has only a transform. The caller adds the other components before the
// entity goes into an engine.
Ref<Entity> placed(double x, double y) {
    auto e = Entity::construct();
    auto t = Component::create<TransformComponent>();
    t->localPositionFromValues(x, y);
    e->add(t);
    return e;
}

// An engine of one system over n entities made by `make`.
template <class S>
struct World {
    // Members are destroyed in reverse order: the entities' references go first, then the
    // system's, and the engine's last.
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<S> system = runtime::make<S>();
    std::vector<Ref<Entity>> entities;
    template <class Make>
    World(int n, Make make) {
        // Registration runs again for each `World` built, and the benchmark library may call one
        // benchmark function several times, so these calls must bear repeating.
        ecs::registerEcsClasses();
        tarnwick::engine::core::registerCoreClasses();
        registerEngineGameClasses();
        registerHeistRulesClasses();
        // The system is added and initialised before the first entity exists, so every entity
        // joins an engine that is already set up.
        engine->addSystem(system.get(), system->getSystemPriority(), nullptr);
        system->init();
        for (int i = 0; i < n; ++i) {
            // `entities` keeps a reference to each entity for the life of the `World`, which is
            // why callers may hold plain pointers to their components.
            entities.push_back(make(i));
            engine->addEntity(entities.back().get());
        }
    }
};

// The floor's bar: the same test and placement over plain fields.
struct PlainBar {
    // `currHealth` and `currMax` hold the values last handled, `wx` and `wy` the world position
    // read, `x` and `y` the screen position written.
    double health, max, currHealth, currMax, wx, wy, x, y;
    bool hidden;
};

void healthBars(benchmark::State& state, bool changing) {
    constexpr int kBars = 1000;
    // Lays the bars out 40 to a row: bar 0 stands at (0, 0) and bar 999 at (39, 24).
    World<HealthBarSystem> w(kBars, [](int i) {
        auto e = placed(i % 40, i / 40);
        e->add(Component::create<HealthComponent>());
        e->add(Component::create<HealthBarComponent>());
        return e;
    });
    auto camera = Component::create<tarnwick::engine::rendering::CameraComponent>();
    // The floor's placement below has half of this size, 640 and 400, written into it, so the two
    // must change together.
    camera->resize(1280, 800);
    // Health and maximum start equal to the values last handled and `hidden` is false, so an
    // untouched bar skips the recalculation from the first pass on.
    std::vector<PlainBar> plain(kBars, PlainBar{50, 100, 50, 100, 1, 2, 0, 0, false});
    std::vector<HealthComponent*> healths;
    // The components are looked up once, out here, so that the lookup by type is not part of the
    // measured work.
    for (const Ref<Entity>& e : w.entities) healths.push_back(e->get<HealthComponent>());
    double h = 50;
    bench::interleave<bench::ThreadClock>(
        state, kBars,
        [&] {
            if (changing) {
                h = h == 50 ? 51 : 50;
                for (HealthComponent* c : healths) c->currentHealth = h;
            }
            // `updateNode` is called directly for each node, without a pass of the engine, so the
            // bench hands the system its camera itself.
            w.system->camera = camera.get();
            for (HealthBarNode* n : w.system->nodes()) w.system->updateNode(n, 1.0 / 60);
        },
        [&] {
            if (changing) h = h == 50 ? 51 : 50;
            for (PlainBar& b : plain) {
                if (changing) b.health = h;
                if (b.health != b.currHealth || b.max != b.currMax || b.hidden) {
                    // Storing both values makes the test above fail on the next pass unless one of
                    // them has changed again.
                    b.currHealth = b.health;
                    b.currMax = b.max;
                    // At health 50 of 100 this gives 64 * 50 / 100 = 32. Nothing reads the result,
                    // so `DoNotOptimize` is what keeps the compiler from dropping the division.
                    benchmark::DoNotOptimize(std::trunc(64 * b.health / b.max));
                }
                // With `wx` 1 and `wy` 2, x is 1 * 128 + 640 + 6 - 32 = 742 and y is 400 - 2 * 128
                // + 42 - 3 = 183.
                b.x = std::trunc(b.wx * 128 + 640) + 6 - 32;
                b.y = std::trunc(400 - b.wy * 128) + 42 - 3;
            }
            // Makes the compiler treat memory as read here, so the stores into the bars count as
            // used.
            benchmark::ClobberMemory();
        },
        "ns_per_bar", "floor");
}

void BM_HealthBarsUnchanged(benchmark::State& state) { healthBars(state, false); }
void BM_HealthBarsChanging(benchmark::State& state) { healthBars(state, true); }

// The entities stand on a grid from (0, 0) to (99, 99), and the limit of 1e9 lies far outside it,
// so the population should stay at 10,000 while the time is taken.
void BM_DistanceDestroyers(benchmark::State& state) {
    constexpr int kCount = 10000;
    World<DistanceDestroyerSystem> w(kCount, [](int i) {
        auto e = placed(i % 100, i / 100);
        e->add(Component::create<DistanceDestroyerComponent>(fields("distance", Value(1e9))));
        return e;
    });
    // `d2` is the limit already squared, which spares the loop a square root.
    struct Plain {
        double x, y, ox, oy, d2;
    };
    std::vector<Plain> plain;
    // 1e18 is the square of the 1e9 given to the components. The farthest point has a squared
    // distance of 99 * 99 + 99 * 99 = 19602, so `marked` stays 0.
    for (int i = 0; i < kCount; ++i) plain.push_back({double(i % 100), double(i / 100), 0, 0, 1e18});
    bench::interleave<bench::ThreadClock>(
        state, kCount, [&] { w.system->update(1.0 / 60); },
        [&] {
            int marked = 0;
            for (const Plain& p : plain) {
                const double dx = p.x - p.ox, dy = p.y - p.oy;
                // As a negated "greater than", the test also counts a distance equal to the limit,
                // and a NaN.
                marked += !(p.d2 > dx * dx + dy * dy);
            }
            benchmark::DoNotOptimize(marked);
        },
        "ns_per_destroyer", "floor");
}

// A level's frame of the rules: 40 characters with health, teams and bars, a few timed
// effects and bullets with distance destroyers, a spawner.
void BM_FortyCharacterFrame(benchmark::State& state) {
    ecs::registerEcsClasses();
    tarnwick::engine::core::registerCoreClasses();
    registerEngineGameClasses();
    registerHeistRulesClasses();
    auto engine = runtime::make<ecs::core::Engine>();
    std::vector<Ref<ecs::core::System>> systems = {runtime::make<DamageSystem>(), runtime::make<TeamSystem>(),
                                                   runtime::make<SpawnerSystem>(), runtime::make<HealthBarSystem>(),
                                                   runtime::make<TimerDestroyerSystem>(),
                                                   runtime::make<DistanceDestroyerSystem>(),
                                                   runtime::make<tarnwick::engine::core::TransformSystem>()};
    // All systems are added before the first `init`, so each `init` runs with the complete set in
    // the engine.
    for (const auto& s : systems) engine->addSystem(s.get(), s->getSystemPriority(), nullptr);
    for (const auto& s : systems) s->init();
    std::vector<Ref<Entity>> keep;
    for (int i = 0; i < 40; ++i) {
        // The 40 characters fill entries 0 to 39 of `keep`, placed in five rows of eight.
        auto e = placed(i % 8, i / 8);
        e->add(Component::create<HealthComponent>());
        e->add(Component::create<TeamComponent>(fields("name", Value(std::string("civilians")))));
        e->add(Component::create<HealthBarComponent>());
        engine->addEntity(e.get());
        keep.push_back(e);
    }
    // These 20 take entries 40 to 59 of `keep`, beyond the reach of the modulo 40 in the loop,
    // which matters because they have no `HealthComponent`. Their limits of 1e9 are meant to
    // outlast the run.
    for (int i = 0; i < 20; ++i) {
        auto e = placed(i, 0);
        e->add(Component::create<TimerDestroyerComponent>(fields("lifetime", Value(1e9))));
        e->add(Component::create<DistanceDestroyerComponent>(fields("distance", Value(1e9))));
        engine->addEntity(e.get());
        keep.push_back(e);
    }
    double health = 50;
    for (auto _ : state) {
        health = health == 50 ? 51 : 50;
        keep[static_cast<std::size_t>(state.iterations() % 40)]->get<HealthComponent>()->currentHealth = health;
        engine->update(1.0 / 60);
    }
    // A rate divides by the elapsed seconds and the inversion turns it over. For 1,000 frames in
    // 0.02 s: 0.001 / 0.02 = 0.05, inverted 20 µs a frame.
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_HealthBarsUnchanged)->MinTime(0.2);
BENCHMARK(BM_HealthBarsChanging)->MinTime(0.2);
BENCHMARK(BM_DistanceDestroyers)->MinTime(0.2);
BENCHMARK(BM_FortyCharacterFrame)->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
