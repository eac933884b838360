// The navigation benchmarks, then the figures drawn from their runs.
//
// Run: build/default/bench/navigation/bench_navigation
#include <benchmark/benchmark.h>

#include "NavigationFigures.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    navigation_bench::printNavigationFigures();
    benchmark::Shutdown();
    return 0;
}
