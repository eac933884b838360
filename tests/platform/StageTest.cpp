// The stage's listener bookkeeping: dispatch order and changes made while dispatching.
#include <gtest/gtest.h>

#include "platform/Stage.h"

namespace platform {
namespace {

// Checks on a bare stage, without window or SDL events, which listeners a dispatch calls and in
// what order. Each listener leaves a mark in a local list or counter, and the test compares these
// marks after dispatching. An id returned at registration is the handle for removal, and listeners
// may use it even while a dispatch is running.
TEST(StageListenersTest, DispatchReachesOnlyTheTypesListenersInRegistrationOrder) {
    Stage stage;
    std::vector<std::string> calls;
    stage.addEventListener(events::RESIZE, [&](const StageEvent&) { calls.push_back("first"); });
    stage.addEventListener(events::FOCUS_IN, [&](const StageEvent&) { calls.push_back("focus"); });
    stage.addEventListener(events::RESIZE, [&](const StageEvent&) { calls.push_back("second"); });
    stage.dispatchEvent(StageEvent(events::RESIZE));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(stage.listenerCount(events::RESIZE), 2u);
}

TEST(StageListenersTest, RemovalNeedsTheMatchingTypeAndId) {
    Stage stage;
    int calls = 0;
    ListenerId id = stage.addEventListener(events::RESIZE, [&](const StageEvent&) { ++calls; });
    // Ids start above zero, so 0 can stand for "no listener".
    EXPECT_NE(id, 0u);
    EXPECT_FALSE(stage.removeEventListener(events::FOCUS_IN, id));
    EXPECT_FALSE(stage.removeEventListener(events::RESIZE, id + 1));
    EXPECT_TRUE(stage.removeEventListener(events::RESIZE, id));
    EXPECT_FALSE(stage.removeEventListener(events::RESIZE, id));
    stage.dispatchEvent(StageEvent(events::RESIZE));
    EXPECT_EQ(calls, 0);
}

TEST(StageListenersTest, ChangesDuringADispatchApplyAsDocumented) {
    // A one-shot listener removing itself, one removing a later listener, one adding another.
    Stage stage;
    std::vector<std::string> calls;
    ListenerId oneShot = 0, later = 0;
    // The id is captured by reference because it is known only once registration has returned. The
    // callback still uses its captures after removing itself.
    oneShot = stage.addEventListener(events::RESIZE, [&](const StageEvent&) {
        stage.removeEventListener(events::RESIZE, oneShot);
        calls.push_back("oneShot");
    });
    stage.addEventListener(events::RESIZE, [&](const StageEvent&) {
        calls.push_back("remover");
        stage.removeEventListener(events::RESIZE, later);
        stage.addEventListener(events::RESIZE, [&](const StageEvent&) { calls.push_back("added"); });
    });
    later = stage.addEventListener(events::RESIZE, [&](const StageEvent&) { calls.push_back("later"); });

    stage.dispatchEvent(StageEvent(events::RESIZE));
    // A listener removed before its turn is skipped, and one added during a dispatch waits for the
    // next. The second dispatch adds yet another, which again is not called in that round.
    EXPECT_EQ(calls, (std::vector<std::string>{"oneShot", "remover"}));
    calls.clear();
    stage.dispatchEvent(StageEvent(events::RESIZE));
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "added"}));
}

}  // namespace
}  // namespace platform
