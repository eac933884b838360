// Frame animations: the frame shown over time, looping and stopping at the end of a pass,
// completion calls, pause and resume, restart after a completed pass, frame setting.
#include <gtest/gtest.h>

#include <vector>

#include "engine/rendering/sprites/SpriteAnimation.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {
namespace {

// Counts completion calls, so a test can tell one call from several.
struct Counter {
    int calls = 0;
    void complete() { ++calls; }
};

// The callback keeps the address of `counter`, so a Counter has to outlive its animation; the
// tests declare it first. At the default 10 fps a frame lasts 0.1 s.
runtime::Ref<SpriteAnimation> animation(std::vector<int> frames, Counter& counter, int fps = 10) {
    return runtime::make<SpriteAnimation>(std::move(frames),
                                          SpriteAnimation::Callback::method<&Counter::complete>(&counter), fps);
}

// One step of a timeline and what it must show after it.
struct Step {
    double dt;
    int indice;
    int completions;
    bool stopped;
};

// Steps run on from whatever state `a` is in, and `completions` is the running total of the
// counter, not the calls of one step. `t` only labels failures and starts at 0 on each call.
void run(SpriteAnimation& a, const Counter& counter, bool loop, const std::vector<Step>& steps) {
    double t = 0;
    for (const Step& s : steps) {
        a.step(s.dt, loop);
        t += s.dt;
        EXPECT_EQ(a.indice, s.indice) << "at " << t;
        EXPECT_EQ(counter.calls, s.completions) << "at " << t;
        EXPECT_EQ(a.stopped, s.stopped) << "at " << t;
    }
}

TEST(SpriteAnimation, LoopingWrapsToTheFirstFrameAndCompletesOncePerPass) {
    Counter c;
    auto a = animation({7, 8, 9}, c);
    EXPECT_EQ(a->indice, 7);
    EXPECT_FALSE(a->stopped);
    EXPECT_DOUBLE_EQ(a->lengthInSeconds, 0.3);
    // At 0.3 s the position is 3 mod 3 = 0, so the first frame returns and the first pass
    // completes; the second ends at 0.6 s.
    run(*a, c, true,
        {{0.05, 7, 0, false}, {0.05, 8, 0, false}, {0.05, 8, 0, false}, {0.05, 9, 0, false}, {0.05, 9, 0, false},
         {0.05, 7, 1, false}, {0.1, 8, 1, false}, {0.1, 9, 1, false}, {0.1, 7, 2, false}});
}

TEST(SpriteAnimation, WithoutLoopItRestsOnTheLastFrameAndPlayRestartsIt) {
    Counter c;
    auto a = animation({7, 8, 9}, c);
    run(*a, c, false,
        {{0.05, 7, 0, false}, {0.05, 8, 0, false}, {0.05, 8, 0, false}, {0.05, 9, 0, false}, {0.05, 9, 0, false},
         {0.05, 9, 1, true}, {0.5, 9, 1, true}});
    // Time is set back to the start of the last frame, 2 / 10 fps = 0.2, and the further 0.5 s
    // step leaves it there.
    EXPECT_DOUBLE_EQ(a->time, 0.2);
    EXPECT_EQ(a->get_currentFrame(), 2);
    // After a finished pass, play starts from time 0. A prevFrame of −1 lies below every position,
    // so the first step is not mistaken for a wrap and the total stays 1.
    a->play();
    EXPECT_FALSE(a->stopped);
    EXPECT_EQ(a->prevFrame, -1);
    run(*a, c, false, {{0.01, 7, 1, false}, {0.1, 8, 1, false}});
}

TEST(SpriteAnimation, StopPausesAndPlayResumesInPlace) {
    Counter c;
    auto a = animation({7, 8, 9}, c);
    a->step(0.15, true);
    EXPECT_EQ(a->indice, 8);
    a->stop();
    // A stopped animation ignores the whole second: time stays 0.15, and the pass is unfinished,
    // so play goes on from there.
    a->step(1.0, true);
    EXPECT_EQ(a->indice, 8);
    a->play();
    EXPECT_DOUBLE_EQ(a->time, 0.15);
    a->step(0.1, true);
    EXPECT_EQ(a->indice, 9);
    // play on a playing animation changes nothing.
    a->play();
    EXPECT_DOUBLE_EQ(a->time, 0.25);
}

// The end of a pass is noticed by the position falling below the previous one, not by elapsed
// time, so long steps can give fewer completions than passes.
TEST(SpriteAnimation, LongStepsSkipFramesAndAWholePassChangesNothing) {
    Counter c;
    auto a = animation({7, 8, 9}, c);
    a->step(1.0, true);  // position 10 mod 3 = 1, up from −1: no pass ended
    EXPECT_EQ(a->indice, 8);
    EXPECT_EQ(c.calls, 0);
    a->step(0.3, true);  // exactly one pass later: the same position
    EXPECT_EQ(a->indice, 8);
    EXPECT_EQ(c.calls, 0);
    a->step(0.25, true);  // position 0 after 1: a pass ended, the last frame skipped
    EXPECT_EQ(a->indice, 7);
    EXPECT_EQ(c.calls, 1);
}

TEST(SpriteAnimation, SingleFrameAndDegenerateAnimationsNeverComplete) {
    Counter c;
    auto one = animation({4}, c);
    EXPECT_TRUE(one->stopped);
    one->step(1, true);
    EXPECT_EQ(one->indice, 4);
    // Even when played, the only position is 0, which never falls below the previous one.
    one->play();
    for (int i = 0; i < 10; ++i) one->step(0.37, true);
    EXPECT_EQ(one->indice, 4);
    EXPECT_EQ(c.calls, 0);

    auto none = animation({}, c);
    EXPECT_EQ(none->indice, 0);
    none->play();
    none->step(0.5, true);
    none->jumpToStart();
    none->step(0.5, false);
    EXPECT_EQ(none->indice, 0);
    EXPECT_EQ(none->get_currentFrame(), 0);

    auto frozen = animation({3, 4}, c, 0);  // 0 fps: the first frame forever
    frozen->step(5, true);
    EXPECT_EQ(frozen->indice, 3);
    // The setter answers 1, but at 0 fps time cannot hold a frame, so the next step shows the
    // first again.
    EXPECT_EQ(frozen->set_currentFrame(1), 1);
    frozen->step(5, true);
    EXPECT_EQ(frozen->indice, 3);
    EXPECT_EQ(c.calls, 0);
}

TEST(SpriteAnimation, SetCurrentFrameMovesTimeAndTheNextStepShowsIt) {
    Counter c;
    auto a = animation({7, 8, 9}, c);
    // An index past the end is clamped to the last frame, not wrapped: 10 gives 2, where 10 mod 3
    // would give 1.
    EXPECT_EQ(a->set_currentFrame(10), 2);
    EXPECT_DOUBLE_EQ(a->time, 0.2);
    EXPECT_EQ(a->indice, 7);  // not yet
    a->step(0.0, true);
    EXPECT_EQ(a->indice, 9);
    a->jumpToStart();
    EXPECT_EQ(a->time, 0);
    EXPECT_EQ(a->prevFrame, -1);
    // jumpToStart resets the time but leaves the shown frame until the next step.
    EXPECT_EQ(a->indice, 9);
    a->step(0.01, true);
    EXPECT_EQ(a->indice, 7);
}

TEST(SpriteAnimation, TextFormAndByNameAccess) {
    (void)SpriteAnimation::staticClass();
    Counter c;
    auto a = animation({7, 8, 9}, c);
    a->step(0.15, true);
    // The text gives the position unrounded, 0.15 × 10 = 1.5, while the property read below gives
    // the whole index 1.
    EXPECT_EQ(a->toString(), "frames: [7,8,9] currentFrame: 1.5 stopped: false fps: 10 time: 0.15 indice: 8 prevFrame: 1");
    const runtime::Value v(a);
    EXPECT_EQ(runtime::toNumber(runtime::getProperty(v, "currentFrame")), 1);
    runtime::setProperty(v, "currentFrame", runtime::Value(0));
    EXPECT_DOUBLE_EQ(a->time, 0);
    EXPECT_EQ(runtime::toString(runtime::getField(v, "frames")), "[7,8,9]");
}

}  // namespace
}  // namespace tarnwick::engine::rendering
