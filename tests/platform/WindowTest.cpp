// The window, its GL context, the frame loop and exiting, on a real offscreen window.
#include <epoxy/gl.h>

#include <array>
#include <optional>
#include <stdexcept>

#include "PlatformFixture.h"
#include "platform/OpenGLView.h"

namespace platform {
namespace {

using testing::ApplicationTest;
using testing::EventRecorder;

// Runs the application on an offscreen window and checks its GL context, rendering, clock, size
// changes, context loss and ways of ending. Drawing is observed from inside render callbacks,
// which read pixels back or count their calls while a frame runs. Frames are stepped one at a time
// with runFrame(), except in the exit tests, where run() loops until an exit is requested or an
// error escapes. Time in the application tests comes from the fixture's manual clock, so it moves
// only when a test advances it.
std::array<int, 4> pixelAt(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

// One step of tolerance per channel leaves room for rounding when a float colour is stored in 8
// bits.
void expectColourNear(const std::array<int, 4>& got, const std::array<int, 4>& want) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1) << "channel " << i;
}

using WindowContextTest = ApplicationTest;

TEST_F(WindowContextTest, IsCoreProfileThreeThreeWithStencilAndAttributeCodeWorks) {
    GLint major = 0, minor = 0, profile = 0, stencil = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // The core profile no longer has the old query for stencil bits, so the size is read from the
    // framebuffer's attachment.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                          &stencil);
    // Major and minor are joined into one number, so 3.3 gives 33 and a newer context such as 4.1
    // gives 41 and passes as well.
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_EQ(stencil, 8);

    // Buffer-and-attribute code without its own vertex array object must work under core.
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    float data[4] = {0, 0, 1, 1};
    glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The stride of 8 bytes is two floats. In a core context this call raises an error when no
    // vertex array object is bound, so the error check shows that the window keeps one bound.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDisableVertexAttribArray(0);
    glDeleteBuffers(1, &buffer);
}

TEST_F(WindowContextTest, RenderCallbackDrawsIntoTheWindowAboveTheBackground) {
    struct Case {
        std::uint32_t background;
        std::array<int, 4> seenBeforeDrawing;
    };
    const Case cases[] = {
        {0xFF8000, {255, 128, 0, 255}}, {0x000000, {0, 0, 0, 255}}, {0x0000FF, {0, 0, 255, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        stage().setBackgroundColor(c.background);
        // The view lives for one pass of the loop and takes itself off the stage at its end, so
        // the next colour is tested with its own view alone.
        OpenGLView view;
        stage().addChild(view);
        std::array<int, 4> before{}, after{};
        view.setRender([&] {
            // Read before the callback draws, so this is what the frame itself put there: the
            // background, with 0xFF8000 seen as 255, 128, 0.
            before = pixelAt(10, 10);
            glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            after = pixelAt(10, 10);
        });
        app->runFrame();
        expectColourNear(before, c.seenBeforeDrawing);
        // The clear colour in 8 bits: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153.
        expectColourNear(after, {51, 102, 153, 255});
    }
}

// Frames nobody looks at leave the background out: the window keeps what the frame before drew,
// there is no background to tell, and the colour is cleared again once it is back.
TEST_F(WindowContextTest, PicturesLeftOutClearNoBackgroundUntilTheyAreBack) {
    stage().setBackgroundColor(0xFF8000);
    OpenGLView view;
    stage().addChild(view);
    std::array<int, 4> before{};
    view.setRender([&] {
        before = pixelAt(10, 10);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    app->runFrame();
    expectColourNear(before, {255, 128, 0, 255});

    stage().leavePicturesOut(true);
    EXPECT_EQ(stage().backgroundColor(), std::nullopt);
    app->runFrame();
    // The variable still holds the background from the first frame, so this passes only if the
    // callback also ran in the frame that was left out and read something else.
    EXPECT_NE(before, (std::array<int, 4>{255, 128, 0, 255})) << "the background was cleared while left out";

    stage().leavePicturesOut(false);
    // The colour was kept while pictures were left out and does not have to be set again.
    EXPECT_EQ(stage().backgroundColor(), std::optional<std::uint32_t>(0xFF8000));
    app->runFrame();
    expectColourNear(before, {255, 128, 0, 255});
}

TEST_F(WindowContextTest, ChildrenRenderBottomFirstWhileOnTheStage) {
    std::vector<std::string> order;
    OpenGLView lower, upper, silent;
    lower.setRender([&] { order.push_back("lower"); });
    upper.setRender([&] { order.push_back("upper"); });
    stage().addChild(lower);
    stage().addChild(silent);  // no callback: draws nothing
    stage().addChild(upper);
    app->runFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"lower", "upper"}));

    order.clear();
    // Adding a view that is already on the stage moves it to the top. It is not listed twice, as
    // the order below shows.
    stage().addChild(lower);  // to the top
    app->runFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"upper", "lower"}));

    order.clear();
    EXPECT_TRUE(stage().removeChild(upper));
    EXPECT_FALSE(stage().removeChild(upper));
    {
        OpenGLView shortLived;
        shortLived.setRender([&] { order.push_back("short"); });
        stage().addChild(shortLived);
    }  // takes itself off the stage
    app->runFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"lower"}));
    // The lower and the silent view remain. A view without a callback counts as a child although
    // it draws nothing.
    EXPECT_EQ(stage().numChildren(), 2u);
}

TEST_F(WindowContextTest, CallbackMayStopAndRestartItselfInsideItsFrame) {
    OpenGLView view;
    stage().addChild(view);
    int first = 0, second = 0;
    view.setRender([&] {
        ++first;
        // The callback is replaced while it is running, so the stage must cope with losing it in
        // the middle of the call. The new one set below waits for the next frame, which is why
        // each counter ends at 1.
        view.setRender(nullptr);  // the frame tick stopping inside its own frame
        view.setRender([&] { ++second; });
    });
    app->runFrame();
    app->runFrame();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(WindowContextTest, FramesMeasureTimeFromTheInjectedClock) {
    OpenGLView view;
    stage().addChild(view);
    std::int64_t previous = clock.getTimer();
    std::vector<std::int64_t> measured;
    view.setRender([&] {
        // Read through the application, not from the fixture, to show that the clock handed to the
        // constructor is the one in use.
        std::int64_t now = app->clock().getTimer();
        measured.push_back(now - previous);
        previous = now;
    });
    // The last step is 0: a frame in which no time has passed is still run and measures 0.
    const std::int64_t steps[] = {10, 32, 50, 0};
    for (std::int64_t step : steps) {
        clock.advance(step);
        app->runFrame();
    }
    EXPECT_EQ(measured, (std::vector<std::int64_t>{10, 32, 50, 0}));
}

TEST(SystemClockTest, StartsNearZeroAndNeverGoesBack) {
    SystemClock clock;
    std::int64_t first = clock.getTimer();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 1000);
    SDL_Delay(5);
    // The delay is 5 ms, and one millisecond of slack is allowed.
    EXPECT_GE(clock.getTimer(), first + 4);
}

// ---- size and display state ----------------------------------------------------------------

using WindowDisplayTest = ApplicationTest;

TEST_F(WindowDisplayTest, ResizeIsDispatchedOnceWithTheNewStageSize) {
    EXPECT_EQ(stage().stageWidth(), 64);
    EXPECT_EQ(stage().stageHeight(), 48);
    EventRecorder recorder(stage(), {events::RESIZE});
    int seenWidth = 0;
    // Reads the size from inside the listener: the stage must already have its new width when the
    // event goes out, not only after it.
    stage().addEventListener(events::RESIZE, [&](const StageEvent&) { seenWidth = stage().stageWidth(); });
    app->window().setSize(101, 81);
    app->pumpEvents();
    EXPECT_EQ(recorder.types(), (std::vector<std::string>{"resize"}));
    EXPECT_EQ(seenWidth, 101);
    EXPECT_EQ(stage().stageHeight(), 81);
}

TEST_F(WindowDisplayTest, EveryDisplayStateChangeIsFollowedByAResize) {
    // The window starts in the normal state, so each of the three entries is a real change, and
    // full screen is entered a second time after having been left.
    const DisplayState sequence[] = {DisplayState::FULL_SCREEN_INTERACTIVE, DisplayState::NORMAL,
                                     DisplayState::FULL_SCREEN_INTERACTIVE};
    for (DisplayState state : sequence) {
        SCOPED_TRACE(::testing::Message() << "display state " << static_cast<int>(state));
        EventRecorder recorder(stage(), {events::RESIZE});
        stage().setDisplayState(state);
        EXPECT_EQ(stage().displayState(), state);
        app->pumpEvents();
        // Only a lower bound is checked, as a switch may bring more than one resize. The number
        // reached is then kept to show that setting the same state again adds none.
        EXPECT_GE(recorder.heard.size(), 1u);
        std::size_t afterSwitch = recorder.heard.size();
        stage().setDisplayState(state);  // no change: nothing owed
        app->pumpEvents();
        EXPECT_EQ(recorder.heard.size(), afterSwitch);
    }
}

TEST(StageWithoutWindowTest, RecordsTheDisplayStateAndOwesAResize) {
    Stage stage;
    EventRecorder recorder(stage, {events::RESIZE});
    EXPECT_EQ(stage.displayState(), DisplayState::NORMAL);
    stage.setDisplayState(DisplayState::FULL_SCREEN_INTERACTIVE);
    EXPECT_EQ(stage.displayState(), DisplayState::FULL_SCREEN_INTERACTIVE);
    // The first flush delivers the owed resize and settles it, so the second has nothing to send
    // and the recorder hears one event in all.
    stage.flushPendingResize();
    stage.flushPendingResize();
    EXPECT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(stage.stageWidth(), 0);
    // Without a window there is no context to lose, so the request is refused.
    EXPECT_FALSE(stage.simulateContextLoss());
}

// ---- context loss ----------------------------------------------------------------------------

using ContextLossTest = ApplicationTest;

TEST_F(ContextLossTest, LossKillsTheContextsObjectsAndRestoreGivesAWorkingOne) {
    EventRecorder recorder(stage(), {events::CONTEXT_LOST, events::CONTEXT_RESTORED});
    GLuint before = 0;
    glGenTextures(1, &before);
    glBindTexture(GL_TEXTURE_2D, before);
    // The texture has to exist in the old context first, or its absence after the restore would
    // prove nothing.
    ASSERT_TRUE(glIsTexture(before));

    OpenGLView view;
    stage().addChild(view);
    int frames = 0;
    view.setRender([&] { ++frames; });

    ASSERT_TRUE(stage().simulateContextLoss());
    EXPECT_FALSE(app->window().contextLive());
    // A context that is already lost cannot be lost again, and the refusal sends no second event.
    // The same holds for a second restore below.
    EXPECT_FALSE(stage().simulateContextLoss());
    app->runFrame();  // nothing draws while the context is lost
    EXPECT_EQ(frames, 0);

    ASSERT_TRUE(stage().simulateContextRestore());
    EXPECT_FALSE(stage().simulateContextRestore());
    EXPECT_EQ(recorder.types(), (std::vector<std::string>{"glcontextlost", "glcontextrestored"}));
    EXPECT_FALSE(glIsTexture(before));  // died with the old context
    // The new context must come with a bound vertex array object too, or attribute code that
    // relies on the window's own would fail after a restore.
    GLint vao = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    EXPECT_NE(vao, 0);

    std::array<int, 4> seen{};
    view.setRender([&] {
        ++frames;
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        seen = pixelAt(3, 3);
    });
    app->runFrame();
    // The frame run while the context was lost did not count, so this is the first one drawn.
    EXPECT_EQ(frames, 1);
    expectColourNear(seen, {0, 255, 0, 255});
}

// ---- exit --------------------------------------------------------------------------------------

using ExitTest = ApplicationTest;

TEST_F(ExitTest, RunEndsAfterTheFrameThatRequestsExit) {
    OpenGLView view;
    stage().addChild(view);
    int frames = 0;
    view.setRender([&] {
        // The request is made in the third frame and takes effect when that frame is over: run()
        // starts no fourth and returns the code 7.
        if (++frames == 3) app->requestExit(7);
    });
    EXPECT_EQ(app->run(), 7);
    EXPECT_EQ(frames, 3);
    app->requestExit(2);  // the first request's code stands
    EXPECT_EQ(app->exitCode(), 7);
}

TEST_F(ExitTest, ClosingTheWindowEndsTheProgramCleanly) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The quit event is queued before the loop starts. No close handler is set, so closing ends
    // the run by itself with code 0.
    SDL_PushEvent(&quit);
    EXPECT_EQ(app->run(), 0);
}

TEST_F(ExitTest, ClosingTheWindowGoesThroughTheCloseHandler) {
    OpenGLView view;
    stage().addChild(view);
    int closes = 0, frames = 0;
    bool exitAtEndOfFrame = false;
    // With a handler set, closing the window does not end the run by itself; the exit comes from
    // the request in the render callback.
    app->setCloseHandler([&] {
        ++closes;
        exitAtEndOfFrame = true;  // the game defers its exit to the end of the frame
    });
    view.setRender([&] {
        ++frames;
        if (exitAtEndOfFrame) app->requestExit(0);
    });
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(app->run(), 0);
    EXPECT_EQ(closes, 1);
    // The quit event is handled before the first frame is drawn, so that frame already sees the
    // flag and is also the last.
    EXPECT_EQ(frames, 1);
}

TEST_F(ExitTest, AnUncaughtErrorReachesTheCrashHandlerAndEndsTheRun) {
    OpenGLView view;
    stage().addChild(view);
    view.setRender([] { throw std::runtime_error("boom"); });
    std::vector<std::string> reports;
    app->setCrashHandler([&](const std::string& message) { reports.push_back(message); });
    // The exception does not leave run(). Its what() text goes to the handler once, and the run
    // ends with code 1.
    EXPECT_EQ(app->run(), 1);
    EXPECT_EQ(reports, (std::vector<std::string>{"boom"}));
}

TEST_F(ExitTest, OnlyOneApplicationLivesAtATime) {
    EXPECT_EQ(Application::current(), app.get());
    const char* argv[] = {"second"};
    // The refusal is an exception from the constructor, and it must not disturb the first
    // application, which stays the current one.
    EXPECT_THROW(Application(1, argv, testing::smallWindow()), std::logic_error);
    EXPECT_EQ(Application::current(), app.get());
    app->runFrame();  // the refused second one left SDL running
    EXPECT_TRUE(app->window().contextLive());
    // Destroyed here, ahead of the fixture's own reset, to see that the current application is
    // cleared. The later reset then finds nothing to do.
    app.reset();
    EXPECT_EQ(Application::current(), nullptr);
}

}  // namespace
}  // namespace platform
