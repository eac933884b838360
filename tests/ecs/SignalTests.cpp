/*
 * Checks who a signal calls, in which order and how often, above all when listeners subscribe,
 * unsubscribe, dispatch again or throw while a dispatch is running. A table of cases drives a
 * Harness whose probes write their names to a shared log, and each case runs once on a short
 * listener list and once on an indexed one. The other tests cover when two callbacks count as the
 * same listener, how arguments reach function values, the reuse of listener nodes and the cost of
 * many listeners.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include "TestComponents.h"
#include "ecs/signals/Signal.h"

using ecs::signals::Signal0;
using ecs::signals::Signal1;
using ecs::signals::Signal2;
using runtime::Value;

namespace {

// Listeners a..e of one signal; each logs its name and then runs the action it was given.
struct Harness;
struct Probe {
    std::string name;
    Harness* harness = nullptr;
    std::function<void()> action;
    int calls = 0;
    void onSignal();
    Signal0::Callback callback() { return Signal0::Callback::method<&Probe::onSignal>(this); }
};

// With `fillers`, that many silent listeners subscribe first: past kIndexedFrom the signal
// finds its listeners through its index, and every rule must hold the same.
struct Harness {
    Signal0 signal;
    std::map<char, Probe> probes;
    // Sized once in the constructor and not grown afterwards, because the signal holds callbacks
    // bound to the address of each element. The map of probes keeps its elements in place as well,
    // but a Harness must not be copied or moved.
    std::vector<Probe> fillers;
    std::string log;
    explicit Harness(int fillerCount = 0) : fillers(static_cast<std::size_t>(fillerCount)) {
        // A filler has an empty name and no action, so its call leaves the log unchanged and a
        // case expects the same text with or without fillers.
        for (Probe& p : fillers) p.harness = this, signal.add(p.callback());
        for (char c = 'a'; c <= 'e'; ++c) probes[c] = Probe{std::string(1, c), this, {}, 0};
    }
    // Only 'a' to 'e' are set up. Another letter would make the map insert a Probe with a null
    // harness, which onSignal() dereferences.
    Probe& operator[](char c) { return probes[c]; }
    void add(char c) { signal.add(probes[c].callback()); }
    void addOnce(char c) { signal.addOnce(probes[c].callback()); }
    void remove(char c) { signal.remove(probes[c].callback()); }
    // One dispatch; a failure is logged as "!".
    void dispatch() {
        // Only the outermost dispatch comes through here; nested ones call the signal directly. An
        // exception thrown in a nested dispatch thus passes through every level and leaves a
        // single "!".
        try {
            signal.dispatch();
        } catch (const std::runtime_error&) {
            log += "!";
        }
    }
};

void Probe::onSignal() {
    // Counted before the action runs, so that the action set by onCall() sees the number of the
    // call it belongs to, and a nested call of the same probe already has the next number.
    ++calls;
    harness->log += name;
    if (action) action();
}

struct ReentrancyCase {
    const char* name;
    std::function<void(Harness&)> arrange;
    int dispatches;
    const char* expected;  // the log of each dispatch, separated by "|"
    // Counts the probes alone; the test adds the fillers that are still subscribed.
    int listenersAfter;
};

// Lets GoogleTest print a case by its name instead of as the raw bytes of the struct.
void PrintTo(const ReentrancyCase& c, std::ostream* os) { *os << c.name; }

// Runs once per probe call: the nth call (1-based) of `c` runs `fn`.
void onCall(Harness& h, char c, int nth, std::function<void()> fn) {
    Probe& p = h[c];
    // Replaces the probe's earlier action, so a probe has one at a time. The probe is captured by
    // reference because its count must be read at the time of the call.
    p.action = [&p, nth, fn] {
        if (p.calls == nth) fn();
    };
}

const ReentrancyCase kReentrancyCases[] = {
    {"CalledInSubscriptionOrder", [](Harness& h) { h.add('a'), h.add('b'), h.add('c'); }, 1, "abc", 3},
    {"SubscribingTwiceIsOneSubscription",
     [](Harness& h) { h.add('a'), h.add('a'), h.addOnce('a'), h.add('b'); }, 2, "ab|ab", 2},
    {"OneShotAddedAgainWithAddStaysOneShot", [](Harness& h) { h.addOnce('a'), h.add('a'), h.add('b'); }, 2,
     "ab|b", 1},
    {"SubscribedDuringDispatchRunsFromTheNextOne",
     [](Harness& h) {
         h.add('a'), h.add('b');
         // d is added before c, so "abdc" shows that queued listeners join in the order they
         // subscribed, not by name.
         onCall(h, 'a', 1, [&h] { h.add('d'), h.add('c'); });
     },
     2, "ab|abdc", 4},
    {"SubscribedTwiceDuringDispatchIsQueuedOnce",
     [](Harness& h) {
         h.add('a'), h.add('b');
         onCall(h, 'a', 1, [&h] { h.add('d'), h.add('d'); });
     },
     2, "ab|abd", 3},
    {"SubscribedAndRemovedInOneDispatchNeverJoins",
     [](Harness& h) {
         h.add('a'), h.add('b');
         onCall(h, 'a', 1, [&h] { h.add('d'), h.remove('d'); });
     },
     2, "ab|ab", 2},
    {"RemovedByAnEarlierListenerIsNotCalled",
     [](Harness& h) {
         h.add('a'), h.add('b'), h.add('c');
         onCall(h, 'a', 1, [&h] { h.remove('b'); });
     },
     2, "ac|ac", 2},
    {"RemovingAnEarlierListenerKeepsTheWalk",
     [](Harness& h) {
         h.add('a'), h.add('b'), h.add('c');
         // The walk stands on b when the node before it goes; c must still be called, and only
         // once.
         onCall(h, 'b', 1, [&h] { h.remove('a'); });
     },
     2, "abc|bc", 2},
    {"ListenerRemovingItselfIsNotCalledAgain",
     [](Harness& h) {
         h.add('a'), h.add('b'), h.add('c');
         onCall(h, 'b', 1, [&h] { h.remove('b'); });
     },
     2, "abc|ac", 2},
    {"OneShotIsCalledOnce", [](Harness& h) { h.add('a'), h.addOnce('b'), h.add('c'); }, 2, "abc|ac", 2},
    {"OneShotResubscribingItselfIsStillRemoved",
     [](Harness& h) {
         h.add('a'), h.addOnce('b');
         onCall(h, 'b', 1, [&h] { h.add('b'); });
     },
     2, "ab|a", 1},
    {"RemoveAllDuringDispatchStopsTheWalkAndDropsTheQueue",
     [](Harness& h) {
         h.add('a'), h.add('b'), h.add('c');
         // c is not reached and d does not join, so the second dispatch logs nothing. The fillers
         // go too, which makes this the one case that keeps none of them.
         onCall(h, 'b', 1, [&h] { h.add('d'), h.signal.removeAll(); });
     },
     2, "ab|", 0},
    {"NestedDispatchDoesNotCutTheOuterWalkShort",
     [](Harness& h) {
         h.add('a'), h.add('b'), h.add('c');
         // a logs and removes itself, the nested dispatch calls b and c, then the outer walk goes
         // on from the removed a to b and c: "a" + "bc" + "bc".
         onCall(h, 'a', 1, [&h] { h.remove('a'), h.signal.dispatch(); });
     },
     2, "abcbc|bc", 2},
    {"NestedDispatchKeepsAdditionsQueuedUntilTheOuterEnds",
     [](Harness& h) {
         h.add('a'), h.add('b');
         // The nested dispatch calls a, whose second call has no action, and b; then the outer
         // walk reaches b: "a" + "ab" + "b". Had the end of the inner dispatch let d in, the outer
         // walk could have called it as well.
         onCall(h, 'a', 1, [&h] { h.add('d'), h.signal.dispatch(); });
     },
     2, "aabb|abd", 3},
    {"NestedDispatchKeepsRemovedNodesParked",
     [](Harness& h) {
         // The log is "ab" from the outer walk, "ac" from the nested one and "c" from the outer
         // walk again. It finds c only if the end of the nested dispatch leaves b's node and its
         // link alone.
         h.add('a'), h.add('b'), h.add('c');
         // b removes itself and dispatches again; the outer walk stands on b.
         onCall(h, 'b', 1, [&h] { h.remove('b'), h.signal.dispatch(); });
     },
     2, "abacc|ac", 2},
    {"ThrowingListenerEndsTheDispatchAndRestoresTheSignal",
     [](Harness& h) {
         h.add('a'), h.add('b'), h.add('c');
         onCall(h, 'a', 1, [&h] { h.add('d'); });
         // c is not called, yet d, queued before the throw, still joins: the clean-up at the end
         // of a dispatch has to run when an exception leaves it too. b throws on its first call
         // only, so the second dispatch is complete.
         onCall(h, 'b', 1, [] { throw std::runtime_error("listener failed"); });
     },
     2, "ab!|abcd", 4},
    {"ThrowingNestedListenerRestoresEveryLevel",
     [](Harness& h) {
         h.add('a'), h.add('b');
         onCall(h, 'a', 1, [&h] { h.signal.dispatch(); });
         // b's first call happens inside the nested dispatch: "a" + "ab" + "!". The outer walk
         // does not reach b, and both levels must be closed for the second dispatch to log a plain
         // "ab".
         onCall(h, 'b', 1, [] { throw std::runtime_error("listener failed"); });
     },
     2, "aab!|ab", 2},
};

class SignalReentrancy : public testing::TestWithParam<ReentrancyCase> {};

TEST_P(SignalReentrancy, CallsTheExpectedListeners) {
    const ReentrancyCase& c = GetParam();
    for (int fillers : {0, ecs::signals::SignalBase::kIndexedFrom}) {
        SCOPED_TRACE(testing::Message() << fillers << " listeners before");
        // A new Harness for each pass, since the probes' call counts decide when their actions
        // run.
        Harness h(fillers);
        c.arrange(h);
        // Without fillers a case subscribes at most three probes up front, so this relies on
        // kIndexedFrom being larger than that.
        EXPECT_EQ(h.signal.indexed(), fillers > 0);
        std::string log;
        for (int i = 0; i < c.dispatches; ++i) {
            h.log.clear();
            h.dispatch();
            log += (i ? "|" : "") + h.log;
            EXPECT_FALSE(h.signal.dispatching()) << "after dispatch " << i;
        }
        EXPECT_EQ(log, c.expected);
        // The fillers stay, unless the case removed every listener.
        const auto kept = std::count_if(h.fillers.begin(), h.fillers.end(),
                                        [&h](Probe& p) { return h.signal.getNode(p.callback()) != nullptr; });
        // In the case that calls removeAll() this is 0 + 0; in the others it is the probes left
        // plus every filler.
        EXPECT_EQ(h.signal.numListeners, c.listenersAfter + static_cast<int>(kept));
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Signal, SignalReentrancy, testing::ValuesIn(kReentrancyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Signal, MethodListenersAreTheSameForOneMethodOfOneObject) {
    Harness h;
    Probe& a = h['a'];
    EXPECT_TRUE(a.callback().sameAs(a.callback()));
    EXPECT_FALSE(a.callback().sameAs(h['b'].callback()));
    Signal0 s;
    s.add<&Probe::onSignal>(&a);
    s.add<&Probe::onSignal>(&a);
    EXPECT_EQ(s.numListeners, 1);
    EXPECT_TRUE(s.has<&Probe::onSignal>(&a));
    s.remove<&Probe::onSignal>(&a);
    EXPECT_EQ(s.numListeners, 0);
}

TEST(Signal, TwoBindingsOfOneObjectsMethodAreOneListener) {
    ecstest::registerTestClasses();
    ecstest::hookLog.clear();
    auto position = tarnwick::engine::Component::create<ecstest::Position>();
    Value first = runtime::getField(Value(position), "reuse");
    Value second = runtime::getField(Value(position), "reuse");
    // Each read of the method gives a new function object. If both were the same object, the test
    // would not show that equality goes by method and target.
    ASSERT_NE(first.asObject(), second.asObject());
    Signal0 s;
    s.add(Signal0::Callback::value(first));
    s.add(Signal0::Callback::value(second));
    EXPECT_EQ(s.numListeners, 1);
    s.dispatch();
    EXPECT_EQ(ecstest::hookLog, std::vector<std::string>{"reuse "});
    // Removes through the binding that was refused, although the signal was given the first one.
    s.remove(Signal0::Callback::value(second));
    EXPECT_EQ(s.numListeners, 0);
}

TEST(Signal, FunctionValueListenersReceiveTheArgumentsAsValues) {
    ecstest::registerTestClasses();
    auto entity = ecs::core::Entity::construct();
    std::vector<Value> seen;
    Signal2<ecs::core::Entity*, const runtime::Class*> s;
    s.add(decltype(s)::Callback::value(Value(runtime::newFunction([&seen](runtime::Args a) {
        // Copies the arguments so that they can be checked once the dispatch is over.
        seen.assign(a.begin(), a.end());
        return Value();
    }))));
    s.dispatch(entity.get(), &ecstest::Health::staticClass());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].as<ecs::core::Entity>(), entity.get());
    EXPECT_EQ(runtime::fromValue<const runtime::Class*>(seen[1]), &ecstest::Health::staticClass());
}

TEST(Signal, FreeFunctionListenersAreTheSameByFunction) {
    static int calls = 0;
    auto count = +[](int n) { calls += n; };
    Signal1<int> s;
    s.add(Signal1<int>::Callback::function(count));
    s.add(Signal1<int>::Callback::function(count));
    s.dispatch(3);
    // 3 means one call; a second subscription of the same function would have made it 6.
    EXPECT_EQ(calls, 3);
}

TEST(Signal, DispatchWithoutListenersLeavesItIdle) {
    Signal0 s;
    s.dispatch();
    EXPECT_FALSE(s.dispatching());
    EXPECT_EQ(s.head, nullptr);
}

TEST(Signal, NodesAreRecycled) {
    Harness h;
    for (char c : {'a', 'b', 'c'}) h.add(c);
    EXPECT_EQ(h.signal.listenerNodePool.created(), 3);

    // Removed during a dispatch: parked, then spare.
    onCall(h, 'a', 1, [&h] { h.remove('b'), h.remove('c'); });
    h.dispatch();
    // a still holds its node, and d and e take those of b and c, so the pool stays at three nodes.
    h.add('d'), h.add('e');
    EXPECT_EQ(h.signal.listenerNodePool.created(), 3);

    // removeAll of n listeners leaves n spare nodes.
    h.signal.removeAll();
    for (char c : {'a', 'b', 'c'}) h.add(c);
    EXPECT_EQ(h.signal.listenerNodePool.created(), 3);

    // A fired one-shot leaves a spare node; a permanent listener on it stays.
    h.signal.removeAll();
    h.addOnce('a');
    h.dispatch();
    h.add('b');
    h.log.clear();
    h.dispatch();
    h.dispatch();
    // If the one-shot mark of a's node passed to b, the first of the two dispatches would remove b
    // and the log would be "b".
    EXPECT_EQ(h.log, "bb");
    EXPECT_EQ(h.signal.listenerNodePool.created(), 3);
}

TEST(Signal, RemovingAnUnsubscribedListenerDoesNothing) {
    Harness h;
    h.add('a');
    h.remove('b');
    EXPECT_EQ(h.signal.numListeners, 1);
    EXPECT_EQ(h.signal.getNode(h['b'].callback()), nullptr);
    EXPECT_NE(h.signal.getNode(h['a'].callback()), nullptr);
}

// A function value that counts how often a signal compares it with another listener.
struct CountingFunction final : runtime::Function {
    // Shared by all instances, so it has to be reset right before the operations being measured.
    static inline long comparisons = 0;
    int id = 0;
    std::string* log = nullptr;
    Value call(runtime::Args) override {
        *log += std::to_string(id) + " ";
        return Value();
    }
    bool sameAs(const Function& other) const noexcept override {
        ++comparisons;
        return this == &other;
    }
};

// Many listeners: subscribing, refusing a duplicate and removing cost a bounded number of
// comparisons each (a walk of the list would cost n² / 2 in all), and the index changes no
// rule: subscription order, one subscription per listener, removal in the middle.
TEST(Signal, ManyListenersAreFoundWithoutWalkingTheList) {
    constexpr int n = 4000;
    std::string log;
    std::vector<Value> fns;
    for (int i = 0; i < n; ++i) {
        auto f = runtime::make<CountingFunction>();
        f->id = i;
        f->log = &log;
        fns.emplace_back(f);
    }
    Signal0 s;
    CountingFunction::comparisons = 0;
    for (const Value& f : fns) s.add(Signal0::Callback::value(f));
    // Every one of these is refused as a duplicate and must not turn the existing subscription
    // into a one-shot; the second dispatch below shows that it did not.
    for (const Value& f : fns) s.addOnce(Signal0::Callback::value(f));
    for (int i = 1; i < n - 1; ++i) s.remove(Signal0::Callback::value(fns[static_cast<std::size_t>(i)]));
    // 4000 adds, 4000 refused adds and 3998 removals are 11998 operations, so the limit of 16000
    // leaves about 1.3 comparisons for each. Walking the list would take millions.
    EXPECT_LT(CountingFunction::comparisons, 4L * n);
    EXPECT_EQ(s.numListeners, 2);
    s.dispatch();
    s.dispatch();
    EXPECT_EQ(log, "0 3999 0 3999 ");  // the re-subscriptions kept them permanent
}

TEST(Signal, BindingsOfOneMethodAreOneListenerAmongMany) {
    ecstest::registerTestClasses();
    std::vector<runtime::Ref<ecstest::Position>> positions;
    Signal0 s;
    for (int i = 0; i < 2 * ecs::signals::SignalBase::kIndexedFrom; ++i) {
        positions.push_back(tarnwick::engine::Component::create<ecstest::Position>());
        s.add(Signal0::Callback::value(runtime::getField(Value(positions.back()), "reuse")));
    }
    // Stops here if the index is not in use, as the steps below would then only test the plain
    // list.
    ASSERT_TRUE(s.indexed());
    for (const auto& p : positions) s.add(Signal0::Callback::value(runtime::getField(Value(p), "reuse")));
    EXPECT_EQ(s.numListeners, static_cast<int>(positions.size()));
    // Each removal uses a fresh binding, so the index has to find the listener by object and
    // method, not by the address of the function value.
    for (const auto& p : positions) s.remove(Signal0::Callback::value(runtime::getField(Value(p), "reuse")));
    EXPECT_EQ(s.numListeners, 0);
    EXPECT_EQ(s.head, nullptr);
}

}  // namespace
