// Suspicion: the components' defaults and level rule, the growth rates, the event timeline,
// the floor raised by increasers, and the suspects that lack what the growth reads.
#include <cmath>

#include "ReactionsFixture.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "heist/components/DisguiseComponent.h"
#include "heist/components/SpecialActionComponent.h"
#include "heist/game/SuspicionSystem.h"

namespace reactions_test {
namespace {

using vesker::components::SpecialActionComponent;
using vesker::game::EyewitnessComponent;
using vesker::game::SuspectComponent;
using vesker::game::SuspicionIncreaserComponent;
using vesker::game::SuspicionIncreaserSystem;
using vesker::game::SuspicionSystem;

TEST(SuspicionComponents, DefaultsTextsAndTheLevelRule) {
    vesker::game::registerReactionClasses();
    auto w = Component::create<EyewitnessComponent>();
    EXPECT_EQ(w->growthRate, 1.0);
    EXPECT_EQ(w->shrinkRate, 0.2);
    EXPECT_EQ(w->closeDistanceSuspectRate, 2.0);
    EXPECT_EQ(w->farDistanceSuspectRate, 0.25);
    EXPECT_EQ(w->get_currentLevel(), 0);
    EXPECT_TRUE(w->suspects->items.empty());
    EXPECT_TRUE(w->hardSuspicionTargets->items.empty());
    EXPECT_FALSE(w->witnessIndicator);
    // Every write adds its change to delta; writes by name run the setter too.
    runtime::setField(Value(w), "currentLevel", Value(0.3));
    w->set_currentLevel(0.5);
    w->delta = 0;
    w->set_currentLevel(0.4);
    EXPECT_NEAR(w->delta, -0.1, 1e-12);
    w->set_currentLevel(0.3);
    w->delta = 0;
    w->set_currentLevel(0.5);
    w->set_currentLevel(0.4);
    EXPECT_NEAR(w->delta, 0.1, 1e-12);
    EXPECT_EQ(w->toString(), "Suspicion level: 0.4");
    runtime::setField(Value(w), "flashSmallWitnessIcon", Value(true));
    EXPECT_TRUE(w->flashSmallWitnessIcon);
    EXPECT_EQ(Component::create<SuspectComponent>()->toString(), "Suspect");
    EXPECT_EQ(Component::create<SuspicionIncreaserComponent>(Value(record({{"increaseAmount", Value(0.6)}})))->toString(),
              "Suspicion Increaser: 0.6");
}

class Suspicion : public ReactionsFixture {
protected:
    void SetUp() override {
        ReactionsFixture::SetUp();
        add(system);
        add(increasers);
    }
    Ref<Entity> witness(Vec2 at = {0, 0}, Fields fields = {}) {
        auto e = placed(at);
        with<FieldOfViewComponent>(e);
        with<EyewitnessComponent>(e, fields);
        with<AIComponent>(e);
        engine->addEntity(e.get());
        return e;
    }
    // A suspect in view of `w` with equipped items of the suspiciousness (none for 0).
    Ref<Entity> suspect(const Ref<Entity>& w, Vec2 at, double equipment = 0) {
        auto e = placed(at);
        with<SuspectComponent>(e);
        if (equipment > 0) equip(e, "crowbar", equipment);
        engine->addEntity(e.get());
        sees(w, e);
        return e;
    }
    static EyewitnessComponent& eye(const Ref<Entity>& e) { return *e->get<EyewitnessComponent>(); }
    double afterOneSecond(const Ref<Entity>& w) {
        for (int i = 0; i < 10; ++i) system->update(0.1);
        return eye(w).get_currentLevel();
    }

    Ref<SuspicionSystem> system = runtime::make<SuspicionSystem>();
    Ref<SuspicionIncreaserSystem> increasers = runtime::make<SuspicionIncreaserSystem>();
};

TEST_F(Suspicion, GrowthRatesByEquipmentDistanceHotspotAndDisguise) {
    struct Case {
        const char* what;
        double distance;
        double expected;  // per second
    };
    for (const Case& c : {Case{"close", 0.5, 1.0}, Case{"at 1 unit", 1, 0.5}, Case{"at 2", 2, 0.5},
                          Case{"at 3", 3, 0.5}, Case{"far", 4, 0.125}}) {
        auto w = witness();
        suspect(w, {c.distance, 0}, 0.5);
        EXPECT_NEAR(afterOneSecond(w), c.expected, 1e-9) << c.what;
        engine->removeEntity(w.get());
    }
    // A hotspot of 0.3 alone: suspicious, at the largest of the touched hotspots.
    auto w = witness();
    auto s = suspect(w, {2, 0});
    auto& collider = with<tarnwick::engine::physics::ColliderComponent>(s);
    auto cold = placed({2, 0}), hot = placed({2, 0});
    with<tarnwick::engine::navigation::HotspotComponent>(cold).suspiciousness = 0.1;
    with<tarnwick::engine::navigation::HotspotComponent>(hot).suspiciousness = 0.3;
    collider.collidingWithEntities = {cold.get(), hot.get()};
    EXPECT_NEAR(afterOneSecond(w), 0.3, 1e-9);
    // Two suspects add their own shares; a disguise multiplies one.
    auto two = witness();
    suspect(two, {2, 0}, 0.2);
    auto disguised = suspect(two, {2, 1}, 0.4);
    auto cloak = Entity::construct();
    with<vesker::components::ItemComponent>(cloak, {{"type", Value("disguise")}, {"name", Value("cloak")}});
    with<vesker::components::DisguiseComponent>(cloak, {{"inDisguise", Value(true)}, {"suspiciousnessMultiplier", Value(0.5)}});
    disguised->get<vesker::components::InventoryComponent>()->addItem(cloak.get());
    EXPECT_NEAR(afterOneSecond(two), 0.2 + 0.2, 1e-9);
}

TEST_F(Suspicion, TheEventTimelineOfAWitness) {
    auto w = witness({0, 0}, {{"shrinkRate", Value(0.5)}});
    auto s = suspect(w, {2, 0}, 0.5);  // 0.5 per second
    const std::vector<Ref<Entity>> who{w, s};
    const std::vector<std::string> names{"w", "s"};
    system->update(0.1);
    EXPECT_EQ(events(who, names), std::vector<std::string>{"startedWitnessingSuspiciousBehavior w s"});
    for (int i = 0; i < 8; ++i) system->update(0.1);  // 0.45: crosses 0.4 at 0.05 per frame < 0.6 × 0.1
    EXPECT_EQ(events(who, names), std::vector<std::string>{"witnessingSuspiciousBehaviorHalfway w s"});
    for (int i = 0; i < 20 && eye(w).get_currentLevel() < 1; ++i) system->update(0.1);
    EXPECT_DOUBLE_EQ(eye(w).get_currentLevel(), 1.0);
    EXPECT_EQ(events(who, names), std::vector<std::string>{"witnessedSuspiciousBehavior w s"});
    EXPECT_EQ(eye(w).suspects->length(), 1);
    EXPECT_EQ(s->get<SuspectComponent>()->eyewitnesses->length(), 1);
    EXPECT_EQ(s->get<SuspectComponent>()->suspectedBy->length(), 1);
    // Fully witnessed: ignored from now on, so the level fades; the stop goes to every AI entity.
    system->update(0.1);
    EXPECT_NEAR(eye(w).get_currentLevel(), 0.95, 1e-9);
    EXPECT_EQ(events(who, names), std::vector<std::string>{"stoppedWitnessingSuspiciousBehavior * s"});
    system->update(0.1);
    EXPECT_TRUE(events(who, names).empty());  // only at the first falling update
    // Paused: nothing changes.
    system->update(0);
    EXPECT_NEAR(eye(w).get_currentLevel(), 0.9, 1e-9);
    // Another witness still reacts to the suspect.
    auto other = witness();
    sees(other, s);
    system->update(0.1);
    EXPECT_GT(eye(other).get_currentLevel(), 0);
}

TEST_F(Suspicion, FastGrowthRaisesNoHalfwayEventAndAFallRestartsTheWitnessing) {
    auto w = witness();
    auto s = suspect(w, {0.5, 0}, 0.3);  // 0.6 per second, close
    const std::vector<Ref<Entity>> who{w, s};
    const std::vector<std::string> names{"w", "s"};
    for (int i = 0; i < 5; ++i) system->update(0.1);  // past 0.4 at 0.06 per frame
    EXPECT_EQ(events(who, names), std::vector<std::string>{"startedWitnessingSuspiciousBehavior w s"});
    losesSight(w, s);
    system->update(0.1);
    sees(w, s);
    system->update(0.1);  // the previous update fell: started again
    EXPECT_EQ(events(who, names), (std::vector<std::string>{"stoppedWitnessingSuspiciousBehavior * s",
                                                            "startedWitnessingSuspiciousBehavior w s"}));
}

TEST_F(Suspicion, IncreasersRaiseTheFloorOnceEach) {
    auto w = witness();
    eye(w).set_currentLevel(0.2);
    auto first = placed({1, 0}), second = placed({1, 1}), empty = placed({1, 2});
    with<SuspicionIncreaserComponent>(first, {{"increaseAmount", Value(0.6)}});
    with<SuspicionIncreaserComponent>(second, {{"increaseAmount", Value(0.6)}});
    with<SuspicionIncreaserComponent>(empty);
    for (auto& e : {first, second, empty}) engine->addEntity(e.get());
    EXPECT_TRUE(first->has<tarnwick::engine::game::FieldOfViewMarkerComponent>());  // can be seen
    const std::vector<Ref<Entity>> who{w, first, second};
    const std::vector<std::string> names{"w", "first", "second"};
    sees(w, first);
    system->update(0.1);
    EXPECT_DOUBLE_EQ(eye(w).get_currentLevel(), 0.6);
    EXPECT_DOUBLE_EQ(eye(w).hardSuspicionAmount, 0.6);
    EXPECT_NEAR(eye(w).delta, 0.6 + 0.4, 1e-12);  // the new floor on top of the level's change
    EXPECT_EQ(events(who, names), std::vector<std::string>{"foundSuspiciousSubject w first"});
    for (int i = 0; i < 20; ++i) system->update(0.1);
    EXPECT_DOUBLE_EQ(eye(w).get_currentLevel(), 0.6);  // never below the floor
    EXPECT_TRUE(events(who, names).empty());
    sees(w, second);
    sees(w, empty);
    system->update(0.1);
    EXPECT_DOUBLE_EQ(eye(w).get_currentLevel(), 1.0);
    EXPECT_EQ(events(who, names), (std::vector<std::string>{"tooManySuspiciousObjectsSeen w second",
                                                            "tooManySuspiciousObjectsSeen w ?"}));
    EXPECT_EQ(eye(w).hardSuspicionTargets->length(), 3);  // the empty one counted in too
}

// A suspect suspicious by a hotspot alone has neither a special action nor an inventory: it
// adds the hotspot's share (no disguise factor) instead of stopping the update.
TEST_F(Suspicion, ASuspectWithoutSpecialActionOrInventoryAddsNothingFromThem) {
    auto w = witness();
    auto s = suspect(w, {2, 0});
    auto spot = placed({2, 0});
    with<tarnwick::engine::navigation::HotspotComponent>(spot).suspiciousness = 0.4;
    with<tarnwick::engine::physics::ColliderComponent>(s).collidingWithEntities = {spot.get()};
    EXPECT_NEAR(afterOneSecond(w), 0.4, 1e-9);
    // A running special action counts; one with time left 0 still adds its suspiciousness.
    auto acting = witness();
    auto actor = suspect(acting, {2, 0});
    auto& action = with<SpecialActionComponent>(actor);
    action.currentSuspiciousness = 0.3;
    action.timeLeft = 5;
    EXPECT_NEAR(afterOneSecond(acting), 0.3, 1e-9);
}

// Every level has a planner: a suspicion system without one is a scene left incomplete, and
// it stops as it starts, naming both.
TEST_F(Suspicion, WithoutAPlannerTheSystemStopsNamingBoth) {
    engine->removeSystem(ai.get());
    auto lone = runtime::make<SuspicionSystem>();
    engine->removeSystem(system.get());
    EXPECT_DEATH(add(lone), "a required system is not in the engine: .*AISystem, which .*SuspicionSystem cannot work without");
}

TEST_F(Suspicion, ADisabledWitnessIsFrozen) {
    auto w = witness();
    suspect(w, {2, 0}, 0.5);
    system->update(0.1);
    eye(w).set_enabled(false);
    const double level = eye(w).get_currentLevel(), delta = eye(w).delta;
    system->update(0.1);
    EXPECT_EQ(eye(w).get_currentLevel(), level);
    EXPECT_EQ(eye(w).delta, delta);
}

}  // namespace
}  // namespace reactions_test
