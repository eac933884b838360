// Reading and writing a key/value store's JSON: the time per key must not grow with the
// number of keys (compare the rates of the 1k, 10k and 100k runs).
#include <benchmark/benchmark.h>

#include "runtime/Json.h"
#include "runtime/Objects.h"

using namespace runtime;

namespace {

std::string storeText(int keys) {
    std::string text = "{";
    for (int i = 0; i < keys; ++i) text += (i ? ",\"key" : "\"key") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

}  // namespace

static void BM_JsonParseStore(benchmark::State& state) {
    const std::string text = storeText(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_JsonParseStore)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

static void BM_JsonWriteStore(benchmark::State& state) {
    auto map = make<StringMap>();
    for (int i = 0; i < state.range(0); ++i) map->map.set("key" + std::to_string(i), Value(i));
    const Value store(map);
    for (auto _ : state) benchmark::DoNotOptimize(json::stringify(store));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JsonWriteStore)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
