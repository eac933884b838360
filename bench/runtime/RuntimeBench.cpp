// The hot paths of the value model beside the same work on plain C++ (the floor).
// Each pair reports ns per operation; compare a by-name result with its floor's.
#include <benchmark/benchmark.h>

#include "ecs/Component.h"
#include "runtime/Reflect.h"

using namespace runtime;
using tarnwick::engine::Component;

namespace {

// The component under test: two plain fields, and a mass that is set by name through a method.
// `PlainBody` holds the same three numbers without reflection.
class Body : public Component {
    QUENDREL_CLASS(Body)
public:
    double x = 0, y = 0;
    double _mass = 1;
    virtual double set_mass(double m) { return _mass = m; }
};

struct PlainBody {
    double x = 0, y = 0, mass = 1;
};

}  // namespace

// The key "mass" reaches `_mass` through the registered setter, while `x` and `y` are registered
// as fields. One record of three keys thus covers both ways of setting.
QUENDREL_DEFINE_CLASS(Body, "bench.Body", &Component::staticClass(), [](ClassBuilder<Body>& b) {
    QUENDREL_FIELDS(b, x, y, _mass);
    QUENDREL_SETTER(b, mass);
    b.constructor(tarnwick::engine::componentConstructor<Body>());
})

// Building a component from a parameter record: the cost of every tile and entity.
static void BM_ComponentFromRecord(benchmark::State& state) {
    // The record is built once, outside the loop, so only making the component and reading the
    // record into it is timed.
    auto rec = newRecord();
    rec->set("x", Value(1.5));
    // An integer given to a `double` field, so the conversion is part of the measured cost.
    rec->set("y", Value(2));
    rec->set("mass", Value(3.0));
    Value def(rec);
    for (auto _ : state) {
        auto b = Component::create<Body>(def);
        benchmark::DoNotOptimize(b.get());
    }
    state.counters["fields"] = 3;
}
BENCHMARK(BM_ComponentFromRecord);

static void BM_ComponentFromRecord_Floor(benchmark::State& state) {
    double x = 1.5, y = 2, m = 3;
    for (auto _ : state) {
        // Allocates and frees on every pass, because the component above is also made and released
        // within its loop.
        auto* b = new PlainBody;
        b->x = x;
        b->y = y;
        b->mass = m;
        benchmark::DoNotOptimize(b);
        delete b;
    }
}
BENCHMARK(BM_ComponentFromRecord_Floor);

// One field set by name through its setter.
static void BM_SetPropertyByName(benchmark::State& state) {
    Value body(Component::create<Body>());
    Value v(4.0);
    for (auto _ : state) {
        // The setter stores without comparing, so setting the same value again still does the full
        // work.
        setProperty(body, "mass", v);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetPropertyByName);

static void BM_SetPropertyByName_Floor(benchmark::State& state) {
    PlainBody b;
    double v = 4.0;
    for (auto _ : state) {
        b.mass = v;
        benchmark::DoNotOptimize(b);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetPropertyByName_Floor);

// Value arithmetic: a sum of mixed Int and Float values.
static void BM_ValueArithmetic(benchmark::State& state) {
    std::vector<Value> values;
    // Odd entries are integers and even ones floating point: entry 3 is 3, entry 4 is 2.0.
    for (int i = 0; i < 1024; ++i) values.push_back(i % 2 ? Value(i) : Value(i * 0.5));
    for (auto _ : state) {
        Value sum(0);
        for (const Value& v : values) sum = Value(sum.asNumber() + v.asNumber());
        benchmark::DoNotOptimize(sum);
    }
    // Counts single additions. The reporter in `main` needs this to print the time of one addition
    // instead of a pass over 1,024 values.
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_ValueArithmetic);

static void BM_ValueArithmetic_Floor(benchmark::State& state) {
    std::vector<double> values;
    for (int i = 0; i < 1024; ++i) values.push_back(i % 2 ? i : i * 0.5);
    for (auto _ : state) {
        double sum = 0;
        for (double v : values) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_ValueArithmetic_Floor);

// Prints each by-name result beside its floor as a ratio.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Reporter : benchmark::ConsoleReporter {
        std::map<std::string, double> ns;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const auto& r : runs) {
                // This time is in the run's own unit, which is nanoseconds here because no
                // benchmark sets another.
                double perItem = r.GetAdjustedRealTime();
                auto items = r.counters.find("items_per_second");
                // With an item rate the time per item replaces the time per pass: 2e9 items a
                // second give 0.5 ns.
                if (items != r.counters.end() && items->second.value > 0) perItem = 1e9 / items->second.value;
                // A later run of the same name overwrites the earlier one.
                ns[r.benchmark_name()] = perItem;
            }
        }
        void Finalize() override {
            ConsoleReporter::Finalize();
            for (const auto& [name, t] : ns) {
                // Pairs are matched by name alone, so a floor must be called exactly like its
                // partner plus `_Floor`. A floor finds no partner of its own and prints no line.
                auto floor = ns.find(name + "_Floor");
                if (floor != ns.end() && floor->second > 0)
                    std::printf("%-28s %8.2f ns/op  floor %8.2f ns/op  ratio %6.1fx\n", name.c_str(), t,
                                floor->second, t / floor->second);
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
