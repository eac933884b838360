// The inventory and skill queries the possibility tests, suspicion and the tooltip ask every
// frame, beside the same loops written over the items' C++ fields (the floor): an inventory
// of 8 items with 3 equipped, 4 skills, the match in the last place. Printed as ns per call
// and the ratio to the floor (at most 1.5 is the aim).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Interleaved.h"
#include "ecs/Ecs.h"
#include "ecs/core/Entity.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/SkillComponent.h"

namespace {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using vesker::components::EquipmentSlot;
using vesker::components::InventoryComponent;
using vesker::components::ItemComponent;

// The floor's data: the same items as plain pointers to their components.
struct Carried {
    // Neither pointer owns anything; the fixture's `entities` keeps the items alive.
    Entity* entity;
    ItemComponent* item;
};

// Holds each item and skill twice, as components for the queries and as plain data for the loops.
// Both are filled in the same pass and order, so the two sides search the same things; a change to
// one must be made to the other.
struct Fixture {
    Ref<InventoryComponent> inventory = Component::create<InventoryComponent>();
    std::vector<Ref<Entity>> entities;
    std::vector<Carried> carried, equipped;
    Ref<vesker::components::SkillComponent> skills = Component::create<vesker::components::SkillComponent>();
    std::vector<std::string> skillNames;

    Fixture() {
        ecs::registerEcsClasses();
        vesker::components::registerComponentsClasses();
        // Three different slots for the last three items, so that all three are worn together.
        const EquipmentSlot slots[] = {EquipmentSlot::head, EquipmentSlot::torso, EquipmentSlot::leftHand};
        // Items 5, 6 and 7 are the equippable ones and take head, torso and left hand through
        // `slots[i - 5]`. Raising the item count without adding slots would read past that array.
        for (int i = 0; i < 8; ++i) {
            auto e = Entity::construct();
            auto item = Component::create<ItemComponent>();
            item->type = "type" + std::to_string(i);
            item->name = "item" + std::to_string(i);
            // Grows by 0.5 per item, so the equipped ones have 2.5, 3 and 3.5, a total of 9. None
            // is zero, so each one counts in the sum.
            item->suspiciousness = Value(0.5 * i);
            item->equippable = i >= 5;
            if (i >= 5) item->equipSlot = slots[i - 5];
            e->add(item);
            // The item is put into the inventory before it is equipped.
            inventory->addItem(e.get());
            if (i >= 5) inventory->equip(e.get());
            carried.push_back({e.get(), item.get()});
            if (i >= 5) equipped.push_back({e.get(), item.get()});
            entities.push_back(e);
        }
        // Skills go to the component as an array of records, each with a "name"; the floor keeps
        // the bare strings.
        auto list = runtime::newArray();
        for (const char* n : {"shooting", "driving", "hacking", "lockpicking"}) {
            auto r = runtime::newRecord();
            r->set("name", Value(n));
            list->push(Value(r));
            skillNames.emplace_back(n);
        }
        skills->skills = Value(list);
    }
};

// Built on first use, inside a running benchmark, and then shared by all four, which only read it.
// A benchmark that changed the inventory would alter the results of those after it.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// The same type is the eighth of the carried items and the third of the equipped ones. All type
// names have five characters and differ in the last, so comparing lengths never settles a
// mismatch. "lockpicking" is longer than the other skill names, so there the length does.
const std::string kLastType = "type7", kLastEquipped = "type7", kLastSkill = "lockpicking";

void BM_HasItemOfType(benchmark::State& state) {
    Fixture& f = fixture();
    bench::interleave<bench::ThreadClock>(
        state, 1, [&] { benchmark::DoNotOptimize(f.inventory->hasItemOfType(kLastType)); },
        [&] {
            bool found = false;
            // Eight comparisons before the match ends the loop, the longest successful search.
            for (const Carried& c : f.carried)
                if (c.item->type == kLastType) {
                    found = true;
                    break;
                }
            benchmark::DoNotOptimize(found);
        },
        "ns_per_call", "floor");
}

void BM_GetEquippedItemOfType(benchmark::State& state) {
    Fixture& f = fixture();
    bench::interleave<bench::ThreadClock>(
        state, 1, [&] { benchmark::DoNotOptimize(f.inventory->getEquippedItemOfType(kLastEquipped)); },
        [&] {
            Entity* found = nullptr;
            // Runs over the equipped items alone, so the match comes at the third comparison.
            for (const Carried& c : f.equipped)
                if (c.item->type == kLastEquipped) {
                    found = c.entity;
                    break;
                }
            benchmark::DoNotOptimize(found);
        },
        "ns_per_call", "floor");
}

void BM_TotalSuspiciousnessOfEquippedItems(benchmark::State& state) {
    Fixture& f = fixture();
    bench::interleave<bench::ThreadClock>(
        state, 1, [&] { benchmark::DoNotOptimize(f.inventory->getTotalSuspiciousnessOfEquippedItems()); },
        [&] {
            double total = 0;
            // A sum has no early exit: all three values are read in each call.
            for (const Carried& c : f.equipped) {
                const Value& s = c.item->suspiciousness;
                // Only positive numbers count, so a value that is not a number is skipped before
                // it is read as one.
                if (s.isNumber() && s.asNumber() > 0) total += s.asNumber();
            }
            benchmark::DoNotOptimize(total);
        },
        "ns_per_call", "floor");
}

void BM_HasSkill(benchmark::State& state) {
    Fixture& f = fixture();
    bench::interleave<bench::ThreadClock>(
        state, 1, [&] { benchmark::DoNotOptimize(f.skills->hasSkill(kLastSkill)); },
        [&] {
            bool found = false;
            // Four string comparisons, the last of which matches.
            for (const std::string& n : f.skillNames)
                if (n == kLastSkill) {
                    found = true;
                    break;
                }
            benchmark::DoNotOptimize(found);
        },
        "ns_per_call", "floor");
}

BENCHMARK(BM_HasItemOfType);
BENCHMARK(BM_GetEquippedItemOfType);
BENCHMARK(BM_TotalSuspiciousnessOfEquippedItems);
BENCHMARK(BM_HasSkill);

}  // namespace

BENCHMARK_MAIN();
