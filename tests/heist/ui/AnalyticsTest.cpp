// Usage analytics as a local line sink: started by the first report, page views and events
// one line each in order, the value 0 by default, switched off by the setting, a folder that
// cannot be written traced once, the file kept within its bound, and the visitor id in no
// line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "heist/ui/Analytics.h"
#include "runtime/Trace.h"

namespace vesker::ui {
namespace {

// Analytics keeps its state in static members, which outlive a test, so the fixture resets it both
// before and after each one. Every test gets a folder of its own.
class AnalyticsTest : public testing::Test {
protected:
    void SetUp() override {
        Analytics::reset();
        // The test's name keeps the tests of one run apart. A folder of the same name left by an
        // earlier run is emptied before use.
        folder = std::filesystem::temp_directory_path() /
                 ("quendrel-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        Analytics::reset();
        std::filesystem::remove_all(folder);
    }
    // The default bound is 1 << 20, or 1048576 bytes, far above what these tests write. The fixed
    // id is what the tests search the output for.
    Analytics::Settings settings(bool enabled = true, std::size_t maxBytes = 1 << 20) const {
        return {enabled, folder.string(), maxBytes, "0123456789abcdef"};
    }
    // Flushes first, because reported lines need not be on disk yet. A file that does not exist
    // reads as an empty string, so a check for emptiness cannot tell the two apart.
    std::string file(const std::string& name = Analytics::kFileName) const {
        Analytics::flush();
        std::ifstream in(folder / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path folder;
};

TEST_F(AnalyticsTest, TheFirstReportStartsTheSenderAndLinesKeepTheirOrder) {
    Analytics::configure(settings());
    EXPECT_FALSE(Analytics::initialized);
    Analytics::loadMap("BarScene");
    EXPECT_TRUE(Analytics::initialized);
    Analytics::init();  // a second start does nothing
    Analytics::trackEvent("play", "vesker.scenes.BarScene", "begin");
    Analytics::trackEvent("play", "vesker.scenes.BarScene", "levelPassed", 1500);
    // A tab separates fields and a newline ends a line, so either one inside a field is written as
    // a space and the line keeps its five fields.
    Analytics::trackEvent("play", "a\tb", "c\nd");
    EXPECT_EQ(file(),
              "pageview\t/BarScene\n"
              "event\tplay\tvesker.scenes.BarScene\tbegin\t0\n"
              "event\tplay\tvesker.scenes.BarScene\tlevelPassed\t1500\n"
              "event\tplay\ta b\tc d\t0\n");
    EXPECT_EQ(file().find("0123456789abcdef"), std::string::npos) << "the visitor is in no line";
}

TEST_F(AnalyticsTest, SwitchedOffNothingIsWrittenAndWithoutAFolderTheLinesGoToTheTrace) {
    Analytics::configure(settings(false));
    Analytics::loadMap("MapScene");
    // Being switched off stops the writing, not the start: the first report still sets the flag.
    EXPECT_TRUE(Analytics::initialized);
    EXPECT_FALSE(std::filesystem::exists(folder / Analytics::kFileName));

    // Without this reset the flag from the first half would still be set, and the next report
    // would not be a first one.
    Analytics::reset();
    runtime::trace::Capture capture;
    Analytics::configure({true, "", 1 << 20, "0123456789abcdef"});
    Analytics::loadMap("SplashScene");
    EXPECT_TRUE(capture.contains("pageview\t/SplashScene")) << capture.text();
    EXPECT_FALSE(capture.contains("0123456789abcdef"));
}

TEST_F(AnalyticsTest, AFolderThatCannotBeWrittenIsTracedOnceAndTheGameGoesOn) {
    const std::filesystem::path notAFolder = folder / "file";  // a file where the folder should be
    std::ofstream(notAFolder) << "x";
    runtime::trace::Capture capture;
    Analytics::configure({true, notAFolder.string(), 1 << 20, "0123456789abcdef"});
    // Flushing inside the loop makes five separate attempts to write. One flush at the end could
    // trace once without proving anything.
    for (int i = 0; i < 5; ++i) {
        Analytics::trackEvent("play", "x", "y");
        Analytics::flush();
    }
    int traced = 0;
    for (const auto& line : capture.lines())
        traced += line.message.find("Analytics: cannot write") != std::string::npos;
    EXPECT_EQ(traced, 1) << capture.text();
}

TEST_F(AnalyticsTest, AFullFileMovesAsideSoTheFileStaysWithinItsBound) {
    Analytics::configure(settings(true, 64));
    // Each line takes 43 bytes, so the bound of 64 holds one line but not two (86). The ten events
    // therefore force the move many times.
    for (int i = 0; i < 10; ++i) Analytics::trackEvent("play", "vesker.scenes.BarScene", "paused");
    EXPECT_LE(file().size(), 64u);
    EXPECT_FALSE(file(std::string(Analytics::kFileName) + ".1").empty());
}

TEST_F(AnalyticsTest, TheVisitorIdIsKeptOrMadeOnceAndNeverAMachineId) {
    // A null setting counts as enabled, and a stored id is taken over unchanged.
    const Analytics::Settings kept =
        Analytics::settingsFrom(runtime::Value(), runtime::Value(std::string("abc")), "f");
    EXPECT_EQ(kept.visitorId, "abc");
    EXPECT_TRUE(kept.enabled);
    const Analytics::Settings made = Analytics::settingsFrom(runtime::Value(false), runtime::Value(), "f");
    EXPECT_FALSE(made.enabled);
    EXPECT_EQ(made.visitorId.size(), 16u);
    // Two calls without a stored id must differ, which an id derived from the machine would not.
    EXPECT_NE(made.visitorId, Analytics::settingsFrom(runtime::Value(), runtime::Value(), "f").visitorId);
}

}  // namespace
}  // namespace vesker::ui
