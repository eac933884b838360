// The frame loop of the shell on the real window with a hand-stepped clock: clamped and scaled
// frame time, the focus rule, resizes applied once at the end of a frame, exits deferred to
// the end of the frame, and closing the window.
#include "GameFixture.h"

namespace tarnwick::engine {
namespace {

using app_testing::GameTest;

// Leaves each test with the scene "Main" running and an empty log, so what a test reads there
// comes from its own frames alone.
class GameFrameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        startGame({"-window"});
        // The name has to be registered before start asks for it, since an unknown name brings up
        // no scene.
        registerRecordingScene("Main");
        game->start("Main");  // starts the tick
        // Drops what the start itself logged, or every expected list below would have to begin
        // with it.
        sceneLog.clear();
    }
};

// The clamp comes before the scaling. For 100 ms at 0.5 the time is first cut to 0.032 and then
// halved to 0.016; scaling first would give 0.05, cut to 0.032. The unadjusted time is clamped too
// but not scaled, so it stays 0.032.
TEST_F(GameFrameTest, FrameTimeIsClampedToTheMaximumAndScaledByTheAdjustment) {
    struct Case {
        int ms;
        double slomo;
        double dt;
        double unadjusted;
    };
    // The 32 ms row sits right on the maximum and passes unchanged, while 50 ms is cut to the same
    // value. The last row stops time altogether: the systems get 0 but the unadjusted time still
    // moves on by 0.016.
    const Case cases[] = {{10, 1.0, 0.01, 0.01}, {32, 1.0, 0.032, 0.032},  {50, 1.0, 0.032, 0.032},
                          {20, 0.5, 0.01, 0.02}, {100, 0.5, 0.016, 0.032}, {16, 0.0, 0.0, 0.016}};
    std::vector<double> seen;
    addSystem(Game::logicPriority, [&](double dt) { seen.push_back(dt); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        game->slomo(c.slomo);
        // Emptied for each case, so that a size of 1 means exactly one update in this frame.
        seen.clear();
        frameAfter(c.ms);
        ASSERT_EQ(seen.size(), 1u) << "every system runs each frame, also at adjustment 0";
        EXPECT_DOUBLE_EQ(seen[0], c.dt);
        EXPECT_DOUBLE_EQ(game->getUnadjustedFrameTime(), c.unadjusted);
        EXPECT_DOUBLE_EQ(game->getTimeAdjustmentFactor(), c.slomo);
    }
}

// If the pause leaked into the frame after resume, 2007 ms would be clamped to 0.032. Getting
// 0.007 shows that only the time since resume counts, and the list of two entries shows that the
// paused frame ran no system.
TEST_F(GameFrameTest, PausedTimeNeverEntersAFrame) {
    std::vector<double> seen;
    addSystem(Game::logicPriority, [&](double dt) { seen.push_back(dt); });
    frameAfter(16);
    game->pause();
    frameAfter(2000);
    game->resume();
    frameAfter(7);
    EXPECT_EQ(seen, (std::vector<double>{0.016, 0.007}));
}

TEST_F(GameFrameTest, WithoutFocusOnlyTheDrawingBandsRunAndTheSceneWaits) {
    // Priorities 14 to 16 run without the focus. The systems at 13 and 17 sit just outside, so
    // both edges of the range are checked.
    std::vector<int> ran;
    for (int priority : {13, 14, 15, 16, 17})
        addSystem(priority, [&ran, priority](double) { ran.push_back(priority); });

    // The event is only queued here. The frame takes it in before its systems run, which is why 13
    // and 17 are already left out of this same frame.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frameAfter(16);
    EXPECT_FALSE(game->hasFocus);
    EXPECT_EQ(ran, (std::vector<int>{14, 15, 16}));
    EXPECT_TRUE(sceneLog.empty()) << "neither the scene's update nor its end-of-frame hook";

    // A switch asked for now waits for the focus.
    game->loadScene("Main");
    frameAfter(16);
    EXPECT_TRUE(sceneLog.empty());

    // Two frames without focus have each added 14, 15 and 16 by now; they must go before the full
    // list is compared.
    ran.clear();
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frameAfter(16);
    EXPECT_TRUE(game->hasFocus);
    EXPECT_EQ(ran, (std::vector<int>{13, 14, 15, 16, 17}));
    // Asking for the scene that is already current still replaces it: the old "Main" gets its hook
    // and cleanup, then a new "Main" starts and has its first update, all in the frame that
    // regains the focus.
    EXPECT_EQ(sceneLog,
              (std::vector<std::string>{"Main.updateComplete", "Main.cleanup", "Main.start", "Main.update"}));
}

TEST_F(GameFrameTest, DeactivationCountsAsLosingTheFocus) {
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // also deactivates the window
    // Delivers the queued event without running a frame, so the flag is seen to follow the event
    // itself and not the tick.
    app->pumpEvents();
    EXPECT_FALSE(game->hasFocus);
    // Sent straight to the stage with no focus event beside it, so activation alone has to bring
    // the focus back, and deactivation alone to take it away.
    app->stage().dispatchEvent(platform::StageEvent(platform::events::ACTIVATE));
    EXPECT_TRUE(game->hasFocus);
    app->stage().dispatchEvent(platform::StageEvent(platform::events::DEACTIVATE));
    EXPECT_FALSE(game->hasFocus);
}

// Listens by member function and object pointer, so a log on a test's stack has to be removed from
// the signal before the test returns: the game lives on until TearDown.
struct ResizeLog {
    std::vector<std::pair<int, int>> applied;
    void on(int w, int h) { applied.emplace_back(w, h); }
};

TEST_F(GameFrameTest, ResizesAreAppliedOnceAtTheEndOfTheFrame) {
    ResizeLog log;
    game->stageResized.add<&ResizeLog::on>(&log);
    std::vector<int> widthsSeenBySystems;
    addSystem(Game::logicPriority, [&](double) { widthsSeenBySystems.push_back(game->w); });

    // An odd size is brought down to an even one, so 101x61 is applied as 100x60. The game's width
    // is still the window's first 64 while this frame's systems run.
    app->window().setSize(101, 61);
    pushWindowEvent(SDL_WINDOWEVENT_RESIZED);
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    frameAfter(16);
    EXPECT_EQ(widthsSeenBySystems, std::vector<int>{64}) << "no system sees the size change mid-frame";
    EXPECT_EQ(log.applied, (std::vector<std::pair<int, int>>{{100, 60}})) << "several events, one resize";
    EXPECT_EQ(game->context->width, 100);
    EXPECT_EQ(game->context->height, 60);
    // The flag marks a resize that is still to be applied, so it is down again once the frame has
    // handled it.
    EXPECT_FALSE(game->stageResizedDuringLastFrame);

    // A size that rounds to the same even size changes nothing.
    app->window().setSize(100, 60);
    frameAfter(16);
    EXPECT_EQ(log.applied.size(), 1u);

    // Without focus a pending resize is still applied.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    app->window().setSize(80, 40);
    frameAfter(16);
    EXPECT_EQ(log.applied.back(), std::make_pair(80, 40));
    game->stageResized.remove<&ResizeLog::on>(&log);
}

TEST_F(GameFrameTest, AnExitAskedForDuringAFrameHappensAfterTheFramesSystems) {
    std::vector<std::string> ran;
    // The exit drops the engine, and this code is called from that engine's update. Queuing the
    // request lets the engine finish its systems before it goes.
    addSystem(Game::logicPriority, [&](double) {
        ran.push_back("asks to exit");
        game->exit();
        EXPECT_TRUE(game->exitQueued);
        EXPECT_FALSE(app->exitRequested()) << "the frame is not cut short";
    });
    addSystem(Game::endPriority, [&](double) { ran.push_back("later system"); });
    frameAfter(16);
    EXPECT_EQ(ran, (std::vector<std::string>{"asks to exit", "later system"}));
    EXPECT_TRUE(app->exitRequested());
    EXPECT_EQ(app->exitCode(), 0);
    // Only the cleanup is logged: a queued exit is handled instead of the scene's updateComplete
    // and update, not after them.
    EXPECT_EQ(sceneLog, (std::vector<std::string>{"Main.cleanup"}));
    EXPECT_FALSE(game->engine);
    EXPECT_FALSE(game->tick);
    EXPECT_FALSE(game->context);
    EXPECT_EQ(game->mainStage, nullptr);
    // The game also has to take its child and its resize listener off the stage, because the
    // application and its stage are still there after the exit.
    EXPECT_EQ(app->stage().numChildren(), 0u);
    EXPECT_EQ(app->stage().listenerCount(platform::events::RESIZE), 0u);
}

// A scene that notes whether the game still names it current while it is cleaned up.
class CurrentDuringCleanupScene : public Scene {
    QUENDREL_CLASS(CurrentDuringCleanupScene)
public:
    // The game makes the scene from its class, so a test has no instance to hand its vector to.
    // While this is null, cleanup notes nothing.
    static std::vector<bool>* seen;
    void cleanup() override {
        if (seen) seen->push_back(game && game->currentScene.get() == this);
    }
};
std::vector<bool>* CurrentDuringCleanupScene::seen = nullptr;
QUENDREL_DEFINE_CLASS(CurrentDuringCleanupScene, "app_testing.CurrentDuringCleanupScene",
                      &Scene::staticClass(), [](auto& b) {
                          // registerScene is given only the class, so the game needs this
                          // constructor to make the scene.
                          b.constructor(
                              [](runtime::Args) { return runtime::make<CurrentDuringCleanupScene>(); });
                      })

TEST_F(GameFrameTest, TheSceneIsStillCurrentWhileItIsCleanedUp) {
    // Gets one entry for each cleanup of "Watched": the first from the switch back to "Main", the
    // second from the exit. The two ways of ending a scene must both keep it current until its
    // cleanup is done.
    std::vector<bool> seen;
    CurrentDuringCleanupScene::seen = &seen;
    game->registerScene("Watched", CurrentDuringCleanupScene::staticClass());
    game->loadScene("Watched");
    frameAfter(16);  // the switch: Main goes, Watched comes
    ASSERT_EQ(game->currentScene->name, "Watched");
    game->loadScene("Main");
    frameAfter(16);  // the switch away from Watched
    game->loadScene("Watched");
    frameAfter(16);
    game->exit();
    frameAfter(16);  // the exit at the end of the frame
    EXPECT_EQ(seen, (std::vector<bool>{true, true})) << "cleared only after its cleanup";
    EXPECT_FALSE(game->currentScene);
    CurrentDuringCleanupScene::seen = nullptr;
}

// The end-of-frame work in its order: the scene's hook, the pending resize, the switch, then
// the (new) scene's update.
TEST_F(GameFrameTest, EndOfFrameWorkRunsInItsOrder) {
    // Writes into the same log as the scene's hooks, so one list shows the order of the resize
    // among them.
    struct Log {
        std::vector<std::string>* out;
        void on(int w, int h) { out->push_back("resized " + std::to_string(w) + "x" + std::to_string(h)); }
    } log{&sceneLog};
    game->stageResized.add<&Log::on>(&log);
    registerRecordingScene("Next");
    addSystem(Game::logicPriority, [&](double) {
        if (game->currentScene->name != "Main") return;
        sceneLog.push_back("system");
        app->window().setSize(90, 50);  // the stage reports it after this frame
        game->onStageResized();         // as its event does, between frames
        game->loadScene("Next");
    });
    frameAfter(16);
    // "Main" gets its updateComplete but no update: the switch comes in between, so the update
    // goes to "Next". The resize is applied before the cleanup, while "Main" is still the scene.
    EXPECT_EQ(sceneLog, (std::vector<std::string>{"system", "Main.updateComplete", "resized 90x50",
                                                  "Main.cleanup", "Next.start", "Next.update"}));
    game->stageResized.remove<&Log::on>(&log);
}

// Built on the plain fixture because no scene may be started here; resume alone sets the frames
// going.
TEST_F(GameTest, AFrameWithoutASceneOnlyHandlesAQueuedExit) {
    startGame({"-window"});
    int resizes = 0;
    struct Counter {
        int* n;
        void on(int, int) { ++*n; }
    } counter{&resizes};
    game->stageResized.add<&Counter::on>(&counter);
    game->resume();  // frames without a scene
    game->openMenus = {runtime::Value()};
    app->window().setSize(90, 50);
    frameAfter(16);
    EXPECT_TRUE(game->stageResizedDuringLastFrame) << "the resize waits for a scene";
    EXPECT_EQ(resizes, 0);
    EXPECT_EQ(game->openMenus.size(), 1u) << "returns before the menus are cleaned";
    // The tick is running, so the exit is queued even between frames, and the next frame has to
    // carry it out although it has no scene.
    game->exit();
    EXPECT_TRUE(game->exitQueued);
    frameAfter(16);
    EXPECT_TRUE(app->exitRequested());
}

TEST_F(GameFrameTest, AnExitWithoutFocusIsStillHandledAtTheEndOfTheFrame) {
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // The system has to sit in a drawing band, since other systems do not run without the focus
    // and the exit would never be asked for.
    addSystem(Game::renderPriority, [&](double) { game->exit(); });
    frameAfter(16);
    EXPECT_TRUE(app->exitRequested());
}

TEST_F(GameFrameTest, ClosingTheWindowEndsTheProgramCleanly) {
    int frames = 0;
    addSystem(Game::logicPriority, [&](double) { ++frames; });
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Queued before run() begins, so its first frame already finds the close. That frame finishes
    // its systems and the loop then returns the exit code 0.
    SDL_PushEvent(&quit);
    EXPECT_EQ(app->run(), 0);
    EXPECT_EQ(frames, 1) << "the frame in which the close arrived still runs";
    EXPECT_EQ(sceneLog.back(), "Main.cleanup");
}

// With the tick stopped no end of frame would come to carry out a queued exit, so it has to be
// done within the call.
TEST_F(GameFrameTest, AnExitWhileTheTickIsStoppedHappensAtOnce) {
    game->pause();
    game->exit();
    EXPECT_TRUE(app->exitRequested());
    EXPECT_FALSE(game->engine);
}

TEST_F(GameFrameTest, NullMenusAreDroppedAfterAFrameWithAScene) {
    // One null and one real record: a single entry left shows that only the null was dropped.
    game->openMenus = {runtime::Value(), runtime::Value(runtime::newRecord())};
    frameAfter(16);
    EXPECT_EQ(game->openMenus.size(), 1u);
}

TEST_F(GameFrameTest, ASceneSwitchHappensAtTheEndOfTheFrameAndTheNewSceneUpdatesInIt) {
    registerRecordingScene("Next");
    // Asks from inside the systems' run. The current scene must stay "Main" until they are done,
    // so its updateComplete is still the first entry in the log.
    addSystem(Game::logicPriority, [&](double) {
        if (game->currentScene->name == "Main") game->loadScene("Next");
    });
    frameAfter(16);
    EXPECT_EQ(sceneLog,
              (std::vector<std::string>{"Main.updateComplete", "Main.cleanup", "Next.start", "Next.update"}));
    EXPECT_TRUE(game->tick->playing);

    sceneLog.clear();
    game->loadScene("Nowhere");
    EXPECT_EQ(game->currentScene->name, "Next") << "an unknown name changes nothing";
}

}  // namespace
}  // namespace tarnwick::engine
