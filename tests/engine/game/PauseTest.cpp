// The tactical pause: requests wait for the next update, the last one of a frame wins, and
// the factor in force is chosen when a pause starts.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ecs/core/Engine.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/game/PauseSystem.h"
#include "heist/rules/RulesClasses.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "support/TestServices.h"

namespace pause_test {

using tarnwick::engine::game::PauseSystem;

// Tests a pause system that queues requests and acts on them in update, where it writes the
// services' timeAdjustment and raises paused or resumed. The fixture calls update itself, once per
// frame, and collects the signals as a string of P and R, so a test can compare both the outcome
// and the order of the transitions. Requests go in between two frames; nothing is expected to
// change before the second one.
class PauseTest : public testing::Test {
protected:
    void SetUp() override {
        tarnwick::engine::game::registerEngineGameClasses();
        vesker::rules::registerHeistRulesClasses();
        fresh();
    }
    // A new pause system in the engine, running at factor 1, its signals recorded.
    void fresh() {
        // The old system leaves the engine before its Ref is replaced; on the first call, from
        // SetUp, there is none.
        if (pause) engine.removeSystem(pause.get());
        pause = runtime::make<PauseSystem>();
        engine.addSystem(pause.get(), pause->getSystemPriority(), &game);
        pause->paused.add<&PauseTest::onPaused>(this);
        pause->resumed.add<&PauseTest::onResumed>(this);
        // The running factor from which a pause starts and to which a resume returns. `events` is
        // not cleared here, so tests that reuse the fixture clear it themselves.
        game.timeAdjustment = 1.0;
    }
    void onPaused() { events += "P"; }
    void onResumed() { events += "R"; }
    // Runs one update; the frame's requests are applied in it.
    void frame() { pause->update(0.016); }

    test_support::TestServices game;  // outlives the engine, which removes the system
    ecs::core::Engine engine;
    runtime::Ref<PauseSystem> pause;
    std::string events;
};

TEST_F(PauseTest, RequestsWaitForTheNextUpdateAndTheLastOfAFrameWins) {
    struct Case {
        const char* name;
        void (*requests)(PauseSystem&);
        bool startPaused;
        const char* events;
        bool paused;
        double factor;
    };
    // A toggle decides by the state in force, not by what is queued, so a second toggle in the
    // same frame queues a pause again. A request that matches the current state is dropped: pause
    // then resume while running leaves the resume, which has nothing to do. A factor passed to
    // pause is kept apart from the queue, which is why 0.001 still applies after the toggle has
    // replaced the request.
    const Case cases[] = {
        {"toggle pauses at 0.02", [](PauseSystem& p) { p.toggle(); }, false, "P", true, 0.02},
        {"two toggles are one", [](PauseSystem& p) { p.toggle(), p.toggle(); }, false, "P", true, 0.02},
        {"pause then resume while running", [](PauseSystem& p) { p.pause(), p.resume(); }, false, "", false, 1.0},
        {"pause with 0 freezes", [](PauseSystem& p) { p.pause(0.0); }, false, "P", true, 0.0},
        {"the factor of a pause survives a toggle", [](PauseSystem& p) { p.pause(0.001), p.toggle(); }, false, "P",
         true, 0.001},
        {"a negative factor is ignored", [](PauseSystem& p) { p.pause(-3.0); }, false, "P", true, 0.02},
        {"pause while paused is dropped", [](PauseSystem& p) { p.pause(0.0); }, true, "", true, 0.02},
        {"resume while paused", [](PauseSystem& p) { p.resume(); }, true, "R", false, 1.0},
        {"toggle while paused resumes", [](PauseSystem& p) { p.toggle(); }, true, "R", false, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // Brings the system to an ordinary pause at 0.02; the P this raises is cleared before the
        // requests under test.
        if (c.startPaused) pause->toggle(), frame();
        events.clear();
        c.requests(*pause);
        EXPECT_EQ(game.timeAdjustment, c.startPaused ? 0.02 : 1.0) << "applied before the update";
        frame();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(pause->isPaused, c.paused);
        EXPECT_DOUBLE_EQ(game.timeAdjustment, c.factor);
        // The queue is empty even after a dropped request, which therefore cannot take effect in a
        // later frame.
        EXPECT_EQ(pause->queued, 0);
    }
}

TEST_F(PauseTest, TheOverrideLivesUntilTheNextResume) {
    pause->pause(0.0);
    frame();
    pause->toggle();  // a resume by toggle keeps the override
    frame();
    pause->toggle();
    frame();
    // The second pause came from a toggle that gave no factor, so the 0 is the one set by the
    // first pause.
    EXPECT_EQ(game.timeAdjustment, 0.0);
    // An explicit resume, unlike the toggle above, drops the override, and the next pause is back
    // at 0.02.
    pause->resume();
    frame();
    pause->pause();
    frame();
    EXPECT_DOUBLE_EQ(game.timeAdjustment, 0.02);
    EXPECT_EQ(events, "PRPRP");
}

// A queued toggle does not count, although it would pause at the next update. The pause call then
// replaces it in the queue and does count, and after the frame the state itself answers.
TEST_F(PauseTest, OnlyAQueuedPauseCountsAsQueuedPaused) {
    pause->toggle();
    EXPECT_FALSE(pause->isPausedOrQueuedPaused());
    pause->pause();
    EXPECT_TRUE(pause->isPausedOrQueuedPaused());
    frame();
    EXPECT_TRUE(pause->isPausedOrQueuedPaused());
}

TEST_F(PauseTest, ByNameThePauseFactorIsOptional) {
    const runtime::Value self(pause);
    // Looks the method up on the object by name and calls it with reflected values, the way a
    // caller without the C++ type would.
    auto call = [&](const char* name, std::initializer_list<runtime::Value> args) {
        runtime::callFunction(self, runtime::getField(self, name), std::vector<runtime::Value>(args));
    };
    // Sets and then drops an override, so the call without arguments below is checked after
    // another factor has been in use.
    pause->pause(0.5);
    frame();
    pause->resume();
    frame();
    call("pause", {});
    frame();
    EXPECT_DOUBLE_EQ(game.timeAdjustment, 0.02) << "no factor given: the ordinary pause";
    call("resume", {});
    frame();
    // An integer 0 must be converted and taken as a given factor, not mistaken for a missing one.
    call("pause", {runtime::Value(0)});
    frame();
    EXPECT_EQ(game.timeAdjustment, 0.0) << "an Int 0 freezes";
    const runtime::Value cls(runtime::ClassValue::of(PauseSystem::staticClass()));
    EXPECT_EQ(runtime::getField(cls, "QUEUE_RESUME").asInt(), 3);
}

TEST_F(PauseTest, LeavingTheEngineWhilePausedRestoresTheRunningFactorSilently) {
    pause->pause();
    frame();
    events.clear();
    // The Ref in the fixture keeps the system alive after this, so its signals can still be
    // checked: removal has also dropped the listeners.
    engine.removeSystem(pause.get());
    EXPECT_EQ(game.timeAdjustment, 1.0);
    EXPECT_EQ(events, "");
    EXPECT_EQ(pause->paused.numListeners, 0);
}

}  // namespace pause_test
