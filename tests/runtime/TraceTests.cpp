// The trace log writes a line met again once and counts it: one line a cause, and its count
// when the repeats are reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Trace.h"

namespace runtime::trace_test {

// Two places of the code that write what they are given (outside the anonymous namespace, so
// the method is "Places::here" under either compiler).
struct Places {
    static void here(const std::string& message) { TRACE(message); }
    static void there(const std::string& message) { TRACE(message); }
};

namespace {

using runtime::trace::Capture;
using runtime::trace::Line;

struct Written {
    std::string method;
    std::string message;
    int count;
    bool operator==(const Written&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Written& w) {
    return out << w.method << ": " << w.message << " x" << w.count;
}
std::vector<Written> written(const Capture& capture) {
    std::vector<Written> out;
    for (const Line& l : capture.lines()) out.push_back({l.method, l.message, l.count});
    return out;
}

TEST(TraceRepeats, ACauseMetAgainIsOneLineAndItsCountAtTheReport) {
    Capture capture;
    // A walk order's two lines, for three walkers and two modes, and one line from elsewhere
    // with the same text as one of them.
    for (int walker = 0; walker < 3; ++walker) {
        Places::here("movement mode params: {mode: run}");
        Places::here("mode: run");
    }
    Places::here("mode: walk");
    Places::there("mode: run");
    Places::here("mode: run");
    EXPECT_EQ(written(capture), (std::vector<Written>{
                                    {"Places::here", "movement mode params: {mode: run}", 1},
                                    {"Places::here", "mode: run", 1},
                                    {"Places::here", "mode: walk", 1},
                                    {"Places::there", "mode: run", 1},
                                }))
        << "each cause once, as first met: another message or another place is another cause";

    trace::reportRepeats();
    const std::vector<Written> all = written(capture);
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(std::vector<Written>(all.begin() + 4, all.end()), (std::vector<Written>{
                          {"Places::here", "movement mode params: {mode: run}", 3},
                          {"Places::here", "mode: run", 4},
                      }))
        << "the causes met more than once, with how often";
    EXPECT_EQ(capture.lines()[5].format(), capture.lines()[1].format() + " (4 times in all)");
    EXPECT_EQ(capture.lines()[5].file, "TraceTests.cpp");

    trace::reportRepeats();
    EXPECT_EQ(capture.lines().size(), 6u) << "a report forgets what it reported";
    Places::here("mode: run");
    ASSERT_EQ(capture.lines().size(), 7u) << "after a report the cause is written again";
    EXPECT_EQ(capture.lines()[6].count, 1);
}

// A sink gets the counts of the lines it was given when it is replaced; the next one starts
// with none, so a line met before it is written to it too.
TEST(TraceRepeats, ANewSinkGetsEveryCauseOnceAndTheOldOneItsCounts) {
    std::vector<Written> outer;
    const trace::Sink before = trace::setSink([&](const Line& l) { outer.push_back({l.method, l.message, l.count}); });
    Places::here("WARNING: no such part");
    Places::here("WARNING: no such part");
    {
        Capture capture;
        EXPECT_EQ(outer, (std::vector<Written>{{"Places::here", "WARNING: no such part", 1},
                                               {"Places::here", "WARNING: no such part", 2}}));
        Places::here("WARNING: no such part");
        EXPECT_EQ(written(capture), (std::vector<Written>{{"Places::here", "WARNING: no such part", 1}}));
    }
    trace::setSink(before);
    EXPECT_EQ(outer.size(), 2u) << "nothing repeated after the capture";
}

// Past the remembered causes, a new one is written each time (never lost); those remembered are
// still counted.
TEST(TraceRepeats, PastTheRememberedCausesANewOneIsWrittenEachTime) {
    Capture capture;
    for (std::size_t i = 0; i < trace::kRememberedLines; ++i) Places::here("line " + std::to_string(i));
    Places::here("line 0");
    Places::here("one too many");
    Places::here("one too many");
    ASSERT_EQ(capture.lines().size(), trace::kRememberedLines + 2);
    EXPECT_EQ(capture.lines().back().message, "one too many");
    trace::reportRepeats();
    ASSERT_EQ(capture.lines().size(), trace::kRememberedLines + 3);
    EXPECT_EQ(capture.lines().back().message, "line 0");
    EXPECT_EQ(capture.lines().back().count, 2);
}

}  // namespace
}  // namespace runtime::trace_test
