// The trace log writes a line met again once and counts it: one line a cause, and its count
// when the repeats are reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Trace.h"

namespace runtime::trace_test {

namespace {

// Two places of the code that write what they are given, and their lines.
constexpr int kHere = __LINE__ + 1;
void here(const std::string& message) { TRACE(message); }
constexpr int kThere = __LINE__ + 1;
void there(const std::string& message) { TRACE(message); }

using runtime::trace::Capture;
using runtime::trace::Line;

struct Written {
    int line;
    std::string message;
    int count;
    bool operator==(const Written&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Written& w) {
    return out << w.line << ": " << w.message << " x" << w.count;
}
std::vector<Written> written(const Capture& capture) {
    std::vector<Written> out;
    for (const Line& l : capture.lines()) out.push_back({l.line, l.message, l.count});
    return out;
}

TEST(TraceRepeats, ACauseMetAgainIsOneLineAndItsCountAtTheReport) {
    Capture capture;
    // A walk order's two lines, for three walkers and two modes, and one line from elsewhere
    // with the same text as one of them.
    for (int walker = 0; walker < 3; ++walker) {
        here("movement mode params: {mode: run}");
        here("mode: run");
    }
    here("mode: walk");
    there("mode: run");
    here("mode: run");
    EXPECT_EQ(written(capture), (std::vector<Written>{
                                    {kHere, "movement mode params: {mode: run}", 1},
                                    {kHere, "mode: run", 1},
                                    {kHere, "mode: walk", 1},
                                    {kThere, "mode: run", 1},
                                }))
        << "each cause once, as first met: another message or another place is another cause";

    trace::reportRepeats();
    const std::vector<Written> all = written(capture);
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(std::vector<Written>(all.begin() + 4, all.end()), (std::vector<Written>{
                          {kHere, "movement mode params: {mode: run}", 3},
                          {kHere, "mode: run", 4},
                      }))
        << "the causes met more than once, with how often";
    EXPECT_EQ(capture.lines()[5].format(), capture.lines()[1].format() + " (4 times in all)");
    EXPECT_EQ(capture.lines()[5].file, "TraceTests.cpp");

    trace::reportRepeats();
    EXPECT_EQ(capture.lines().size(), 6u) << "a report forgets what it reported";
    here("mode: run");
    ASSERT_EQ(capture.lines().size(), 7u) << "after a report the cause is written again";
    EXPECT_EQ(capture.lines()[6].count, 1);
}

// A sink gets the counts of the lines it was given when it is replaced; the next one starts
// with none, so a line met before it is written to it too.
TEST(TraceRepeats, ANewSinkGetsEveryCauseOnceAndTheOldOneItsCounts) {
    std::vector<Written> outer;
    const trace::Sink before = trace::setSink([&](const Line& l) { outer.push_back({l.line, l.message, l.count}); });
    here("WARNING: no such part");
    here("WARNING: no such part");
    {
        Capture capture;
        EXPECT_EQ(outer, (std::vector<Written>{{kHere, "WARNING: no such part", 1},
                                               {kHere, "WARNING: no such part", 2}}));
        here("WARNING: no such part");
        EXPECT_EQ(written(capture), (std::vector<Written>{{kHere, "WARNING: no such part", 1}}));
    }
    trace::setSink(before);
    EXPECT_EQ(outer.size(), 2u) << "nothing repeated after the capture";
}

// Past the remembered causes, a new one is written each time (never lost); those remembered are
// still counted.
TEST(TraceRepeats, PastTheRememberedCausesANewOneIsWrittenEachTime) {
    Capture capture;
    for (std::size_t i = 0; i < trace::kRememberedLines; ++i) here("line " + std::to_string(i));
    here("line 0");
    here("one too many");
    here("one too many");
    ASSERT_EQ(capture.lines().size(), trace::kRememberedLines + 2);
    EXPECT_EQ(capture.lines().back().message, "one too many");
    trace::reportRepeats();
    ASSERT_EQ(capture.lines().size(), trace::kRememberedLines + 3);
    EXPECT_EQ(capture.lines().back().message, "line 0");
    EXPECT_EQ(capture.lines().back().count, 2);
}

}  // namespace
}  // namespace runtime::trace_test
