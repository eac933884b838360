// The main class as the program starts it: crash reporting first, then the shell, full screen
// by default, the ready callback, frames until the window closes, and crash reports that stay
// on the disk.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "GameFixture.h"
#include "engine/EntityDefinitionsLoader.h"
#include "heist/TheQuendrel.h"
#include "heist/TheQuendrelCrashDumper.h"
#include "platform/OpenGLView.h"
#include "runtime/Assets.h"
#include "runtime/Trace.h"

namespace vesker {
namespace {

using platform::DisplayState;
using tarnwick::engine::CrashDumper;

// Drives the real main class from construction to shutdown, against a scratch storage folder.
// Tests that start the game go through startQuendrel, which sets the command line before the
// constructor runs, because window mode is already decided during construction. The constructed
// game is held in one shared reference; tests then pump frames by hand or hand control to the
// application's run loop. Crash tests judge the result by the report files left in the storage
// folder as well as by exit codes.
class TheQuendrelTest : public app_testing::GameTest {
protected:
    void SetUp() override {
        app_testing::GameTest::SetUp();
        registerTheQuendrelClasses();
    }
    void TearDown() override {
        // The game is released and the process-wide crash reporter uninstalled before the base
        // fixture takes down what it set up, so neither carries over into the next test.
        quendrel = nullptr;
        CrashDumper::uninstall();
        app_testing::GameTest::TearDown();
    }
    // The arguments must be in place before the game is made, since its constructor does the whole
    // start. What that start prints to standard output is captured and dropped.
    void startQuendrel(const std::vector<std::string>& arguments) {
        startApplication(arguments);
        ::testing::internal::CaptureStdout();
        quendrel = runtime::make<TheQuendrel>();
        ::testing::internal::GetCapturedStdout();
    }
    // Gives bare file names, or an empty list when no crash folder exists; iterating a missing
    // directory would throw. Directory order is unspecified, so callers index the list only after
    // checking it holds one entry.
    std::vector<std::string> crashReports() const {
        std::vector<std::string> names;
        if (std::filesystem::exists(storage.path("crashes")))
            for (const auto& entry : std::filesystem::directory_iterator(storage.path("crashes")))
                names.push_back(entry.path().filename().string());
        return names;
    }

    runtime::Ref<TheQuendrel> quendrel;
};

TEST_F(TheQuendrelTest, TheImportsFileBindsEveryClassOfTheGame) {
    runtime::trace::Capture capture;
    tarnwick::engine::EntityDefinitionsLoader loader;
    loader.load("assets/definitions/Imports.hx", runtime::newRecord());
    // The loader reports an unresolved class through the trace rather than by failing, so the
    // absence of that message is the check.
    EXPECT_FALSE(capture.contains("Unknown class in import")) << capture.text();
}

TEST_F(TheQuendrelTest, StartsWithTheCrashReporterAndRunsFramesInAWindow) {
    startQuendrel({"-window"});
    auto* reporter = dynamic_cast<TheQuendrelCrashDumper*>(CrashDumper::active());
    ASSERT_TRUE(reporter);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(reporter->sessionId().rfind("TheQuendrel_", 0), 0u);
    EXPECT_EQ(reporter->path(), storage.dir);
    EXPECT_TRUE(reporter->url.empty());
    EXPECT_TRUE(reporter->closeOnCrash());

    EXPECT_EQ(quendrel->dataName, "vesker");
    EXPECT_EQ(app->stage().displayState(), DisplayState::NORMAL);
    EXPECT_TRUE(quendrel->readyCallbackCalled()) << "already windowed: ready inside the constructor";
    EXPECT_EQ(quendrel->demoLevels.size(), 3u);

    int frames = 0;
    // Added after the constructor has returned, so the count covers just the two frames stepped
    // below.
    auto system = runtime::make<app_testing::RecordingSystem>([&](double) { ++frames; });
    quendrel->engine->addSystem(system.get(), tarnwick::engine::Game::logicPriority, quendrel.get());
    frameAfter(16);
    frameAfter(16);
    EXPECT_EQ(frames, 2) << "the frame loop runs";
}

TEST_F(TheQuendrelTest, AbsentDefinitionFilesAreNamedInOneLine) {
    // The expected count comes from the loader's own file list and the assets present, so the test
    // holds with a full or a partial asset folder.
    std::size_t absent = 0;
    for (const std::string& path : tarnwick::engine::EntityDefinitionsLoader::startupFiles())
        if (!runtime::assets::exists(path)) ++absent;
    // Capturing has to begin before the start, because the summary is written during construction.
    runtime::trace::Capture trace;
    startQuendrel({"-window"});
    EXPECT_FALSE(trace.contains("WARNING: Could not read file: assets/definitions/")) << trace.text();
    const std::string summary =
        "WARNING: " + std::to_string(absent) + " of the 24 definition files are absent and were skipped: ";
    // With 2 files absent, exactly one line must begin "WARNING: 2 of the 24"; with none absent,
    // no summary may appear.
    EXPECT_EQ(std::count_if(trace.lines().begin(), trace.lines().end(),
                            [&](const auto& line) { return line.message.rfind(summary, 0) == 0; }),
              absent > 0 ? 1 : 0)
        << trace.text();
}

TEST_F(TheQuendrelTest, FullScreenIsTheDefaultAndReadyFollowsTheSwitch) {
    startQuendrel({});
    // Without "-window" the constructor returns before the ready callback; it arrives with the
    // first frame, after the switch to full screen.
    EXPECT_FALSE(quendrel->readyCallbackCalled());
    frameAfter(16);
    EXPECT_TRUE(quendrel->readyCallbackCalled());
    EXPECT_TRUE(quendrel->get_isFullscreen());
}

TEST_F(TheQuendrelTest, DemoModeFollowsTheCommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        bool demo;
    };
    startQuendrel({"-window"});
    for (const Case& c : {Case{{"-demo"}, true}, Case{{"-demo=yes"}, true}, Case{{"-demo=no"}, false},
                          Case{{"-demo=1"}, false}, Case{{}, false}}) {
        // The arguments change under a game that is already running, so the answer must come from
        // the current command line, not from a value kept at the start.
        platform::setProcessArguments(c.arguments);
        EXPECT_EQ(quendrel->get_isDemo(), c.demo) << ::testing::PrintToString(c.arguments);
    }
}

TEST_F(TheQuendrelTest, TheFoldersBelowReachTheMainClassThroughTheirServices) {
    startQuendrel({"-window", "-demo"});
    tarnwick::engine::GameServices& services = *quendrel;  // what every system holds
    tarnwick::engine::GameState* state = services.get_gameState();
    // The cast converts to the base type, so the comparison holds only if the service hands out
    // the main object itself.
    ASSERT_EQ(state, static_cast<tarnwick::engine::GameState*>(quendrel.get()));
    EXPECT_TRUE(state->get_isDemo());
    EXPECT_EQ(state->get_demoLevels(),
              (std::vector<std::string>{"vesker.scenes.TutorialCarScene", "vesker.scenes.MinimartScene",
                                        "vesker.scenes.JewelleryStoreScene"}));
    quendrel->demoIndex = 2;
    EXPECT_EQ(state->get_demoIndex(), 2);
    ASSERT_NE(state->get_cinematics(), nullptr) << "read by the ready callback";
    EXPECT_TRUE(state->get_cinematics()->map.contains("Minimart"));
    // Swapping the whole map shows that the interface returns the current field, not a pointer
    // remembered from the ready callback.
    quendrel->cinematics = runtime::make<runtime::StringMap>();
    EXPECT_EQ(state->get_cinematics(), quendrel->cinematics.get());
}

TEST_F(TheQuendrelTest, ClosingTheWindowEndsTheRunWithCodeZero) {
    startQuendrel({"-window"});
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Queued before run() is entered, so the loop finds the quit event waiting and ends by itself.
    SDL_PushEvent(&quit);
    EXPECT_EQ(app->run(), 0);
    // The test's own reference keeps the game object alive after the run, so its cleared engine
    // can still be examined.
    EXPECT_FALSE(quendrel->engine);
}

TEST_F(TheQuendrelTest, ACrashIsWrittenToTheStorageFolderAndNotSent) {
    startQuendrel({"-window"});
    auto* reporter = CrashDumper::active();
    int sent = 0;
    // Stands in for the network: each call is counted and answered with true, so nothing leaves
    // the machine.
    reporter->sender = [&](const std::string&, const std::string&) { return ++sent, true; };

    platform::OpenGLView bomb;
    app->stage().addChild(bomb);
    // The throw happens while the stage is drawn, inside the run loop, which turns it into a
    // report and exit code 1.
    bomb.setRender([] { throw std::runtime_error("the getaway car would not start"); });
    EXPECT_EQ(app->run(), 1);
    std::vector<std::string> reports = crashReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], reporter->sessionId() + ".txt");
    EXPECT_NE(storage.read("crashes/" + reports[0])->find("error: the getaway car would not start"),
              std::string::npos);
    EXPECT_EQ(sent, 0);

    // Even with an endpoint set, only an explicit request sends.
    reporter->url = "http://127.0.0.1:9/crash";
    reporter->doErrorStuff("written, not sent");
    EXPECT_EQ(sent, 0);
    // The last argument is the explicit request to send; the call before it leaves that out and
    // must only write.
    reporter->doErrorStuff("sent on request", true, true);
    EXPECT_EQ(sent, 1);
    // One report from the crash plus one from each direct call: 1 + 2 = 3, so sending does not
    // replace writing.
    EXPECT_EQ(crashReports().size(), 3u);
    // The view is a local, so it leaves the stage before it is destroyed.
    app->stage().removeChild(bomb);
}

using TheQuendrelDeathTest = TheQuendrelTest;

TEST_F(TheQuendrelDeathTest, ACrashDuringTheStartIsReported) {
    // The block runs in a child process. Its memory is lost to the parent, so the report on disk
    // is what can be examined afterwards. Exit code 1, rather than death by signal, shows that the
    // reporter handled the fault.
    EXPECT_EXIT(
        {
            // The crash strikes while Game's constructor lists the saves.
            runtime::trace::setSink([](const runtime::trace::Line& line) {
                // Raising from the trace sink places the fault at a known point inside the
                // constructor, when the reporter must already be installed.
                if (line.message.rfind("Reading save-files from: ", 0) == 0) ::raise(SIGSEGV);
            });
            startQuendrel({"-window"});
        },
        ::testing::ExitedWithCode(1), "");
    std::vector<std::string> reports = crashReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("TheQuendrel_", 0), 0u);
    EXPECT_NE(storage.read("crashes/" + reports[0])->find("error: Fatal signal SIGSEGV"), std::string::npos);
}

}  // namespace
}  // namespace vesker
