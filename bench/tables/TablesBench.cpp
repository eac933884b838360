// The possibility tests run every frame for each selected crew member and each actionable
// entity near the pointer. The sixteen tests once each through their records (the key read
// and the call through the function value, as the command system makes them) beside the same
// sixteen called as C++ functions (the floor). Printed: ns per round of sixteen, and the ratio.
#include <benchmark/benchmark.h>

#include "Interleaved.h"
#include "ecs/core/Entity.h"
#include "heist/TheQuendrel.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/SkillComponent.h"
#include "heist/rules/HealthComponent.h"
#include "heist/tables/ActionDefinition.h"
#include "heist/tables/ActionDefinitions.h"

namespace {

using ecs::core::Entity;
using runtime::Value;
using tarnwick::engine::Component;
using vesker::ActionDefinitions;

// An armed crew member with the skill "shooting", and a target that can be hurt.
struct Pair {
    runtime::Ref<Entity> crew = Entity::construct();
    runtime::Ref<Entity> target = Entity::construct();
    Pair() {
        vesker::registerTheQuendrelClasses();
        auto inventory = Component::create<vesker::components::InventoryComponent>();
        crew->add(inventory);
        auto skill = runtime::newRecord();
        skill->set("name", "shooting");
        auto skills = runtime::newRecord();
        skills->set("skills", Value(runtime::newArray({Value(skill)})));
        crew->add(Component::create<vesker::components::SkillComponent>(Value(skills)));
        auto weapon = Entity::construct();
        auto item = runtime::newRecord();
        item->set("type", "weapon");
        item->set("equippable", true);
        weapon->add(Component::create<vesker::components::ItemComponent>(Value(item)));
        inventory->addItem(weapon.get());
        inventory->equip(weapon.get());
        target->add(Component::create<vesker::rules::HealthComponent>());
    }
};

void BM_PossibilityTestsThroughRecords(benchmark::State& state) {
    static Pair pair;
    int possible = 0;
    auto records = [&] {
        for (int a = 0; a < ActionDefinitions::actionCount; ++a)
            possible += vesker::actions::isPossible(ActionDefinitions::get(static_cast<ActionDefinitions::Action>(a)),
                                                    Value(), pair.crew.get(), pair.target.get());
        benchmark::DoNotOptimize(possible);
    };
    auto direct = [&] {
        for (int a = 0; a < ActionDefinitions::actionCount; ++a) {
            ActionDefinitions::Test test = ActionDefinitions::test(static_cast<ActionDefinitions::Action>(a));
            possible += !test || test(pair.crew.get(), pair.target.get());
        }
        benchmark::DoNotOptimize(possible);
    };
    bench::interleave<bench::ThreadClock>(state, 1, records, direct, "ns_per_round", "cpp");
}
BENCHMARK(BM_PossibilityTestsThroughRecords)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
