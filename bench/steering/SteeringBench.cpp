// One frame of steering arithmetic for 500 characters: each component combines its enabled
// behaviours within the budget and runs the human filter over the result. Path following
// (the common case of a walking guard) and wander with path following both enabled (two
// behaviours summed). Items are characters.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/steering/PathFollowingBehavior.h"
#include "engine/steering/SteeringClasses.h"
#include "engine/steering/SteeringComponent.h"
#include "engine/steering/WanderBehavior.h"
#include "runtime/Random.h"

namespace {

using geom::Vec2;
using runtime::Ref;
using namespace tarnwick::engine::steering;

constexpr int kCharacters = 500;

struct Crowd {
    std::vector<Ref<SteeringComponent>> components;
    std::vector<SteeringInput> inputs;
    explicit Crowd(bool wander) {
        registerSteeringClasses();
        runtime::setRandomSeed(3);
        for (int i = 0; i < kCharacters; ++i) {
            auto c = SteeringComponent::create();
            const Vec2 at(runtime::random() * 60, runtime::random() * 60);
            c->followPath(at, at + Vec2(runtime::random() * 10 - 5, runtime::random() * 10 - 5), 0.1, 0.5);
            if (wander) {
                auto* w = c->getByType<WanderBehavior>();
                w->enabled = true;
                w->wanderR = 0.24;
                w->wanderD = 1.41421;
                w->change = 0.3;
            }
            SteeringInput in;
            in.position = at;
            in.velocity = Vec2(runtime::random() * 2 - 1, runtime::random() * 2 - 1);
            in.lateralVelocity = Vec2(0.1, 0);
            in.mass = 0.8;
            in.inertia = 0.04;
            in.maxSpeed = 10;
            in.time = 1.0 / 60;
            components.push_back(c);
            inputs.push_back(in);
        }
    }
};

void run(benchmark::State& state, bool wander) {
    Crowd crowd(wander);
    for (auto _ : state) {
        for (int i = 0; i < kCharacters; ++i) {
            SteeringComponent& c = *crowd.components[i];
            const SteeringInput& in = crowd.inputs[i];
            benchmark::DoNotOptimize(c.filter(in, c.calculate(in)));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_PathFollowing(benchmark::State& state) { run(state, false); }
void BM_PathFollowingAndWander(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_PathFollowing);
BENCHMARK(BM_PathFollowingAndWander);

}  // namespace

BENCHMARK_MAIN();
