// The crash reporter: reports of uncaught errors on the disk, and sending only where the
// program set an endpoint and an uploader.
#include <csignal>
#include <filesystem>
#include <regex>
#include <stdexcept>

#include "AppFixture.h"
#include "StorageFixture.h"
#include "engine/CrashDumper.h"
#include "platform/OpenGLView.h"
#include "runtime/Trace.h"

namespace tarnwick::engine {
namespace {

// An uploader that only notes its calls and reports success, so no test touches the network. The
// lambda keeps `this`: the object must stay in place for as long as a reporter may call the
// sender.
struct SentReports {
    std::vector<std::pair<std::string, std::string>> calls;  // url, report path
    CrashDumper::Sender sender() {
        return [this](const std::string& url, const std::string& path) {
            calls.emplace_back(url, path);
            return true;
        };
    }
};

class CrashDumperTest : public app_testing::AppTest {
protected:
    // The reporter goes first, while the application still exists and before the fixture's members
    // are destroyed: its sender points into `sent`.
    void TearDown() override {
        CrashDumper::uninstall();
        AppTest::TearDown();
    }
    app_testing::ScratchStorage storage;
    SentReports sent;
};

TEST_F(CrashDumperTest, AnErrorEscapingAFrameWritesAReportAndEndsTheRun) {
    startApplication({"-window", "-demo"});
    bool postCrashCalled = false;
    CrashDumper& reporter = CrashDumper::install<CrashDumper>(
        "Run_1", storage.dir, std::nullopt, true, [] { return std::string("level: Bar"); },
        [&] { postCrashCalled = true; });
    // A sender is set although the endpoint is `nullopt`, so the empty call list below shows that
    // a missing endpoint alone is enough to stop sending.
    reporter.sender = sent.sender();

    platform::OpenGLView view;
    app->stage().addChild(view);
    // The render callback throws while `run` is drawing a frame. `run` is expected to return 1
    // instead of letting the error through.
    view.setRender([] { throw std::runtime_error("the vault door fell off"); });
    runtime::trace::Capture trace;
    EXPECT_EQ(app->run(), 1);

    ASSERT_TRUE(storage.exists("crashes/Run_1.txt")) << trace.text();
    std::string report = *storage.read("crashes/Run_1.txt");
    EXPECT_NE(report.find("session: Run_1\n"), std::string::npos);
    EXPECT_NE(report.find("error: the vault door fell off\n"), std::string::npos);
    // The arguments are joined by spaces, without the program name `app_tests` that the fixture
    // puts in front.
    EXPECT_NE(report.find("arguments: -window -demo\n"), std::string::npos);
    EXPECT_NE(report.find("version: 1.0.4\n"), std::string::npos);
    // Just the label is checked, since the text after it depends on the machine.
    EXPECT_NE(report.find("system: "), std::string::npos);
    EXPECT_NE(report.find("custom data:\nlevel: Bar\n"), std::string::npos);
    EXPECT_TRUE(postCrashCalled);
    EXPECT_TRUE(sent.calls.empty()) << "no endpoint: nothing is sent";
    EXPECT_TRUE(trace.contains("Crash report not sent: no report endpoint is set"));
}

TEST_F(CrashDumperTest, TheKitSendsByDefaultOnlyWithAnEndpointAndAnUploader) {
    CrashDumper& reporter =
        CrashDumper::install<CrashDumper>("Run_2", storage.dir, "http://127.0.0.1:9/reports");
    // There is an endpoint but no sender yet, so the report stays on the disk. It still takes the
    // plain name `Run_2.txt`, which is why the next one, the first to be sent, is `Run_2-2.txt`.
    reporter.doErrorStuff("no uploader");
    EXPECT_TRUE(storage.exists("crashes/Run_2.txt"));

    reporter.sender = sent.sender();
    reporter.doErrorStuff("sent");
    ASSERT_EQ(sent.calls.size(), 1u);
    EXPECT_EQ(sent.calls[0].first, "http://127.0.0.1:9/reports");
    EXPECT_EQ(sent.calls[0].second, storage.path("crashes/Run_2-2.txt"))
        << "a second report gets its own file";

    // The second argument decides whether the report is written, the third whether it is sent. The
    // first call therefore adds `Run_2-3.txt` and no upload; the second adds neither, so there is
    // no `Run_2-4.txt`.
    reporter.doErrorStuff("kept", true, false);
    reporter.doErrorStuff("not written", false, false);
    EXPECT_EQ(sent.calls.size(), 1u);
    EXPECT_TRUE(storage.exists("crashes/Run_2-3.txt"));
    EXPECT_FALSE(storage.exists("crashes/Run_2-4.txt"));
}

TEST_F(CrashDumperTest, AnUnwritableReportFolderIsTraced) {
    // A plain file holding the name `crashes` keeps a folder of that name from being made, so the
    // write fails whatever rights the test runs with.
    storage.write("crashes", "a file where the folder should be");
    CrashDumper& reporter = CrashDumper::install<CrashDumper>("Run_3", storage.dir);
    runtime::trace::Capture trace;
    reporter.doErrorStuff("boom", true, false);
    EXPECT_TRUE(trace.contains("ERROR! Could not write the crash report to: ")) << trace.text();
    EXPECT_TRUE(reporter.lastReportPath().empty());
}

TEST_F(CrashDumperTest, SessionIdsArePrefixedAndSafeAsFileNames) {
    std::string id = SessionData::generateID("TheQuendrel_");
    // `regex_match` must fit the whole id: the prefix, then digits, hyphens and underscores only.
    // The id becomes part of a file name, so a colon in the time or a space would fail here.
    EXPECT_TRUE(std::regex_match(id, std::regex(R"(TheQuendrel_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}_\d{4})")))
        << id;
}

using CrashDumperDeathTest = CrashDumperTest;

TEST_F(CrashDumperDeathTest, AnErrorNothingCaughtIsReportedAndClosesTheProgram) {
    // The block runs in a child process, so the installed handlers end with it and the parent
    // reads what it left on the disk. `ExitedWithCode(1)` accepts only a normal exit with status
    // 1; a child killed by the abort signal would fail. The empty pattern accepts any error
    // output.
    EXPECT_EXIT(
        {
            CrashDumper::install<CrashDumper>("Run_4", storage.dir, std::nullopt, true);
            try {
                throw std::logic_error("escaped everything");
            } catch (...) {
                // Called inside the handler, where the exception is still the current one and its
                // text can be read. An exception simply thrown out of the block would be caught by
                // the test framework instead.
                std::terminate();  // what an exception leaving a noexcept function comes to
            }
        },
        ::testing::ExitedWithCode(1), "");
    ASSERT_TRUE(storage.exists("crashes/Run_4.txt"));
    std::string report = *storage.read("crashes/Run_4.txt");
    EXPECT_NE(report.find("error: escaped everything\n"), std::string::npos);
    EXPECT_EQ(report.find("(not available)"), std::string::npos) << "a terminate knows its stack";
}

// Recurses until the stack runs out (the bound is never reached).
volatile int recursionBound = 1 << 30;
// Each call takes at least the 512 bytes of `frame`, so an 8 MiB stack is gone within 16384 calls,
// long before the bound of 2^30. The volatile accesses and the addition after the inner call keep
// the compiler from turning the recursion into a loop that uses no stack.
int recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth >= recursionBound) return frame[0];
    return recurse(depth + 1) + frame[0];
}

TEST_F(CrashDumperDeathTest, AFatalSignalIsReportedAndClosesTheProgram) {
    // The exit status matters here too: with the signal's default action the child would be killed
    // by SIGSEGV, not exit with 1.
    EXPECT_EXIT(
        {
            CrashDumper::install<CrashDumper>("Run_5", storage.dir, std::nullopt, true);
            ::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(1), "");
    ASSERT_TRUE(storage.exists("crashes/Run_5.txt"));
    std::string report = *storage.read("crashes/Run_5.txt");
    EXPECT_NE(report.find("error: Fatal signal SIGSEGV (Segmentation fault)\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("(not available)"), std::string::npos) << "the stack is known";

    // A stack overflow: the report is written from a stack of its own.
    EXPECT_EXIT(
        {
            CrashDumper::install<CrashDumper>("Run_6", storage.dir, std::nullopt, true);
            recurse(0);
        },
        ::testing::ExitedWithCode(1), "");
    ASSERT_TRUE(storage.exists("crashes/Run_6.txt"));
    EXPECT_NE(storage.read("crashes/Run_6.txt")->find("error: Fatal signal SIGSEGV"), std::string::npos);

    // Uninstalled, the reporter no longer sees it.
    EXPECT_DEATH(
        {
            CrashDumper::install<CrashDumper>("Run_7", storage.dir, std::nullopt, true);
            CrashDumper::uninstall();
            ::raise(SIGSEGV);
        },
        "");
    // The missing file is the real proof: `EXPECT_DEATH` is content with any unsuccessful end, so
    // it would also pass if the reporter had caught the signal and exited with 1.
    EXPECT_FALSE(storage.exists("crashes/Run_7.txt"));
}

}  // namespace
}  // namespace tarnwick::engine
