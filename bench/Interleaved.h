// A workload timed beside its peer or floor, round by round: every benchmark iteration runs
// one round of each, the two taking turns at going first, so both meet the machine as it is
// at that moment (other programs' load, caches, clock speed) and a change of load moves both
// figures alike. The ratio is that of the summed times; it is the figure a benchmark prints.
//
// The clock is a parameter: a thread's CPU time leaves out the turns other programs take on
// a shared machine, wall time counts the work of helper threads (a software GL driver's).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>

namespace bench {

// The calling thread's CPU time.
struct ThreadClock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<ThreadClock, duration>;
    static time_point now() noexcept {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec));
    }
};

struct Interleaved {
    double ns = 0;      // per item, ours
    double peerNs = 0;  // per item, the peer's
    long calls = 0;     // of ours, over the whole loop
    double ratio() const { return peerNs > 0 ? ns / peerNs : 0; }
};

// Runs the benchmark loop, each iteration one round of `ours` and one of `peer`, and sets the
// counters "<unit>", "<peer>_<unit>" and "ratio" (ns per item; each call does `items`). A
// round repeats a short call until it lasts about a millisecond, counted once at the start,
// so that reading the clock costs next to nothing beside the work.
template <class Clock = std::chrono::steady_clock, class Ours, class Peer>
Interleaved interleave(benchmark::State& state, double items, Ours&& ours, Peer&& peer,
                       const std::string& unit = "ns_per_item", const std::string& peerName = "peer") {
    using Duration = typename Clock::duration;
    auto timed = [](auto& work, long repeats) {
        const auto start = Clock::now();
        for (long i = 0; i < repeats; ++i) work();
        return Duration(Clock::now() - start);
    };
    auto repeatsFor = [&](auto& work) {
        const double once = std::chrono::duration<double>(timed(work, 1)).count();
        return once >= 1e-3 ? 1L : static_cast<long>(1e-3 / std::max(once, 1e-9)) + 1;
    };
    const long oursRepeats = repeatsFor(ours), peerRepeats = repeatsFor(peer);
    Duration mine{}, theirs{};
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            mine += timed(ours, oursRepeats);
            theirs += timed(peer, peerRepeats);
        } else {
            theirs += timed(peer, peerRepeats);
            mine += timed(ours, oursRepeats);
        }
        oursFirst = !oursFirst;
    }
    const double rounds = static_cast<double>(state.iterations()) * items;
    Interleaved r{std::chrono::duration<double, std::nano>(mine).count() / (rounds * static_cast<double>(oursRepeats)),
                  std::chrono::duration<double, std::nano>(theirs).count() /
                      (rounds * static_cast<double>(peerRepeats)),
                  static_cast<long>(state.iterations()) * oursRepeats};
    state.counters[unit] = r.ns;
    state.counters[peerName + "_" + unit] = r.peerNs;
    state.counters["ratio"] = r.ratio();
    return r;
}

}  // namespace bench
