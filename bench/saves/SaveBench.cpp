// The save system's two costs at the moments the game writes and reads: a write (deep copies of
// the crew and levels caches stored, then the file written once, atomically) and a load (the
// file read and parsed, then both caches copied out of it) of a save of 6 crew records and
// 27 levels of 100 items each. They happen only at the
// events that ask for them, never per frame. Printed in ms (wall time includes the fsync).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ecs/core/Engine.h"
#include "engine/PersistedData.h"
#include "engine/services/GameServices.h"
#include "heist/progression/SaveSystem.h"
#include "runtime/Objects.h"

namespace {

using runtime::Value;
namespace hs = vesker::systems;

class Services : public tarnwick::engine::GameServices {
public:
    tarnwick::engine::SaveStore* get_currentSave() const override { return save; }
    tarnwick::engine::PersistedData* save = nullptr;
};

runtime::Ref<runtime::Record> recordOf(std::initializer_list<std::pair<const char*, Value>> fields) {
    auto r = runtime::newRecord();
    for (const auto& [k, v] : fields) r->set(k, v);
    return r;
}

Value crew() {
    auto goons = runtime::newRecord();
    for (int i = 0; i < 6; ++i) {
        auto inventory = recordOf({{"gun", Value(recordOf({{"amount", Value(1)}}))},
                                   {"lockpick", Value(recordOf({{"amount", Value(3)}}))}});
        goons->set("Goon " + std::to_string(i),
                   Value(recordOf({{"nick", Value("nick")}, {"health", Value(80.5)}, {"maxHealth", Value(100.0)},
                                   {"visualName", Value("suit")}, {"quote", Value("Let's go.")},
                                   {"accuracySkill", Value(0.5)}, {"speedSkill", Value(0.25)},
                                   {"healthSkill", Value(0.75)}, {"inventory", Value(inventory)},
                                   {"inventoryOrder", Value("gun,lockpick,")}, {"name", Value("Goon")}})));
    }
    return Value(goons);
}

Value levels() {
    auto all = runtime::newRecord();
    for (int l = 0; l < 27; ++l) {
        auto items = runtime::newArray();
        for (int i = 0; i < 100; ++i)
            items->push(Value(recordOf({{"name", Value("lootBag")}, {"amount", Value(i)},
                                        {"position", Value(recordOf({{"x", Value(i * 12345)}, {"y", Value(-i * 5432)}}))}})));
        all->set("Level " + std::to_string(l), Value(recordOf({{"items", Value(items)}})));
    }
    return Value(all);
}

struct Fixture {
    Fixture() {
        char pattern[] = "/tmp/quendrel-bench-saves-XXXXXX";
        folder = ::mkdtemp(pattern);
        ::setenv("QUENDREL_STORAGE_DIR", folder.c_str(), 1);
        store.load("20260101120000");
        store.set("goons", crew(), false);
        store.set("levels", levels(), false);
        store.set("loot", Value(1234));
        services.save = &store;
        engine.addSystem(saves.get(), 6, &services);
    }
    ~Fixture() {
        engine.removeAllSystems();
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    tarnwick::engine::PersistedData store;
    Services services;
    ecs::core::Engine engine;
    runtime::Ref<hs::SaveSystem> saves = runtime::make<hs::SaveSystem>();
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_SaveWrite(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.saves->getAllGoonsSaveData();
        f.saves->getAllLevelsSaveData();
        state.ResumeTiming();
        f.saves->writeSaveDataToFile();
    }
}

void BM_SaveLoad(benchmark::State& state) {
    Fixture& f = fixture();
    f.store.save();
    for (auto _ : state) {
        f.store.load();
        f.saves->clearSaveData();
        benchmark::DoNotOptimize(f.saves->getAllGoonsSaveData());
        benchmark::DoNotOptimize(f.saves->getAllLevelsSaveData());
    }
}

}  // namespace

BENCHMARK(BM_SaveWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLoad)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
