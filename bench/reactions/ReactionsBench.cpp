// A frame of suspicion and intimidation: 40 witnesses, each seeing 10 suspects doing
// something suspicious (an equipped item; every witness every frame), beside the same
// arithmetic over plain arrays (the floor). Printed as ns per seen entry, the ratio to the
// floor (at most 2 is the aim) and µs per frame (under 30 is the aim). The witnesses grow too
// slowly to reach full suspicion, so every frame does the whole growth.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Interleaved.h"
#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/SightComponents.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/game/IntimidatedSystem.h"
#include "heist/game/ReactionClasses.h"
#include "heist/game/SuspicionSystem.h"

namespace {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using namespace vesker::game;

// 40 * 10 = 400 seen entries per frame, the unit count of the benchmark.
constexpr int kWitnesses = 40, kSeen = 10;
constexpr double kFrame = 1.0 / 60;

// The entity is not in the engine yet; callers finish its components before they add it.
Ref<Entity> placed(double x, double y) {
    auto e = Entity::construct();
    auto t = Component::create<TransformComponent>();
    t->localPositionFromValues(x, y);
    e->add(t);
    return e;
}

// The floor's data: what the suspicion arithmetic reads, in plain arrays.
struct PlainSuspect {
    // `equipment` is the suspiciousness of the equipped item and `disguise` a plain factor, where
    // 1 changes nothing.
    double x, y, equipment, disguise;
};
struct PlainWitness {
    // `level` builds up from frame to frame, while `delta` holds the gain of the latest frame
    // alone. `close` and `far` are the distance factors.
    double x, y, level, delta, growthRate, close, far;
    int seen[kSeen];
};

// Builds the same situation twice, as entities for the two systems and as plain arrays for the
// floor. A value changed on one side must be changed on the other, or the ratio compares different
// work.
struct Fixture {
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<SuspicionSystem> suspicion = runtime::make<SuspicionSystem>();
    Ref<IntimidatedSystem> intimidated = runtime::make<IntimidatedSystem>();
    std::vector<Ref<Entity>> entities;
    std::vector<PlainSuspect> plainSuspects;
    std::vector<PlainWitness> plainWitnesses;

    Fixture() {
        // The classes are registered before any entity or component is created.
        ecs::registerEcsClasses();
        tarnwick::engine::core::registerCoreClasses();
        vesker::components::registerComponentsClasses();
        registerReactionClasses();
        engine->addSystem(suspicion.get(), 6);
        engine->addSystem(intimidated.get(), 6);
        suspicion->init();
        intimidated->init();
        std::vector<Ref<Entity>> suspects;
        for (int i = 0; i < kSeen; ++i) {
            // Suspects stand at y = 2 with x from 0 to 4.5, witnesses at y = 0 with x from 0 to
            // 3.9. The distance is therefore 2 at least, so the arithmetic meets the middle and
            // far ranges but not the close one.
            auto s = placed(0.5 * i, 2);
            s->add(Component::create<SuspectComponent>());
            auto inventory = Component::create<vesker::components::InventoryComponent>();
            s->add(inventory);
            auto item = Entity::construct();
            auto c = Component::create<vesker::components::ItemComponent>();
            c->type = "crowbar";
            c->equippable = true;
            c->suspiciousness = Value(0.5);
            item->add(c);
            inventory->addItem(item.get());
            inventory->equip(item.get());
            engine->addEntity(s.get());
            suspects.push_back(s);
            entities.push_back(item);
            plainSuspects.push_back({0.5 * i, 2, 0.5, 1.0});
        }
        for (int w = 0; w < kWitnesses; ++w) {
            auto e = placed(0.1 * w, 0);
            e->add(Component::create<tarnwick::engine::game::FieldOfViewComponent>());
            auto eye = Component::create<EyewitnessComponent>();
            // Ten entries add at most 10 * 1e-12 * 0.5 / 60, about 8.3e-14, per frame, so a
            // million frames leave the plain level below 1e-7.
            eye->growthRate = 1e-12;
            e->add(eye);
            e->add(Component::create<IntimidatedComponent>());
            auto* fov = e->get<tarnwick::engine::game::FieldOfViewComponent>();
            PlainWitness p{0.1 * w, 0, 0, 0, 1e-12, 2.0, 0.25, {}};
            for (int i = 0; i < kSeen; ++i) {
                // The sight entries are written by hand, since no sight system is added to this
                // engine. They stay the same from frame to frame.
                fov->visibleEntities.insert(suspects[i]->id, {suspects[i], false});
                p.seen[i] = i;
            }
            engine->addEntity(e.get());
            entities.push_back(e);
            plainWitnesses.push_back(p);
        }
        entities.insert(entities.end(), suspects.begin(), suspects.end());
    }

    // Calls the two systems directly instead of engine->update, so that the engine's own loop
    // stays out of the figure.
    void frame() {
        intimidated->update(kFrame);
        suspicion->update(kFrame);
    }

    void floor() {
        for (PlainWitness& w : plainWitnesses) {
            const double previous = w.delta;
            w.delta = 0;
            for (int i : w.seen) {
                const PlainSuspect& s = plainSuspects[i];
                double rate = w.growthRate * s.equipment;
                const double d = std::sqrt((s.x - w.x) * (s.x - w.x) + (s.y - w.y) * (s.y - w.y));
                // Under 1 the rate doubles, over 3 it drops to a quarter, and from 1 to 3
                // inclusive it stays. For the witness at x = 0, the suspect at x = 2 is 2.83 away
                // and keeps its rate, while the one at 2.5 is 3.20 away and gets a quarter.
                rate *= d < 1 ? w.close : d > 3 ? w.far : 1.0;
                rate *= s.disguise;
                const double next = w.level + rate * kFrame;
                // Adds what the level really gained after rounding, not the computed rate.
                w.delta += next - w.level;
                w.level = next;
            }
            // Keeps the read of last frame's delta from being optimised away; ClobberMemory below
            // does the same for the stored results.
            benchmark::DoNotOptimize(previous);
        }
        benchmark::ClobberMemory();
    }
};

void BM_ReactionsFrame(benchmark::State& state) {
    // Static, so repeated calls of this function reuse one fixture and the captureless lambdas can
    // reach it.
    static Fixture f;
    const auto r = bench::interleave<bench::ThreadClock>(
        state, kWitnesses * kSeen, [] { f.frame(); }, [] { f.floor(); }, "ns_per_seen_entry", "floor");
    // From ns per entry back to a frame: 50 ns * 400 / 1000 = 20 µs.
    state.counters["us_per_frame"] = r.ns * kWitnesses * kSeen / 1000;
}

}  // namespace

BENCHMARK(BM_ReactionsFrame);
BENCHMARK_MAIN();
