// Spawners and destroyers: rounds, intervals and limits, the cursors of each spawn order,
// placement, unknown definition names; timed and distance destroyers at their edges.
#include <numbers>

#include "RulesFixture.h"
#include "engine/core/GarbageComponent.h"
#include "engine/game/DestroyerSystems.h"
#include "engine/game/SpawnerSystem.h"
#include "runtime/Trace.h"

namespace rules_test {
namespace {

// The tests drive a real engine through fixed time steps and compare how its entity list grows,
// shrinks or lies. A spawner built from plain fields goes into the engine, frames run the three
// systems under test, and whatever carries no spawner component is taken as the result. That
// reading holds while no other entities are about, so a test with several cases empties the engine
// between them. Destroyer tests instead keep references to their entities and read whether they
// are still alive after chosen frames.
Value numbers(std::initializer_list<double> xs) {
    return Value(runtime::newArray(std::vector<Value>(xs.begin(), xs.end())));
}

class SpawnerTest : public RulesFixture {
protected:
    // Extends the base fixture's list, so the systems here come after the ones it supplies:
    // spawners, then timed destroyers, then distance destroyers. The pointers are borrowed; the
    // fixture's own references keep the systems alive.
    std::vector<ecs::core::System*> systems() override {
        auto s = RulesFixture::systems();
        // The casts give the braced list a single element type; three different pointer types
        // would not deduce.
        for (ecs::core::System* x : {static_cast<ecs::core::System*>(spawners.get()), static_cast<ecs::core::System*>(timers.get()),
                                     static_cast<ecs::core::System*>(distances.get())})
            s.push_back(x);
        return s;
    }
    void SetUp() override {
        RulesFixture::SetUp();
        // The definitions are empty records: the tests count and place entities and need nothing
        // inside them. A name not defined here, such as "nothing", counts as unknown.
        define("crate", Value(record({})));
        define("barrel", Value(record({})));
        define("box", Value(record({})));
    }
    // A spawner of "crate" at `at`, rotated `rotation` radians, with the fields given.
    Ref<Entity> spawner(Fields fields, Vec2 at = {0, 0}, double rotation = 0) {
        auto e = placed(at, rotation);
        auto r = record(fields);
        // Filled in only when absent, so a test can pass its own list, including one with unknown
        // names.
        if (r->get("entityDefinitions").isNull()) r->set("entityDefinitions", Value(runtime::newArray({Value(std::string("crate"))})));
        e->add(Component::create<SpawnerComponent>(Value(r)));
        engine->addEntity(e.get());
        return e;
    }
    // The entities in the engine that a spawner made, in order.
    std::vector<Entity*> spawned() {
        // Recognises results by what they lack, not by who made them: an entity placed by hand
        // would be counted too.
        std::vector<Entity*> out;
        for (Entity* e = engine->entities().head; e; e = e->next)
            if (!e->has<SpawnerComponent>()) out.push_back(e);
        return out;
    }
    // How many entities each of `frames` frames of `dt` adds.
    std::vector<int> perFrame(int frames, double dt = 1.0 / 60) {
        // Frames run one after another on the same engine, so a second call continues where the
        // first stopped.
        std::vector<int> out;
        for (int i = 0; i < frames; ++i) {
            const auto before = spawned().size();
            frame(dt);
            // The subtraction is unsigned and wraps when a frame removes more than it adds; the
            // cast turns that back into a negative number. Going from 2 entities to 1 gives -1.
            out.push_back(static_cast<int>(spawned().size() - before));
        }
        return out;
    }
    Ref<SpawnerSystem> spawners = runtime::make<SpawnerSystem>();
    Ref<TimerDestroyerSystem> timers = runtime::make<TimerDestroyerSystem>();
    Ref<DistanceDestroyerSystem> distances = runtime::make<DistanceDestroyerSystem>();
};

TEST_F(SpawnerTest, RoundsFollowIntervalsAndLimits) {
    struct Case {
        const char* what;
        Fields fields;
        double dt;
        std::vector<int> expected;
    };
    // A total of 0 means no limit, and the last round is cut to what the total leaves: 5 by twos
    // gives 2, 2, 1. With an interval of 2 s and no spawn on the first frame, steps of 1 s spawn
    // on the second and fourth frames.
    const Case cases[] = {
        {"defaults: one at once", {}, 1, {1, 0, 0}},
        {"interval 0, total 3", {{"interval", Value(0.0)}, {"total", Value(3.0)}}, 1, {1, 1, 1, 0}},
        {"no interval at all, total 2", {{"total", Value(2.0)}}, 1, {1, 1, 0}},
        {"first after 2 s", {{"interval", Value(2.0)}, {"spawnOnFirstFrame", Value(false)}, {"total", Value(0.0)}}, 1,
         {0, 1, 0, 1}},
        {"total 5 by twos", {{"interval", Value(1.0)}, {"total", Value(5.0)}, {"spawnsPerRound", Value(2)}}, 1,
         {2, 2, 1, 0}},
        {"a given first delay", {{"timeLeft", Value(1.5)}, {"interval", Value(1.0)}, {"total", Value(0.0)}}, 1,
         {0, 1, 1}},
        {"disabled", {{"enabled", Value(false)}}, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->removeAllEntities();
        spawner(c.fields);
        EXPECT_EQ(perFrame(static_cast<int>(c.expected.size()), c.dt), c.expected);
    }
}

TEST_F(SpawnerTest, RandomGapsAreDrawnWithinTheirBounds) {
    auto s = spawner({{"minInterval", Value(1.0)}, {"maxInterval", Value(3.0)}, {"total", Value(0.0)}});
    // A frame of no length still spawns the first entity and draws the first gap.
    frame(0);
    for (int i = 0; i < 20; ++i) {
        const double gap = s->get<SpawnerComponent>()->timeLeft;
        EXPECT_GE(gap, 1.0);
        EXPECT_LT(gap, 3.0);
        // Advancing by exactly the drawn gap must bring one spawn and a new gap, so 20 passes
        // after the first entity make 21.
        frame(gap);
    }
    EXPECT_EQ(spawned().size(), 21u);
}

TEST_F(SpawnerTest, MaxInWorldStopsTheTimerUntilOneIsRemovedAndIsTestedOncePerRound) {
    spawner({{"interval", Value(1.0)}, {"total", Value(0.0)}, {"maxInWorld", Value(2)}});
    EXPECT_EQ(perFrame(4, 1), (std::vector<int>{1, 1, 0, 0}));
    // Marks the oldest entity for removal; it still counts towards the limit while the spawner
    // runs in the next frame.
    spawned().front()->add(tarnwick::engine::core::GarbageComponent::reusableInstance());
    EXPECT_EQ(perFrame(2, 1), (std::vector<int>{-1, 1}));  // removed at the end of the first frame

    engine->removeAllEntities();
    auto s = spawner({{"interval", Value(1.0)}, {"total", Value(0.0)}, {"maxInWorld", Value(2)}, {"spawnsPerRound", Value(3)}});
    // The limit is compared before a round starts, not before each entity in it: 0 is below 2, so
    // all three are made, and the next round is held back.
    EXPECT_EQ(perFrame(2, 1), (std::vector<int>{3, 0}));  // 3 alive over a limit of 2
    EXPECT_EQ(s->get<SpawnerComponent>()->spawnedByThis.size(), 3u);
}

TEST_F(SpawnerTest, EachOrderMovesItsCursors) {
    struct Case {
        const char* order;
        std::vector<double> xs;
    };
    // Sequential order wraps from the last point to the first; oscillating order turns round
    // without repeating the end point, hence 2, 1, 0, 1.
    const Case cases[] = {{"SEQUENTIAL", {0, 1, 2, 0, 1, 2, 0}}, {"OSCILLATING", {0, 1, 2, 1, 0, 1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        engine->removeAllEntities();
        // With interval 0 and no total, one entity comes per frame, so the number of frames equals
        // the number of expected positions. The spawner stands unrotated at the origin, which
        // makes x the point's own first number. The second point leaves out its y.
        spawner({{"interval", Value(0.0)},
                 {"total", Value(0.0)},
                 {"spawnOrder", Value(std::string(c.order))},
                 {"spawnPoints", Value(runtime::newArray({numbers({0, 0}), numbers({1}), numbers({2, 0})}))},
                 {"entityDefinitions", Value(runtime::newArray({Value(std::string("crate")), Value(std::string("barrel")),
                                                                  Value(std::string("box"))}))}});
        perFrame(static_cast<int>(c.xs.size()));
        std::vector<double> xs;
        for (Entity* e : spawned()) xs.push_back(e->get<TransformComponent>()->get_position().x);
        EXPECT_EQ(xs, c.xs);
    }
    engine->removeAllEntities();
    auto s = spawner({{"interval", Value(0.0)}, {"total", Value(0.0)}, {"spawnOrder", Value(std::string("RANDOM"))},
                      {"spawnDirections", numbers({0, 90, 180, 270})}});
    perFrame(30);
    // Random picks can't be predicted, so the test checks that after 30 rounds the cursor is still
    // a valid index into the four directions.
    EXPECT_GE(s->get<SpawnerComponent>()->currSpawnDirection, 0);
    EXPECT_LT(s->get<SpawnerComponent>()->currSpawnDirection, 4);
}

TEST_F(SpawnerTest, DirectionsTurnAndPointsMoveAlongTheWorldAxes) {
    // Directions are in degrees and add to the spawner's rotation in radians: 90° plus π/2 gives
    // π. The point is added unrotated, (5, 5) + (1, 0) = (6, 5); turned with the spawner it would
    // have given (5, 6).
    spawner({{"spawnDirections", numbers({90})}, {"spawnPoints", Value(runtime::newArray({numbers({1, 0})}))}}, {5, 5},
            std::numbers::pi / 2);
    frame();
    ASSERT_EQ(spawned().size(), 1u);
    auto& t = *spawned()[0]->get<TransformComponent>();
    EXPECT_DOUBLE_EQ(t.get_rotation(), std::numbers::pi);
    EXPECT_EQ(t.get_position(), (Vec2{6, 5}));
}

TEST_F(SpawnerTest, UnknownDefinitionNamesAreTracedAndSkipped) {
    // Must exist before the spawners are added, as the trace is expected before a frame has run.
    runtime::trace::Capture capture;
    spawner({{"interval", Value(0.0)}, {"total", Value(3.0)},
             {"entityDefinitions", Value(runtime::newArray({Value(std::string("nothing")), Value(std::string("crate"))}))}});
    auto none = spawner({{"entityDefinitions", Value(runtime::newArray({Value(std::string("nothing"))}))}});
    EXPECT_TRUE(capture.contains("\"nothing\""));
    // An unknown name costs neither a frame nor a share of the total: three crates come in three
    // consecutive frames.
    EXPECT_EQ(perFrame(4), (std::vector<int>{1, 1, 1, 0}));  // the empty spawner adds nothing
}

TEST_F(SpawnerTest, DestroyersRemoveAtTheirEdges) {
    // Returns a reference so that the entity can still be asked whether it is alive after the
    // engine has dropped it.
    auto timed = [&](double lifetime, bool enabled = true) {
        auto e = placed({0, 0});
        auto c = Component::create<TimerDestroyerComponent>(record({{"lifetime", Value(lifetime)}}));
        c->set_enabled(enabled);
        e->add(c);
        engine->addEntity(e.get());
        return e;
    };
    auto at0 = timed(0);
    auto at2 = timed(2);
    auto off = timed(0, false);
    // A lifetime of 0 is over at once, even in a frame of no length, unless the component is
    // disabled.
    frame(0);
    EXPECT_FALSE(at0->alive);
    frame(1);
    EXPECT_TRUE(at2->alive);
    frame(1);  // the frame that reaches 2 s counts
    EXPECT_FALSE(at2->alive);
    EXPECT_TRUE(off->alive);

    auto walker = [&](double distance, bool enabled = true) {
        auto e = placed({1, 1});
        auto c = Component::create<DistanceDestroyerComponent>(record({{"distance", Value(distance)}}));
        c->set_enabled(enabled);  // ignored
        e->add(c);
        engine->addEntity(e.get());
        return e;
    };
    auto zero = walker(0);
    auto back = walker(5);
    auto away = walker(5, false);
    frame(0);
    EXPECT_FALSE(zero->alive);
    // Moves 3 units out and then back. The distance is measured straight from the start, not along
    // the path, which would add up to 6 and exceed the limit of 5.
    tf(back).localPositionFromValues(4, 1);
    tf(away).localPositionFromValues(4, 5);  // 3 and 4: 5 away exactly
    frame(0);
    tf(back).localPositionFromValues(1, 1);
    frame(0);
    EXPECT_TRUE(back->alive);
    EXPECT_FALSE(away->alive);
    // The limit is kept squared, 5 × 5 = 25, and the move of 3 and 4 meets it exactly: 9 + 16 =
    // 25.
    EXPECT_EQ(back->get<DistanceDestroyerComponent>()->_distanceSquared, 25);
}

}  // namespace
}  // namespace rules_test
