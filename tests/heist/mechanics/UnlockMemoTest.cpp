// Unlock targets and the memo overlay.
#include <gtest/gtest.h>

#include "HeistFixture.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/GarbageComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/core/TweenerSystem.h"
#include "engine/game/DestroyerSystems.h"
#include "engine/game/PauseSystem.h"
#include "heist/components/LevelComponents.h"
#include "heist/components/UnlockComponents.h"
#include "heist/mechanics/MemoInventorySystem.h"
#include "heist/mechanics/UnlockTargetSystem.h"
#include "runtime/Trace.h"

namespace heist_test {
namespace {

using tarnwick::engine::core::GarbageComponent;

// The save's unlocks: names to entries.
class Unlocks : public tarnwick::engine::GameState {
public:
    // Looks the name up at call time, so entries set after the fixture is built are found. The
    // "nowhere" case asks for a name that has no entry.
    Value getUnlocked(std::string_view name) override { return runtime::content::get(Value(entries), name); }
    Ref<runtime::Record> entries = runtime::newRecord();
};

class UnlocksAndMemos : public HeistFixture {
protected:
    std::vector<ecs::core::System*> systems() override {
        // Reads the Ref members declared below, so it must be called only once the fixture is
        // fully constructed.
        auto list = HeistFixture::systems();
        // The element type is spelled out because the Refs point to different system classes, from
        // which no common list type could be deduced.
        for (ecs::core::System* s : std::initializer_list<ecs::core::System*>{unlocks.get(), memos.get(), pause.get(),
                                                                               tweens.get(), timers.get()})
            list.push_back(s);
        return list;
    }
    Ref<Entity> target(const std::string& name) {
        auto e = Entity::construct();
        // The component goes on before the entity enters the engine, so the unlock system sees the
        // name on arrival; the test checks the outcome without running a frame.
        e->add(Component::create<hc::UnlockTargetComponent>(record({{"name", Value(name)}})));
        engine->addEntity(e.get());
        return e;
    }
    // A character the memo overlay watches.
    Ref<Entity> reader() {
        auto e = carrier({0, 0});
        e->add(Component::create<tarnwick::engine::physics::ColliderComponent>());
        return e;
    }
    // A memo whose picture slides in over half a second.
    Ref<Entity> memo() {
        // Scales the picture's width from 0 to 1; at 60 frames a second the half second takes 30
        // frames.
        auto tween = record({{"component", Value("TransformComponent")}, {"field", Value("scaleX")},
                             {"values", Value(runtime::newArray({Value(0.0), Value(1.0)}))}, {"duration", Value(0.5)}});
        // This is a definition and not an entity: each part names its class under "c" and its data
        // under "d". The overlay builds the picture from it when the memo is shown.
        auto picture = Value(record({{"components", Value(runtime::newArray(
            {Value(record({{"c", Value(runtime::ClassValue::of(TransformComponent::staticClass()))}})),
             Value(record({{"c", Value(runtime::ClassValue::of(tarnwick::engine::control::ClickableComponent::staticClass()))}})),
             Value(record({{"c", Value(runtime::ClassValue::of(tarnwick::engine::core::TweenerComponent::staticClass()))},
                           {"d", Value(tween)}}))}))}}));
        auto e = item({{"type", Value("memo")}});
        e->add(Component::create<hc::MemoComponent>(record({{"screenEntity", picture}})));
        return e;
    }
    void click(Entity* shown) {
        // Keeps its own copy of the callback, so the call doesn't depend on the component staying
        // as it is while the handler runs.
        const Value callback = shown->get<tarnwick::engine::control::ClickableComponent>()->callback;
        const Value args[1] = {Value(runtime::Ref<Entity>(shown))};
        runtime::callSafely(callback, args, "test click");
    }

    // The fixture owns the systems through these Refs, while systems() hands out plain pointers to
    // them.
    Ref<hs::UnlockTargetSystem> unlocks = runtime::make<hs::UnlockTargetSystem>();
    Ref<hs::MemoInventorySystem> memos = runtime::make<hs::MemoInventorySystem>();
    Ref<tarnwick::engine::game::PauseSystem> pause = runtime::make<tarnwick::engine::game::PauseSystem>();
    Ref<tarnwick::engine::core::TweenerSystem> tweens = runtime::make<tarnwick::engine::core::TweenerSystem>();
    Ref<tarnwick::engine::game::TimerDestroyerSystem> timers = runtime::make<tarnwick::engine::game::TimerDestroyerSystem>();
    Unlocks save;
};

TEST_F(UnlocksAndMemos, TargetsThatAreNotUnlockedLeave) {
    // Must be set before a target is added, because the decision falls as the entity enters the
    // engine.
    game.state = &save;
    save.entries->set("vault", Value(record({{"isUnlocked", Value(true)}})));
    save.entries->set("attic", Value(record({{"isUnlocked", Value(false)}})));
    runtime::trace::Capture trace;
    struct Case {
        const char* name;
        bool stays;
    };
    // An empty name asks for no unlock and stays. A listed entry follows its isUnlocked value, and
    // a name the save doesn't list counts as locked.
    for (const Case c : {Case{"", true}, Case{"vault", true}, Case{"attic", false}, Case{"nowhere", false}}) {
        SCOPED_TRACE(c.name);
        auto e = target(c.name);
        EXPECT_EQ(!e->has<GarbageComponent>(), c.stays) << c.name;
        EXPECT_TRUE(e->alive);  // until the end of the frame
    }
    // One line each for "attic" and "nowhere"; the two that stay trace nothing.
    EXPECT_EQ(trace.lines().size(), 2u);
    EXPECT_TRUE(trace.contains("Removed entity because it is not unlocked yet."));
}

TEST_F(UnlocksAndMemos, AMemoShowsOncePausesAndClosesAfterItsTween) {
    auto crew = reader();
    auto note = memo();
    inv(crew).addItem(note.get());
    // Taking the memo is enough to raise the picture; no frame has run yet.
    Entity* shown = memos->screenEntity.get();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->alive);
    EXPECT_TRUE(note->get<hc::MemoComponent>()->shown);
    EXPECT_TRUE(pause->isPausedOrQueuedPaused());
    EXPECT_EQ(game.menus, (std::vector<Value>{Value(runtime::Ref<Entity>(shown))}));
    // Later changes show nothing new.
    inv(crew).addItem(item({{"type", Value("gum")}}).get());
    // The inventory still holds the memo, but its shown flag keeps a later change from raising it
    // again.
    EXPECT_EQ(memos->screenEntity.get(), shown);
    // A click during the entrance leaves it up, paused and open.
    click(shown);
    EXPECT_EQ(game.menus.size(), 1u);
    EXPECT_FALSE(shown->has<tarnwick::engine::game::TimerDestroyerComponent>());
    auto* tween = shown->get<tarnwick::engine::core::TweenerComponent>();
    // The entrance needs about 30 frames, so 40 leaves some slack while still ending the loop if
    // the tween never finishes.
    for (int i = 0; i < 40 && tween->isTweening(); ++i) frame(1.0 / 60);
    ASSERT_FALSE(tween->isTweening());
    click(shown);
    EXPECT_TRUE(game.menus.empty());
    // The memo's values began at 0.0, so a start of 1.0 means the tween has been turned round and
    // now shrinks the picture from full size.
    EXPECT_EQ(tween->valueAt(0), Value(1.0));
    EXPECT_TRUE(shown->has<tarnwick::engine::game::TimerDestroyerComponent>());
    // The unpause is queued by the click and takes effect with the next frame.
    frame(1.0 / 60);
    EXPECT_FALSE(pause->isPausedOrQueuedPaused());
    // Four frames of one second each outlast the closing timer and let the entity be removed.
    for (int i = 0; i < 4; ++i) frame(1.0);
    EXPECT_FALSE(shown->alive);
}

// Two memos taken together (a safe's two notes) come up one over the other; a click puts away
// the one on top, which takes no more clicks while it shrinks and waits to go (a click on it
// used to grow it back, with the game no longer held), and the next click is the other's.
TEST_F(UnlocksAndMemos, TwoMemosTakenTogetherArePutAwayOneClickEach) {
    auto crew = reader();
    auto first = memo(), second = memo();
    // Pushed straight into the array, past addItem, so nothing reacts yet; the addItem below then
    // makes the overlay find both memos at once.
    inv(crew).items->push(Value(first));
    inv(crew).addItem(second.get());
    ASSERT_EQ(game.menus.size(), 2u) << "both pictures up";
    // screenEntity refers to the picture raised last, while the first one raised is at the front
    // of game.menus.
    Entity* top = memos->screenEntity.get();
    Entity* under = game.menus.front().as<Entity>();
    ASSERT_TRUE(top && under && top != under);
    // 40 frames are about 0.67 seconds, longer than the half-second entrance during which clicks
    // do nothing.
    for (int i = 0; i < 40; ++i) frame(1.0 / 60);
    auto* topClicks = top->get<tarnwick::engine::control::ClickableComponent>();
    click(top);
    EXPECT_FALSE(topClicks->get_enabled()) << "the picture going away takes no more clicks";
    EXPECT_TRUE(under->get<tarnwick::engine::control::ClickableComponent>()->get_enabled());
    EXPECT_EQ(game.menus, (std::vector<Value>{Value(runtime::Ref<Entity>(under))})) << "the other still holds the game";
    click(under);
    EXPECT_TRUE(game.menus.empty());
    frame(1.0 / 60);
    // The pause lifts only after the second picture is put away, when no menu is left to hold the
    // game.
    EXPECT_FALSE(pause->isPausedOrQueuedPaused());
}

}  // namespace
}  // namespace heist_test
