// Sight: the components' derived values and queries, the chain of tests at its edges, the
// staggering of observers over frames, gains and losses with their signals and events, and
// the relays.
#include <cmath>
#include <numbers>

#include "SightFixture.h"
#include "engine/physics/kit/Kit.h"
#include "heist/rules/RulesClasses.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace sight_test {
namespace {

using tarnwick::engine::game::SetRelayStateAINode;
// Transform rotations are in radians, while fov and rotationOffset are in degrees.
constexpr double kPi = std::numbers::pi;

// No fixture and no engine here: the component is tested alone, so the test registers the classes
// itself.
TEST(SightComponents, SettersKeepTheDerivedValuesAlsoForDefinitionsAndWritesByName) {
    tarnwick::engine::game::registerEngineGameClasses();
    vesker::rules::registerHeistRulesClasses();
    // Without a definition, fov and radius are 0, so nothing is seen. The ignore distance of 1 and
    // the required brightness of 0.3 are the defaults that the table of edges below relies on.
    auto bare = Component::create<FieldOfViewComponent>();
    EXPECT_EQ(bare->halfFovInRad, 0);
    EXPECT_EQ(bare->squaredFovRadius, 0);
    EXPECT_EQ(bare->squaredIgnoreBrigthnessForTargetsCloserThan, 1.0);
    EXPECT_EQ(bare->requiredBrightness, 0.3);
    EXPECT_EQ(Component::create<FieldOfViewMarkerComponent>()->rgbBrightness, 1.0);

    // The definition must go through the setters as well: 90 degrees become a half angle of 45,
    // which is pi/4, and the distances 4, 2 and 3 become 16, 4 and 9.
    auto c = Component::create<FieldOfViewComponent>(
        record({{"fov", Value(90)}, {"radius", Value(4)}, {"nearRadius", Value(2)},
                {"ignoreBrigthnessForTargetsCloserThan", Value(3)}}));
    EXPECT_DOUBLE_EQ(c->halfFovInRad, kPi / 4);
    EXPECT_EQ(c->squaredFovRadius, 16);
    EXPECT_EQ(c->squaredFovNearRadius, 4);
    EXPECT_EQ(c->squaredIgnoreBrigthnessForTargetsCloserThan, 9);
    // The Value refers to the same component, so writes through it show up in `c`.
    const Value v(c);
    runtime::setField(v, "radius", Value(5));
    EXPECT_EQ(c->squaredFovRadius, 25) << "a raw write by name runs the setter";
    // The property route must run the setter too: 180 degrees give a half angle of pi/2. The text
    // checked next shows both writes, 180 from here and 5 from the field write.
    runtime::setProperty(v, "fov", Value(180));
    EXPECT_DOUBLE_EQ(c->halfFovInRad, kPi / 2);
    EXPECT_EQ(c->toString(), "FieldOfView: 180 degrees / 5 meters, targetWithinWeaponRange: false");

    // A component starts enabled, so this call is no change; the next one is, and raises the flag
    // that the sight system later consumes.
    c->set_enabled(true);
    EXPECT_FALSE(c->enabledStateChanged) << "the same value changes nothing";
    c->set_enabled(false);
    EXPECT_TRUE(c->enabledStateChanged);
}

// The entities stay outside the engine, since the queries need nothing but the records keyed by
// entity id.
TEST(SightComponents, QueriesTellOwnFromRelayedSightAndAnswerFalseForNoEntity) {
    auto c = Component::create<FieldOfViewComponent>();
    auto own = Entity::construct(), relayed = Entity::construct(), other = Entity::construct();
    // The second member of a record tells whether the sighting was relayed.
    c->visibleEntities.insert(own->id, {own, false});
    c->visibleEntities.insert(relayed->id, {relayed, true});
    // The refused insert carries `true`; had it replaced the record, the "own" row below would
    // report relayed sight.
    EXPECT_FALSE(c->visibleEntities.insert(own->id, {own, true})) << "a record is never replaced";
    struct Case {
        Entity* e;
        bool see, seeRelayed, seeOwn;
    };
    // canSee covers both kinds of sighting, and the other two split it: no row has both true.
    for (const Case& k : {Case{own.get(), true, false, true}, Case{relayed.get(), true, true, false},
                          Case{other.get(), false, false, false}, Case{nullptr, false, false, false}}) {
        // Names the row in a failure message, as the three expectations share their lines.
        SCOPED_TRACE(k.e == own.get() ? "own" : k.e == relayed.get() ? "relayed" : k.e ? "other" : "no entity");
        EXPECT_EQ(c->canSee(k.e), k.see);
        EXPECT_EQ(c->canSeeRelayed(k.e), k.seeRelayed);
        EXPECT_EQ(c->canSeeNotRelayed(k.e), k.seeOwn);
    }
    // The map must also be reachable by name, and its text must show the records' relayed mark.
    const Value map = runtime::getField(Value(c), "visibleEntities");
    EXPECT_EQ(runtime::toString(map).find("relayed") != std::string::npos, true);
}

// An empty subclass gives these tests a suite name of their own on the shared fixture.
class Sight : public SightFixture {};

// One observer at the origin (facing +y at rotation 0) and one target; the table gives the observer's sight, where it
// faces, the target's place and light, and whether it is seen after one round.
TEST_F(Sight, TheChainOfTestsAtItsEdges) {
    // Points 3 units from the origin, well inside the radius of 5, so that the angle alone
    // decides: (2.12, 2.12) at 45 degrees, and about (2.16, 2.08) at 46 degrees from the +y axis.
    const double d45 = 3 * std::cos(kPi / 4), d46 = 3 * std::cos(46 * kPi / 180), s46 = 3 * std::sin(46 * kPi / 180);
    struct Case {
        const char* what;
        Fields fov;
        double rotation;
        Vec2 at;
        double light;
        bool seen;
    };
    // A fov of 90 reaches 45 degrees to either side of the axis. Each of the other definitions
    // adds one property to this one, so a differing result comes from that property.
    const Fields wide{{"fov", Value(90)}, {"radius", Value(5)}};
    const Fields near{{"fov", Value(90)}, {"radius", Value(5)}, {"nearRadius", Value(1.5)}};
    const Fields dark{{"fov", Value(90)}, {"radius", Value(5)}, {"brightnessAffectsVision", Value(true)}};
    const Fields turned{{"fov", Value(90)}, {"radius", Value(5)}, {"rotationOffset", Value(90)}};
    // The eye moves to (1, 0), from where (1, 5) is exactly 5 away; from the origin it is about
    // 5.1 and out of range. Turned by pi/2, the observer faces +x and the eye lies at (0, -1), so
    // (5, -1) is again 5 straight ahead.
    const Fields offset{{"fov", Value(90)}, {"radius", Value(5)}, {"xOffset", Value(1)}};
    // Limits are inclusive: 5 is seen and 5.01 is not, and likewise 1.5 and 1.6 for the near
    // radius, which ignores the cone. For the dark observer, light 0.3 is enough and 0.29 is not,
    // except up to the default ignore distance of 1.
    const Case cases[] = {
        {"at the range", wide, 0, {0, 5}, 1, true},
        {"beyond the range", wide, 0, {0, 5.01}, 1, false},
        {"on the cone's edge, 45 degrees", wide, 0, {d45, d45}, 1, true},
        {"46 degrees off the axis", wide, 0, {s46, d46}, 1, false},
        {"46 degrees, other side", wide, 0, {-s46, d46}, 1, false},
        {"behind, within the near radius", near, 0, {0, -1.5}, 1, true},
        {"behind, beyond the near radius", near, 0, {0, -1.6}, 1, false},
        {"no fov: only dead ahead", {{"radius", Value(5)}}, 0, {0, 3}, 1, true},
        {"no fov: slightly aside", {{"radius", Value(5)}}, 0, {0.1, 3}, 1, false},
        {"no radius: nothing", {{"fov", Value(360)}}, 0, {0, 0.1}, 1, false},
        {"rotation offset 90 turns the axis", turned, 0, {4, 0}, 1, true},
        {"rotation offset 90, old axis", turned, 0, {0, 4}, 1, false},
        {"x offset moves the eye", offset, 0, {1, 5}, 1, true},
        {"without the x offset", wide, 0, {1, 5}, 1, false},
        {"x offset turns with the entity", offset, kPi / 2, {5, -1}, 1, true},
        {"too dark", dark, 0, {0, 3}, 0.29, false},
        {"just lit enough", dark, 0, {0, 3}, 0.3, true},
        {"too dark but at the ignore distance", dark, 0, {0, 1}, 0.29, true},
        {"too dark, beyond the ignore distance", dark, 0, {0, 1.01}, 0.29, false},
        {"darkness ignored without brightnessAffectsVision", wide, 0, {0, 3}, 0, true},
    };
    for (const Case& k : cases) {
        // Both entities are made anew and removed again for each row, so no record, target or
        // observer carries over. A whole round is run because a new observer may fall on any of
        // the ten frames.
        auto o = observer({0, 0}, k.fov, k.rotation);
        auto t = target(k.at, k.light);
        round();
        EXPECT_EQ(fov(o).canSee(t.get()), k.seen) << k.what;
        engine->removeEntity(o.get());
        engine->removeEntity(t.get());
    }
}

TEST_F(Sight, OnlyObstructorCategoriesBlockTheView) {
    // The box spans x 2.25 to 2.75 and y -2 to 2. Both sight lines cross it, at about y 0.1 from
    // the first observer and 0.35 from the second, so the obstructor lists alone make the
    // difference.
    wall({2.5, 0}, 0.5, 4, /*category*/ 2);
    auto blocked = observer({0, 0}, {{"fov", Value(360)}, {"radius", Value(8)}, {"visionGroup", Value(1)},
                                     {"obstructors", ints({2, 8})}});
    auto through = observer({0, 0.5}, {{"fov", Value(360)}, {"radius", Value(8)}, {"visionGroup", Value(1)},
                                       {"obstructors", ints({4})}});
    auto t = target({5, 0.2});
    round();
    EXPECT_FALSE(fov(blocked).canSee(t.get()));
    EXPECT_TRUE(fov(through).canSee(t.get()));
    // The obstructors are joined as bits: 2 | 8 = 10. The wall's category 2 is in 10 but not in
    // the second observer's 4. visionGroup becomes the filter's collisionGroup.
    EXPECT_EQ(fov(blocked).interactionFilter->collisionMask, 10);
    EXPECT_EQ(fov(blocked).interactionFilter->collisionGroup, 1);
}

TEST_F(Sight, ObstructorsThatAreNotNumbersAreTracedAndSkipped) {
    // The capture must exist before the observer does: the message comes while the observer is
    // built and added, and no frame is run in this test.
    runtime::trace::Capture trace;
    auto o = observer({0, 0}, {{"fov", Value(90)}, {"radius", Value(8)},
                               {"obstructors", Value(runtime::newArray({Value(2), Value("walls")}))}});
    // A hard assertion, because the next line indexes the first entry.
    ASSERT_EQ(trace.lines().size(), 1u);
    EXPECT_NE(trace.lines()[0].message.find("obstructors should be a list of numbers"), std::string::npos);
    // The number beside the bad entry still counts, leaving a mask of 2.
    EXPECT_EQ(fov(o).interactionFilter->collisionMask, 2);
}

TEST_F(Sight, AnObserverNeverSeesItselfAndEachIsTestedOnceInTenFramesOneLaterEachFrame) {
    std::vector<Ref<Entity>> observers;
    auto t = target({0, 5});
    // Twelve observers are more than the ten frames of a round, so the last two must share frames
    // with the first two.
    for (int i = 0; i < 12; ++i) observers.push_back(observer({0, 0}, {{"fov", Value(360)}, {"radius", Value(8)}}));
    // Makes the first observer a target as well, at the same spot as all the observers.
    observers[0]->add(Component::create<FieldOfViewMarkerComponent>());
    // -1 means not seen yet; afterwards the entry holds the first frame in which the target was in
    // the records.
    std::vector<int> firstSeen(observers.size(), -1);
    for (int f = 0; f < 10; ++f) {
        frame();
        for (std::size_t i = 0; i < observers.size(); ++i)
            if (firstSeen[i] < 0 && fov(observers[i]).canSee(t.get())) firstSeen[i] = f;
    }
    // Neighbours in the list are tested on neighbouring frames (the framework's direction),
    // the 1st and the 11th on the same one.
    const int step = (firstSeen[1] - firstSeen[0] + 10) % 10;
    EXPECT_TRUE(step == 1 || step == 9) << step;
    for (std::size_t i = 0; i < observers.size(); ++i) {
        ASSERT_GE(firstSeen[i], 0) << i;
        // With a step of 9, observer 2 is due 18 % 10 = 8 frames after the first, and observer 10
        // is due on the same frame, as 90 % 10 = 0.
        EXPECT_EQ((firstSeen[i] - firstSeen[0] + 10) % 10, static_cast<int>(step * i % 10)) << i;
    }
    // The second observer sees the first from the same place, so it is identity and not distance
    // that keeps an observer out of its own records.
    EXPECT_FALSE(fov(observers[0]).canSee(observers[0].get()));
    EXPECT_TRUE(fov(observers[1]).canSee(observers[0].get()));
}

TEST_F(Sight, GainsAndLossesAreSignalledOnceAndQueuedAsEvents) {
    // The guard faces +y: the thief stands 3 ahead, and the other stands 3 behind, outside the
    // cone.
    auto guard = observer({0, 0}, {{"fov", Value(90)}, {"radius", Value(5)}}, 0, /*withAI*/ true);
    auto thief = target({0, 3});
    auto other = target({0, -3});
    // Makes the thief the AI target, which adds the targetBecame... events to the ones sent for
    // any entity.
    guard->get<AIComponent>()->targetEntity = thief;
    int gains = 0, losses = 0;
    // Counts signals through pointers to the locals above, which therefore have to live as long as
    // the connections are used.
    struct Counter {
        int* n;
        void count(Entity*) { ++*n; }
    } g{&gains}, l{&losses};
    fov(guard).gainedVisibility.add<&Counter::count>(&g);
    fov(guard).lostVisibility.add<&Counter::count>(&l);
    const std::vector<Ref<Entity>> named{guard, thief, other};
    const std::vector<std::string> names{"guard", "thief", "other"};
    sightRound();
    // The second round finds the thief already recorded, so it must bring neither a signal nor an
    // event.
    sightRound();
    EXPECT_EQ(gains, 1);
    // The order of the events is part of the expectation. Reading them empties the queue, so each
    // later check sees the events queued since the last one.
    EXPECT_EQ(events(named, names), (std::vector<std::string>{"otherBecameVisible guard thief own",
                                                              "targetBecameVisible guard thief",
                                                              "otherGainedSight thief guard own"}));
    // At (4, 0) the thief is still within the radius of 5 but 90 degrees off the axis, so the cone
    // ends the sighting.
    tf(thief).localPositionFromValues(4, 0);
    sightRound();
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(events(named, names), (std::vector<std::string>{"otherBecameInvisible guard thief",
                                                              "targetBecameInVisible guard thief",
                                                              "otherLostSight thief guard"}));
    tf(other).localPositionFromValues(0, 2);
    sightRound();
    EXPECT_EQ(events(named, names), (std::vector<std::string>{"otherBecameVisible guard other own",
                                                              "otherGainedSight other guard own"}))
        << "targetBecameVisible is only for the AI target";
    // No round follows: the loss must come from the removal itself, which is the second one after
    // the thief's.
    engine->removeEntity(other.get());
    EXPECT_FALSE(fov(guard).canSee(other.get())) << "a target that leaves is lost at once";
    EXPECT_EQ(losses, 2);
}

TEST_F(Sight, DisablingLosesEverythingAtTheNextTestUnlessEnabledAgainBefore) {
    auto o = observer({0, 0}, {{"fov", Value(360)}, {"radius", Value(5)}});
    auto a = target({1, 0}), b = target({0, 1});
    round();
    ASSERT_EQ(fov(o).visibleEntities.size(), 2u);
    // The first call raises enabledStateChanged and the second leaves it up. The next test finds
    // the observer enabled, so it keeps both records and does not clear the flag.
    fov(o).set_enabled(false);
    fov(o).set_enabled(true);
    round();
    EXPECT_EQ(fov(o).visibleEntities.size(), 2u) << "disabled and enabled between two tests";
    EXPECT_TRUE(fov(o).enabledStateChanged) << "consumed only by a test that finds it disabled";
    // This time the observer is still disabled when its test comes, which drops the records and
    // clears the flag.
    fov(o).set_enabled(false);
    round();
    EXPECT_TRUE(fov(o).visibleEntities.empty());
    EXPECT_FALSE(fov(o).enabledStateChanged);
}

TEST_F(Sight, ARecordWhoseTargetLeftWhileTheObserverWasAwayIsLostByItsEntity) {
    auto o = observer({0, 0}, {{"fov", Value(360)}, {"radius", Value(5)}});
    auto t = target({1, 0});
    round();
    ASSERT_TRUE(fov(o).canSee(t.get()));
    // Leaving the engine clears fovEntity but keeps the records, so the target's own removal below
    // happens while this observer is out of the system's reach.
    engine->removeEntity(o.get());
    EXPECT_FALSE(fov(o).fovEntity);
    EXPECT_TRUE(fov(o).canSee(t.get())) << "records stay when the observer leaves";
    engine->removeEntity(t.get());
    engine->addEntity(o.get());
    // Disabling makes the next test drop all records. The target has no marker node any more, so
    // the record has to be cleared by the entity it holds.
    fov(o).set_enabled(false);
    round();
    EXPECT_FALSE(fov(o).canSee(t.get())) << "lost although no marker node is left";
}

// --- Relays -------------------------------------------------------------------------------

class Relays : public SightFixture {
protected:
    // Calls the handler directly, without the planner, so links and records change at once and no
    // frame runs in between.
    void relay(const Value& group, bool state, Entity* receiver) {
        tarnwick::engine::ai::AIComponentNode executor;
        std::optional<std::string> g;
        // A null group becomes "no group", which is kept apart from the empty string; the two
        // match differently.
        if (!group.isNull()) g = runtime::toString(group);
        SetRelayStateAINode node(g, state, receiver);
        EXPECT_TRUE(sight->setRelayStateAINodeHandler(node, executor, 0));
    }
    // Looks all around within 3 units and belongs to a named group, so relay() can choose it as a
    // source.
    Ref<Entity> camera(Vec2 at, const char* group = "cams") {
        return observer(at, {{"fov", Value(360)}, {"radius", Value(3)}, {"group", Value(group)}});
    }
    // Stands far beyond its radius of 3 from the other entities in these tests, so whatever it
    // sees has been relayed.
    Ref<Entity> watcher() { return observer({50, 50}, {{"fov", Value(360)}, {"radius", Value(3)}}); }
};

TEST_F(Relays, AReceiverGainsWhatTheSourceSeesOnceAndLosesItWithTheSource) {
    auto cam = camera({0, 0});
    auto guard = watcher();
    auto thief = target({1, 0});
    // The camera sees the thief before the relay starts, so starting it must hand over existing
    // sightings, not just later ones.
    round();
    relay(Value("cams"), true, guard.get());
    // Starting the same relay again must add neither a second link nor a second gain.
    relay(Value("cams"), true, guard.get());
    EXPECT_EQ(fov(cam).relayTo.size(), 1u);
    EXPECT_EQ(fov(guard).relayFrom.size(), 1u);
    EXPECT_TRUE(fov(guard).canSeeRelayed(thief.get()));
    // Read straight from the queue, as no frame has run since relay() that would let the planner
    // take the events.
    EXPECT_EQ(std::count_if(ai->triggerQueue.begin(), ai->triggerQueue.end(),
                            [&](const auto& e) { return e.name == "otherBecameVisible" && (*e.entities)[0] == guard; }),
              1);
    // 10 units away is out of the camera's range, and the camera's loss must reach the receiver.
    tf(thief).localPositionFromValues(10, 0);
    round();
    EXPECT_FALSE(fov(guard).canSee(thief.get()));
    tf(thief).localPositionFromValues(1, 0);
    round();
    EXPECT_TRUE(fov(guard).canSeeRelayed(thief.get())) << "later gains are relayed too";
    // Stopping unlinks both sides and drops the relayed record at once, although the camera still
    // sees the thief.
    relay(Value("cams"), false, guard.get());
    EXPECT_FALSE(fov(guard).canSee(thief.get()));
    EXPECT_TRUE(fov(cam).relayTo.empty());
    EXPECT_TRUE(fov(guard).relayFrom.empty());
}

TEST_F(Relays, StoppingLosesAlsoOwnSightingsWhichTheNextOwnTestGainsAgain) {
    auto cam = camera({0, 0});
    // From (0, 2) the thief at (1, 0) is about 2.24 away, inside the radius of 3, so the guard
    // sees it without help.
    auto guard = observer({0, 2}, {{"fov", Value(360)}, {"radius", Value(3)}});
    auto thief = target({1, 0});
    round();
    ASSERT_TRUE(fov(guard).canSeeNotRelayed(thief.get()));
    relay(Value("cams"), true, guard.get());
    EXPECT_TRUE(fov(guard).canSeeNotRelayed(thief.get())) << "an own sighting stays own";
    // The stop drops what the source sees from the receiver without asking whose sighting it was;
    // the guard's next own test brings it back as own.
    relay(Value("cams"), false, guard.get());
    EXPECT_FALSE(fov(guard).canSee(thief.get()));
    round();
    EXPECT_TRUE(fov(guard).canSeeNotRelayed(thief.get()));
}

TEST_F(Relays, ChainsPassSightOnAndMutualRelaysEnd) {
    auto a = camera({0, 0}, "a");
    auto b = observer({40, 0}, {{"fov", Value(360)}, {"radius", Value(3)}, {"group", Value("b")}});
    auto c = watcher();
    auto thief = target({1, 0});
    // The relays are set up before anyone sees the thief, so a single gain by `a` has to travel to
    // `b` and on to `c`.
    relay(Value("a"), true, b.get());
    relay(Value("b"), true, c.get());
    relay(Value("b"), true, a.get());  // b relays back to a: a cycle
    round();
    EXPECT_TRUE(fov(b).canSeeRelayed(thief.get()));
    EXPECT_TRUE(fov(c).canSeeRelayed(thief.get()));
    // The sighting that comes back round the cycle leaves a's own record as it is.
    EXPECT_TRUE(fov(a).canSeeNotRelayed(thief.get()));
    // The loss runs down the same chain as part of the removal, without another round.
    engine->removeEntity(thief.get());
    EXPECT_FALSE(fov(c).canSee(thief.get()));
}

TEST_F(Relays, AReceiverSeenByItsCameraGetsNoRecordOfItself) {
    auto cam = camera({0, 0});
    auto guard = observer({1, 0}, {{"fov", Value(360)}, {"radius", Value(3)}});
    // The marker makes the guard a target for the camera that relays to it. The camera has no
    // marker, so the guard sees nothing by itself and its records must stay empty.
    guard->add(Component::create<FieldOfViewMarkerComponent>());
    relay(Value("cams"), true, guard.get());
    round();
    ASSERT_TRUE(fov(cam).canSee(guard.get()));
    EXPECT_FALSE(fov(guard).canSee(guard.get()));
    EXPECT_TRUE(fov(guard).visibleEntities.empty());
}

TEST_F(Relays, NoGroupMatchesNothingAndTheEmptyGroupMatchesTheDefault) {
    auto plain = observer({0, 0}, {{"fov", Value(360)}, {"radius", Value(3)}});
    auto guard = watcher();
    // A null group must not fall back to the default, although `plain` has no group set.
    relay(Value(), true, guard.get());
    EXPECT_TRUE(fov(plain).relayTo.empty());
    relay(Value(""), true, guard.get());
    EXPECT_EQ(fov(plain).relayTo.size(), 1u);
    // Has a transform but no FieldOfViewComponent, so there are no records for a relay to fill.
    auto bare = placed({0, 0});
    engine->addEntity(bare.get());
    relay(Value(""), true, bare.get());
    EXPECT_EQ(fov(plain).relayTo.size(), 2u) << "a receiver without sight is listed, and gains nothing";
}

TEST_F(Relays, TheVocabularyIsRegisteredAndAnswersAsTheScriptsAsk) {
    // The guard sees the thief 1 unit away by itself, while seenByCam, 21 units away, can reach it
    // through the camera alone. This gives one own and one relayed sighting to ask about.
    auto guard = observer({0, 0}, {{"fov", Value(360)}, {"radius", Value(3)}}, 0, true);
    auto cam = camera({20, 0});
    auto thief = target({1, 0});
    auto seenByCam = target({21, 0});
    relay(Value("cams"), true, guard.get());
    round();
    const Value ignore = record({{"ignoreRelayed", Value(true)}});
    // Both lambdas dereference the lookup unchecked, so the name passed must be registered.
    auto cond = [&](const char* n, const Value& p, Entity* e) { return ai->conditionCallbacks.find(n)->second(p, e); };
    auto tcond = [&](const char* n, const Value& p, Entity* e, Entity* o) {
        return ai->triggerConditionCallbacks.find(n)->second(p, e, o);
    };
    // canSeeOther asks whether the first entity sees the second; otherCanSee turns the question
    // round. Without a second entity both answer false.
    EXPECT_TRUE(tcond("canSeeOther", {}, guard.get(), seenByCam.get()));
    EXPECT_FALSE(tcond("canSeeOther", ignore, guard.get(), seenByCam.get()));
    EXPECT_TRUE(tcond("canSeeOther", ignore, guard.get(), thief.get()));
    EXPECT_FALSE(tcond("canSeeOther", {}, guard.get(), nullptr));
    EXPECT_TRUE(tcond("otherCanSee", {}, thief.get(), guard.get()));
    EXPECT_FALSE(tcond("otherCanSee", {}, guard.get(), nullptr));
    EXPECT_FALSE(cond("canSeeTarget", {}, guard.get()));
    EXPECT_TRUE(cond("canNotSeeTarget", {}, guard.get())) << "no target";
    // With a relayed target, canSeeTarget holds, and with ignoreRelayed its opposite does.
    guard->get<AIComponent>()->targetEntity = seenByCam;
    EXPECT_TRUE(cond("canSeeTarget", {}, guard.get()));
    EXPECT_TRUE(cond("canNotSeeTarget", ignore, guard.get())) << "relayed sight counts as not seen";
    auto filter = ai->triggerCallbacks.find("otherBecameVisible")->second;
    // The filter refuses an event when ignoreRelayed is set and the payload says relayed; either
    // one alone lets it through.
    EXPECT_FALSE(filter(ignore, guard.get(), seenByCam.get(), record({{"relayed", Value(true)}})));
    EXPECT_TRUE(filter(ignore, guard.get(), thief.get(), record({{"relayed", Value(false)}})));
    EXPECT_TRUE(filter({}, guard.get(), seenByCam.get(), record({{"relayed", Value(true)}})));
    for (const char* name : {"targetBecameVisible", "targetBecameInVisible", "otherBecameInvisible", "otherGainedSight",
                             "otherLostSight"})
        EXPECT_NE(ai->triggerCallbacks.find(name), ai->triggerCallbacks.end()) << name;

    // Builds the step without running it: the node must carry the guard as receiver and false as
    // state, which makes it a stop.
    auto step = ai->stepCallbacks.find("stopReceivingFOV")->second(record({{"group", Value("cams")}}), guard.get(), nullptr);
    // The null check comes first, and the assertion ends the test before nodes[0] is read.
    ASSERT_TRUE(step && step->nodes.size() == 1);
    EXPECT_FALSE(step->needsPhysicalNode);
    auto& node = static_cast<SetRelayStateAINode&>(*step->nodes[0]);
    EXPECT_EQ(node.entity.get(), guard.get());
    EXPECT_FALSE(node.state);
    // toStep() turns the node back into a name and parameters, and the state of false must come
    // out as the stop name again.
    EXPECT_EQ(runtime::toString(runtime::getField(node.toStep(), "name")), "stopReceivingFOV");
    EXPECT_EQ(runtime::toString(runtime::getField(runtime::getField(node.toStep(), "params"), "group")), "cams");
}

}  // namespace
}  // namespace sight_test
