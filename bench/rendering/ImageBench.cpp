// Cost of bringing a 2048 x 2048 picture down to a texture's size: to half (the reduction an
// atlas larger than the texture limit gets), to 64 x 64 and to 7 x 5, beside the floor of one
// pass over the source (copying it whole into an image of its size). The ratios to the floor
// are printed at the end: a large reduction should cost a few passes over the source, not
// grow with the reduction.
//
// Run: build-*/bench/rendering/bench_image --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "engine/rendering/gpu/Image.h"

using tarnwick::engine::rendering::Image;

namespace {

constexpr int kSide = 2048;

const Image& source() {
    static const Image image = [] {
        Image made(kSide, kSide);
        for (std::size_t i = 0; i < made.pixels().size(); ++i) made.pixels()[i] = static_cast<std::uint8_t>(i * 7 + i / 4093);
        return made;
    }();
    return image;
}

void BM_FloorCopyWhole(benchmark::State& state) {
    Image target(kSide, kSide);
    for (auto _ : state) {
        source().copyInto(target, 0, 0);
        benchmark::DoNotOptimize(target.pixels().data());
    }
}
BENCHMARK(BM_FloorCopyWhole)->Unit(benchmark::kMillisecond);

void BM_Resample(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(source().resampled(width, height));
}
BENCHMARK(BM_Resample)->ArgNames({"w", "h"})->Args({kSide / 2, kSide / 2})->Args({64, 64})->Args({7, 5})->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const std::string name = run.benchmark_name();
            ms[name.substr(0, name.find("_median"))] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const char* floor = "BM_FloorCopyWhole";
        if (!ms.count(floor)) return;
        std::printf("\nAgainst the floor (one copy of the %d x %d source):\n", kSide, kSide);
        for (const auto& [name, value] : ms)
            std::printf("%-32s %8.2f ms %8.2f x\n", name.c_str(), value, value / ms[floor]);
    }

private:
    std::map<std::string, double> ms;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
