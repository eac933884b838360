/*
 * Drives tweens frame by frame through an engine and compares what reaches the target with lists
 * worked out by hand. A tweener is built from a record of fields and joins an entity beside its
 * target; every engine update then lets the tweener system write through the target's setter,
 * which logs the value. A frame writes the value for the time left before the frame's length is
 * taken off, so the first write of a normal segment is its start value. Looped cases that add
 * entities share one engine and clear it before the next case, so that only one case's tweens run
 * at a time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ecs/Ecs.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/Game.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerSystem.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"
#include "support/Values.h"

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::Game;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::core::TweenerComponent;
using tarnwick::engine::core::TweenerSystem;

namespace {

// A tween target that records every value written through its `alpha` setter.
class TweenTarget : public Component {
    QUENDREL_CLASS(TweenTarget)
public:
    virtual double get_alpha() { return _alpha; }
    // The value is logged before the hook runs, so a hook that removes the tweener or the entity
    // still leaves the write that triggered it in the list. Assigning _alpha directly skips both
    // the log and the hook, which lets a test place the target without adding an entry.
    virtual double set_alpha(double v) {
        _alpha = v;
        writes.push_back(v);
        if (onWrite) onWrite(*this);
        return v;
    }
    double _alpha = 0;
    std::vector<double> writes;
    std::function<void(TweenTarget&)> onWrite;  // runs inside the setter
};

// The tick provider's figure the tweener reads.
struct FakeTick {
    double unadjustedFrameTime = 0;
};

// A game whose tick provider is a FakeTick (or nothing).
class TickGame : public Game {
public:
    // A null fakeTick means there is no tick provider and reads as 0 seconds. A tweener that
    // relies on this figure then keeps writing without moving on.
    double getUnadjustedFrameTime() const override { return fakeTick ? fakeTick->unadjustedFrameTime : 0; }
    std::unique_ptr<FakeTick> fakeTick = std::make_unique<FakeTick>();
};

}  // namespace

// Registering alpha as a property is what lets a tweener reach set_alpha from the string "alpha".
// The script test imports the class by the full name given here, while a tween's component field
// uses only TweenTarget. The constructor adapter allows an instance to be built from definition
// data.
QUENDREL_DEFINE_CLASS(TweenTarget, "test.TweenTarget", &Component::staticClass(),
                      [](runtime::ClassBuilder<TweenTarget>& b) {
                          QUENDREL_PROPERTY(b, alpha);
                          b.constructor(tarnwick::engine::componentConstructor<TweenTarget>());
                      })

namespace {

using test_support::Fields;
using test_support::record;

Value numbers(std::initializer_list<double> xs) {
    auto a = runtime::newArray();
    for (double x : xs) a->push(Value(x));
    return Value(a);
}

// Builds a point as a plain record with x and y, the form in which a position tween gets its
// values.
Value vec(double x, double y) {
    auto r = runtime::newRecord();
    r->set("x", Value(x));
    r->set("y", Value(y));
    return Value(r);
}

Value vectors(std::initializer_list<Value> vs) { return Value(runtime::newArray(std::vector<Value>(vs))); }

// EasingFunctions.<name> as scripts and definitions read it.
Value easing(const char* name) {
    return runtime::getField(Value(runtime::ClassValue::of(tarnwick::engine::core::easingFunctionsClass())),
                             name);
}

// A linear number tween of TweenTarget.alpha over `values`, one second per segment, with
// the extra definition fields.
Ref<TweenerComponent> fader(Value values, Fields extra = {}) {
    auto d = record({{"component", Value("TweenTarget")},
                     {"field", Value("alpha")},
                     {"duration", Value(1.0)},
                     {"easing", easing("linear")},
                     {"values", std::move(values)}});
    // The extra fields are set last, so they replace a default of the same name: passing a
    // duration of 0.0 overrides the 1.0 above, and passing a component swaps the target's name.
    for (const auto& [k, v] : extra) d->set(k, v);
    return Component::create<TweenerComponent>(d);
}

void expectWrites(const std::vector<double>& actual, const std::vector<double>& expected,
                  const std::string& what) {
    // A size mismatch leaves this helper at once, which keeps the loop below from indexing past
    // the end of actual. The calling test still carries on. The tolerance in the loop is needed
    // because taking 0.3 off the time left again and again is not exact in binary.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " #" << i;
}

// GoogleTest builds a fresh fixture for each test, so the game, engine and system start anew every
// time. The class registrations in SetUp go through static functions instead and are simply
// repeated.
class TweenTest : public testing::Test {
protected:
    void SetUp() override {
        tarnwick::engine::core::registerCoreClasses();
        // Tweens name their target's class by string, so TweenTarget and TransformComponent must
        // be registered before a tweener is created from such a name.
        Component::registerComponentType(TweenTarget::staticClass());
        Component::registerComponentType(TransformComponent::staticClass());
        game->engine->addSystem(system.get(), system->getSystemPriority(), game.get());
    }
    void TearDown() override {
        // Entities go first, while the system is still attached, and the system leaves last.
        game->engine->removeAllEntities();
        game->engine->removeAllSystems();
    }

    // An entity with the tweener and (unless told otherwise) a TweenTarget, in the engine.
    Entity* add(const Ref<TweenerComponent>& t, bool withTarget = true) {
        auto e = Entity::construct();
        // The tweener joins before its target, so it has to cope with a target that is not there
        // yet. The vector test adds the two in the opposite order.
        e->add(t);
        if (withTarget) e->add(Component::create<TweenTarget>());
        game->engine->addEntity(e.get());
        // The engine keeps the entity alive once the local Ref is gone. The raw pointer is good
        // only while the entity stays in the engine.
        return e.get();
    }
    static TweenTarget& target(Entity* e) { return *e->get<TweenTarget>(); }
    // Runs n engine updates of dt seconds each. A dt of 0 plays the part of a paused frame.
    void frames(int n, double dt) {
        for (int i = 0; i < n; ++i) game->engine->update(dt);
    }

    Ref<TickGame> game = runtime::make<TickGame>();
    Ref<TweenerSystem> system = runtime::make<TweenerSystem>();
};

TEST_F(TweenTest, FramesWriteTheSegmentFromItsStartValueToItsEndValue) {
    struct Case {
        double frame;
        std::vector<double> writes;
    };
    // With frames of 0.3 the time left runs 1, 0.7, 0.4, 0.1, -0.2: four writes give 0 to 0.9, and
    // the fifth frame finds it below 0, writes the end value and finishes. With 0.25 it hits
    // exactly 0 in the fifth frame, which writes 1 without finishing, so a sixth frame writes 1
    // again.
    const Case cases[] = {
        {0.3, {0, 0.3, 0.6, 0.9, 1}},
        // The time left reaches exactly 0 and is found below 0 one frame later.
        {0.25, {0, 0.25, 0.5, 0.75, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        const std::string what = "frame " + std::to_string(c.frame);
        auto t = fader(numbers({0, 1}));
        Entity* e = add(t);
        for (std::size_t i = 0; i < c.writes.size(); ++i) {
            // The tween must still count as running before every expected write, the last one
            // included; it finishes in the same frame as that write.
            EXPECT_TRUE(t->isTweening()) << what << " before frame " << i;
            frames(1, c.frame);
        }
        EXPECT_FALSE(t->isTweening()) << what;
        // Extra frames after the end show that a finished tween writes nothing more, since the
        // list compared below has no room for another entry.
        frames(3, c.frame);
        expectWrites(target(e).writes, c.writes, what);
        game->engine->removeAllEntities();
    }
}

// With steps of 0.5 each one-second segment takes four frames: start, middle, end at exactly 0
// left, and the end once more when the time is found below 0. Two segments therefore fill eight of
// the ten frames.
TEST_F(TweenTest, SegmentsFollowEachOtherAndRepeatStartsAgain) {
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "repeat " << (repeat ? "true" : "false"));
        auto t = fader(numbers({0, 1, 3}), {{"repeat", Value(repeat)}});
        Entity* e = add(t);
        frames(10, 0.5);
        // The second segment starts from the second value in the frame after the first wrote it.
        std::vector<double> expected{0, 0.5, 1, 1, 1, 2, 3, 3};
        // Frames nine and ten are left over. A repeating tween uses them to begin again at the
        // first value, while a single run stays silent.
        if (repeat) expected.insert(expected.end(), {0, 0.5});
        expectWrites(target(e).writes, expected, repeat ? "repeat" : "once");
        EXPECT_EQ(t->isTweening(), repeat);
        game->engine->removeAllEntities();
    }
}

// A segment needs two values, so with fewer the tween is not running when it is created. Repeat
// changes that only if there is a value to go back to: with {5} the first frame restarts the list
// and then 5 is written in all six frames.
TEST_F(TweenTest, FewerThanTwoValuesWriteNothingOrHoldTheirOneValue) {
    struct Case {
        std::initializer_list<double> values;
        bool repeat;
        std::vector<double> writes;
        bool tweening;
    };
    const Case cases[] = {
        {{}, false, {}, false},
        {{}, true, {}, false},  // nothing to restart
        {{5}, false, {}, false},
        {{5}, true, {5, 5, 5, 5, 5, 5}, true},  // a segment without an end holds its start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        const std::string what =
            std::to_string(c.values.size()) + " values, repeat " + std::to_string(c.repeat);
        auto t = fader(numbers(c.values), {{"repeat", Value(c.repeat)}});
        Entity* e = add(t);
        // This holds for the repeating {5} as well, because its restart happens in a frame and not
        // on creation. The check after the frames is the one that tells the cases apart.
        EXPECT_FALSE(t->isTweening()) << what;
        frames(6, 0.5);
        expectWrites(target(e).writes, c.writes, what);
        EXPECT_EQ(t->isTweening(), c.tweening) << what;
        game->engine->removeAllEntities();
    }
}

// With no duration the time left starts at 0, which is not below 0, so the first frame writes the
// end value 1 and the start value 0 never appears. The next frame finds the time at -0.1, writes 1
// again and moves on. The second segment gives 2 twice in the same way, and the last two of the
// six frames write nothing.
TEST_F(TweenTest, AZeroDurationJumpsToTheEndValue) {
    auto t = fader(numbers({0, 1, 2}), {{"duration", Value(0.0)}});
    Entity* e = add(t);
    frames(6, 0.1);
    expectWrites(target(e).writes, {1, 1, 2, 2}, "duration 0");
    EXPECT_FALSE(t->isTweening());
}

// All frames here have a dt of 0. Without useUnadjustedFrameTime such a frame is skipped entirely,
// with no write at all; with it, the tween advances by the tick provider's 0.25 and gives 0, 0.25,
// 0.5, 0.75.
TEST_F(TweenTest, PausedFramesAdvanceOnlyWithTheUnadjustedFrameTime) {
    struct Case {
        bool useUnadjusted;
        bool tickProvider;
        std::vector<double> writes;
    };
    const Case cases[] = {
        {false, true, {}},
        {true, true, {0, 0.25, 0.5, 0.75}},
        {true, false, {0, 0, 0, 0}},  // no tick provider: written but held at 0 s
    };
    for (const Case& c : cases) {
        const std::string what = std::string("unadjusted ") + (c.useUnadjusted ? "on" : "off") + ", tick " +
                                 (c.tickProvider ? "present" : "absent");
        game->fakeTick = c.tickProvider ? std::make_unique<FakeTick>() : nullptr;
        if (game->fakeTick) game->fakeTick->unadjustedFrameTime = 0.25;
        auto t = fader(numbers({0, 1}), {{"useUnadjustedFrameTime", Value(c.useUnadjusted)}});
        Entity* e = add(t);
        frames(4, 0.0);
        expectWrites(target(e).writes, c.writes, what);
        game->engine->removeAllEntities();
    }
}

// The first case names a class that was never registered, the second a registered one that the
// entity does not have. Either way 1.5 seconds of frames leave the full second on the clock, so
// the tween waits for its target instead of running out unseen.
TEST_F(TweenTest, AMissingTargetNeverAdvancesNorFinishes) {
    struct Case {
        const char* component;
        bool entityHasTarget;
    };
    for (const Case& c : {Case{"NotRegistered", true}, Case{"TweenTarget", false}}) {
        SCOPED_TRACE(c.component);
        auto t = fader(numbers({0, 1}), {{"component", Value(c.component)}});
        Entity* e = add(t, c.entityHasTarget);
        frames(5, 0.3);
        EXPECT_TRUE(t->isTweening()) << c.component;
        EXPECT_DOUBLE_EQ(t->_timeLeft, 1.0) << c.component;
        if (c.entityHasTarget) {
            EXPECT_TRUE(target(e).writes.empty());
        }
        // The name is kept as given even when no class could be found for it.
        EXPECT_EQ(t->get_component(), c.component);
        game->engine->removeAllEntities();
    }
}

TEST_F(TweenTest, AFieldTheTargetLacksIsReportedOnceAndLeavesTheTargetAlone) {
    // The capture has to exist before the frames run. Four frames try the field, yet exactly one
    // line may be traced, so the report must not be repeated per frame.
    runtime::trace::Capture trace;
    auto t = fader(numbers({0, 1}), {{"field", Value("brightness")}});
    Entity* e = add(t);
    frames(4, 0.3);
    ASSERT_EQ(trace.lines().size(), 1u) << trace.text();
    EXPECT_TRUE(trace.contains("brightness")) << trace.text();
    EXPECT_TRUE(target(e).writes.empty());
    EXPECT_DOUBLE_EQ(t->_timeLeft, 1.0);
}

TEST_F(TweenTest, DisablingRewindsOnlyWithResetOnDisableAndWritesNothing) {
    struct Case {
        bool resetOnDisable;
        double timeLeftWhileDisabled;
        double firstWriteAfterEnabling;
    };
    // Two frames of 0.25 write 0 and 0.25 and leave 0.5 seconds. With the reset, disabling puts
    // the time back to 1.0 and the next write is 0; without it the tween picks up at 0.5.
    for (const Case& c : {Case{true, 1.0, 0.0}, Case{false, 0.5, 0.5}}) {
        SCOPED_TRACE(c.resetOnDisable ? "resetOnDisable" : "no resetOnDisable");
        auto t = fader(numbers({0, 1}), {{"resetOnDisable", Value(c.resetOnDisable)}});
        Entity* e = add(t);
        frames(2, 0.25);
        e->disableComponent(TweenerComponent::staticClass());
        EXPECT_FALSE(t->get_enabled());
        EXPECT_DOUBLE_EQ(t->_timeLeft, c.timeLeftWhileDisabled);
        frames(2, 0.25);
        // The target still holds the last value written, so neither the rewind nor the frames
        // spent disabled touched it.
        EXPECT_DOUBLE_EQ(target(e)._alpha, 0.25);
        e->enableComponent(TweenerComponent::staticClass());
        frames(1, 0.25);
        expectWrites(target(e).writes, {0, 0.25, c.firstWriteAfterEnabling},
                     std::string("resetOnDisable ") + (c.resetOnDisable ? "on" : "off"));
        game->engine->removeAllEntities();
    }
}

// The fifth frame, which would normally write the end value 1, disables the tweener instead, so
// the target stays at 0.9. Code that needs the exact end value cannot rely on this option.
TEST_F(TweenTest, DisableOnceFinishedKeepsTheLastValueWrittenBeforeTheEnd) {
    auto t = fader(numbers({0, 1}), {{"disableOnceFinished", Value(true)}});
    Entity* e = add(t);
    frames(6, 0.3);
    expectWrites(target(e).writes, {0, 0.3, 0.6, 0.9}, "disableOnceFinished");
    EXPECT_FALSE(t->get_enabled());
}

TEST_F(TweenTest, FirstValueFromTargetStartsWhereTheTargetIs) {
    for (double listStart : {0.0, 7.0}) {
        auto t = fader(numbers({listStart, 1}), {{"firstValueFromTarget", Value(true)}});
        Entity* e = add(t);
        // The value is changed after the entity has joined the engine, so the start must be read
        // from the target when the tween first runs. The list's own first value, 0 or 7, has no
        // influence: halfway between 0.3 and 1 is 0.65 in both rounds.
        target(e)._alpha = 0.3;
        frames(4, 0.5);
        expectWrites(target(e).writes, {0.3, 0.65, 1, 1}, "list starts at " + std::to_string(listStart));
        game->engine->removeAllEntities();
    }
}

TEST_F(TweenTest, RandomStartTimePicksAPointOfTheFirstSegment) {
    // Both ways of meeting the system: the entity joins a running system, or the system
    // joins an engine that already holds the entity.
    for (bool systemJoinsLater : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "systemJoinsLater " << (systemJoinsLater ? "true" : "false"));
        for (std::uint64_t seed : {1u, 7u, 42u, 1234u}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed);
            runtime::setRandomSeed(seed);
            // The test draws the first random number itself and then sets the same seed again, so
            // the tweener gets an equal draw. This holds only while nothing else draws a number
            // between the second seeding and the check; the time left must be the duration of 2
            // times that draw.
            const double expected = 2.0 * runtime::random();
            runtime::setRandomSeed(seed);
            auto t = fader(numbers({0, 1}), {{"duration", Value(2.0)}, {"randomStartTime", Value(true)}});
            // Every round ends with the system back in the engine, so this removal always finds it
            // there.
            if (systemJoinsLater) game->engine->removeSystem(system.get());
            add(t);
            if (systemJoinsLater)
                game->engine->addSystem(system.get(), system->getSystemPriority(), game.get());
            EXPECT_GE(t->_timeLeft, 0.0);
            EXPECT_LT(t->_timeLeft, 2.0);
            EXPECT_DOUBLE_EQ(t->_timeLeft, expected) << seed;
            game->engine->removeAllEntities();
        }
    }
}

TEST_F(TweenTest, VectorTweensMoveATransformThroughTheSystemsOneVector) {
    auto makeMover = [](Value values, bool fromTarget) {
        return Component::create<TweenerComponent>(record({{"component", Value("TransformComponent")},
                                                           {"field", Value("position")},
                                                           {"duration", Value(1.0)},
                                                           {"easing", easing("linear")},
                                                           {"firstValueFromTarget", Value(fromTarget)},
                                                           {"values", std::move(values)}}));
    };
    auto addMover = [this](const Ref<TweenerComponent>& t, geom::Vec2 at) {
        auto e = Entity::construct();
        auto transform = Component::create<TransformComponent>();
        transform->positionFromValues(at.x, at.y);
        e->add(transform);
        e->add(t);
        game->engine->addEntity(e.get());
        return transform.get();
    };
    auto a = makeMover(vectors({vec(0, 0), vec(2, 4)}), false);
    auto b = makeMover(vectors({vec(0, 0), vec(1, -1)}), true);  // starts where its transform is
    TransformComponent* ta = addMover(a, {0, 0});
    TransformComponent* tb = addMover(b, {3, 3});

    const geom::Vec2 expectedA[] = {{0, 0}, {1, 2}, {2, 4}};
    // The second mover ignores its listed start (0, 0) and goes from (3, 3) to (1, -1), so its
    // middle frame is (2, 1). Both movers run in the same frames, which would show one tween's
    // value leaking into the other's transform.
    const geom::Vec2 expectedB[] = {{3, 3}, {2, 1}, {1, -1}};
    for (int i = 0; i < 3; ++i) {
        frames(1, 0.5);
        EXPECT_EQ(ta->get_position(), expectedA[i]) << "frame " << i;
        EXPECT_EQ(tb->get_position(), expectedB[i]) << "frame " << i;
    }
    // Both wrote the system's one vector, which the transforms copied and did not keep.
    ASSERT_TRUE(a->currentValue.is(runtime::Kind::Record));
    EXPECT_EQ(a->currentValue, b->currentValue);
    EXPECT_EQ(a->currentValue, runtime::getField(Value(system), "val"));
    // Changing the shared vector must not move a transform; if the setter had kept the record
    // instead of copying its numbers, x would now read 100.
    runtime::setField(a->currentValue, "x", Value(100.0));
    EXPECT_EQ(tb->get_position(), geom::Vec2(1, -1));
}

// Game code reacting to a tweened value may drop the tweener, or the whole entity, from
// inside the target's setter; the frame must not touch the tweener afterwards.
TEST_F(TweenTest, ASetterMayRemoveTheTweenerOrItsEntity) {
    for (bool wholeEntity : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "wholeEntity " << (wholeEntity ? "true" : "false"));
        Entity* e = add(fader(numbers({0, 1})));
        target(e).onWrite = [this, e, wholeEntity](TweenTarget&) {
            if (wholeEntity)
                game->engine->removeEntity(e);
            else
                e->remove<TweenerComponent>();
        };
        // The first frame writes 0 and triggers the removal from inside the setter. The other two
        // frames check that nothing is left behind to be updated, which is why the log holds a
        // single entry.
        frames(3, 0.25);
        if (!wholeEntity) {
            EXPECT_EQ(e->get<TweenerComponent>(), nullptr);
            expectWrites(target(e).writes, {0}, "tweener removed by its target");
        }
        game->engine->removeAllEntities();
    }
}

TEST_F(TweenTest, ConstructionGivesTheSameTweenWhateverTheFieldOrder) {
    const Value linear = easing("linear");
    const Value orders[] = {
        record({{"values", numbers({0, 1})}, {"duration", Value(2.0)}, {"component", Value("TweenTarget")}}),
        record({{"component", Value("TweenTarget")}, {"duration", Value(2.0)}, {"values", numbers({0, 1})}}),
    };
    for (const Value& d : orders) {
        SCOPED_TRACE(::testing::Message() << "the fields in order " << (&d - orders));
        // Goes through the runtime's general way of creating an instance, with the record as the
        // single constructor argument, instead of Component::create.
        Ref<runtime::Object> made = runtime::createInstance(TweenerComponent::staticClass(), {&d, 1});
        auto* t = dynamic_cast<TweenerComponent*>(made.get());
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isTweening());
        EXPECT_DOUBLE_EQ(t->_timeLeft, 2.0);
        EXPECT_EQ(t->numberOfValues, 2);
        EXPECT_EQ(t->_componentClass, &TweenTarget::staticClass());
        EXPECT_EQ(runtime::getProperty(Value(made), "component"), Value("TweenTarget"));
        // The default curve is the shared easeInOut array itself.
        EXPECT_EQ(t->easing, easing("easeInOut"));
        EXPECT_NE(t->easing, linear);
        EXPECT_EQ(t->toString(), "Tweener, enabled: true");
    }
}

// After three frames of 0.3 the running tween has 0.1 seconds left; reuse must restore the full
// second and the first segment, so the next write is 0 again. The tween with one value was never
// running and must not be started by reuse.
TEST_F(TweenTest, ReuseGoesBackToTheStateConstructionLeaves) {
    auto running = fader(numbers({0, 1}));
    auto idle = fader(numbers({5}));
    Entity* e = add(running);
    add(idle);
    frames(3, 0.3);
    running->reuse();
    idle->reuse();
    EXPECT_TRUE(running->isTweening());
    EXPECT_DOUBLE_EQ(running->_timeLeft, 1.0);
    EXPECT_FALSE(idle->isTweening());
    frames(1, 0.3);
    EXPECT_DOUBLE_EQ(target(e).writes.back(), 0.0);
}

TEST_F(TweenTest, ADefinitionScriptNamesItsEasingByValue) {
    tarnwick::engine::EntityDefinitionsLoader loader;
    auto definitions = runtime::newRecord();
    runtime::trace::Capture trace;
    // In the script c is the class itself, while component inside d is only a name. The tweener is
    // listed before its target, and Curve exists so that the easing value can be read back and
    // compared.
    loader.loadText(
        "import tarnwick.engine.core.EasingFunctions;\n"
        "import tarnwick.engine.core.TweenerComponent;\n"
        "import test.TweenTarget;\n"
        "var Fader = {\n"
        "    components: [\n"
        "        { c: TweenerComponent, d: { component: \"TweenTarget\", field: \"alpha\", duration: 1,\n"
        "          easing: EasingFunctions.linear, values: [0, 1] } },\n"
        "        { c: TweenTarget, d: {} }\n"
        "    ]\n"
        "};\n"
        "var Curve = {\n"
        "    easing: EasingFunctions.linear\n"
        "};\n",
        "Tweens.hx", definitions);
    EXPECT_TRUE(trace.lines().empty()) << trace.text();
    // Every reader of the name gets the one shared array.
    EXPECT_EQ(runtime::getField(definitions->get("Curve"), "easing"), easing("linear"));

    auto e = Entity::create(definitions->get("Fader"));
    game->engine->addEntity(e.get());
    frames(6, 0.25);
    expectWrites(target(e.get()).writes, {0, 0.25, 0.5, 0.75, 1, 1}, "from a definition");
}

}  // namespace
