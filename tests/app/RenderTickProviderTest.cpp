// The frame tick over the real frame loop: measured, clamped and scaled frame times, start and
// stop through the view's render callback, and no stopped time entering a frame.
#include "AppFixture.h"
#include "engine/RenderTickProvider.h"
#include "platform/OpenGLView.h"

namespace tarnwick::engine {
namespace {

// Puts a real OpenGLView on the running application's stage, so that each frameAfter() moves the
// test clock and runs one frame of the loop. Whatever the provider reports lands in `ticks`, which
// makes both the number of ticks and their values checkable.
class RenderTickProviderTest : public app_testing::AppTest {
protected:
    void SetUp() override {
        startApplication();
        view = std::make_shared<platform::OpenGLView>();
        app->stage().addChild(*view);
    }
    void TearDown() override {
        view.reset();
        AppTest::TearDown();
    }
    // One frame of the real loop, `ms` after the previous one.
    void frameAfter(int ms) {
        clock.advance(ms);
        app->runFrame();
    }
    void onTick(double dt) { ticks.push_back(dt); }
    ITickProvider::Listener listener() {
        return ITickProvider::Listener::method<&RenderTickProviderTest::onTick>(this);
    }

    std::shared_ptr<platform::OpenGLView> view;
    std::vector<double> ticks;
};

TEST_F(RenderTickProviderTest, FrameTimesAreClampedThenScaled) {
    struct Case {
        int ms;
        double adjustment;
        double dt;
        double unadjusted;
    };
    // The 40 ms row fixes the order: clamping gives 0.032 and scaling then gives 0.016, while
    // scaling first would give 0.020, already under the limit. The unadjusted time is clamped too,
    // but never scaled.
    const Case cases[] = {
        {10, 1.0, 0.01, 0.01},   {32, 1.0, 0.032, 0.032}, {50, 1.0, 0.032, 0.032}, {20, 0.5, 0.01, 0.02},
        {40, 0.5, 0.016, 0.032}, {16, 0.0, 0.0, 0.016},   {0, 1.0, 0.0, 0.0},
    };
    RenderTickProvider tick(view, 0.032);
    tick.add(listener());
    tick.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        tick.timeAdjustment = c.adjustment;
        // Emptied for each case so that the size check proves exactly one tick per frame.
        ticks.clear();
        frameAfter(c.ms);
        ASSERT_EQ(ticks.size(), 1u);
        EXPECT_DOUBLE_EQ(ticks[0], c.dt);
        EXPECT_DOUBLE_EQ(tick.unadjustedFrameTime, c.unadjusted);
    }
}

TEST_F(RenderTickProviderTest, WithoutAMaximumThereIsNoLimit) {
    RenderTickProvider tick(view);
    tick.add(listener());
    tick.start();
    frameAfter(5000);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_DOUBLE_EQ(ticks[0], 5.0);
}

TEST_F(RenderTickProviderTest, StartAndStopTakeAndGiveUpTheRenderCallback) {
    RenderTickProvider tick(view, 0.032);
    tick.add(listener());
    EXPECT_FALSE(tick.playing);
    frameAfter(10);
    EXPECT_TRUE(ticks.empty()) << "not started";
    tick.start();
    EXPECT_TRUE(tick.playing);
    EXPECT_TRUE(view->hasRender());
    frameAfter(10);
    tick.stop();
    EXPECT_FALSE(tick.playing);
    EXPECT_FALSE(view->hasRender());
    // The count must stay at one, from the single frame run between start and stop.
    frameAfter(10);
    EXPECT_EQ(ticks.size(), 1u);

    // This is a newly built listener, so removal depends on it comparing equal to the one added
    // earlier.
    tick.remove(listener());
    tick.start();
    frameAfter(10);
    EXPECT_EQ(ticks.size(), 1u) << "a removed listener hears nothing";
}

TEST_F(RenderTickProviderTest, TimeSpentStoppedNeverEntersAFrame) {
    RenderTickProvider tick(view, 0.032);
    tick.add(listener());
    tick.start();
    frameAfter(16);
    tick.stop();
    // If these two seconds leaked into the next frame, the clamp would turn them into 0.032, not
    // the expected 0.012.
    clock.advance(2000);
    app->runFrame();
    tick.start();  // a resume
    frameAfter(12);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_DOUBLE_EQ(ticks[1], 0.012);
}

TEST_F(RenderTickProviderTest, AdjustmentKeepsItsValueAcrossStopAndStart) {
    RenderTickProvider tick(view, 0.032);
    tick.add(listener());
    // Set before the first start: 20 ms at 0.25 gives 0.005, whereas a reset to 1.0 would give
    // 0.02.
    tick.timeAdjustment = 0.25;
    tick.start();
    tick.stop();
    tick.start();
    frameAfter(20);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_DOUBLE_EQ(ticks[0], 0.005);
}

}  // namespace
}  // namespace tarnwick::engine
