// Animation priorities: the chain that picks one request per frame, the aiming movement,
// holding times, overwrites, and a removed character's requests.
#include "SpriterFixture.h"

namespace spriter_testing {
namespace {

using rendering::AnimationPriorityComponent;
using rendering::AnimationPrioritySystem;

class AnimationPriorityTest : public SpriterTest {
protected:
    void SetUp() override {
        SpriterTest::SetUp();
        std::string body;
        for (const char* name : {"p_idle", "p_walk", "p_walkAim", "p_aim", "p_wave", "p_think", "shoot", "p_shoot"})
            body += oneImage(name, 1000);
        load("people.scml", document({{"person", body}}));
        priorities = runtime::make<AnimationPrioritySystem>();
        engine->addSystem(priorities.get(), 14, &game);
        auto fields = runtime::newRecord();
        fields->set("animationPrefix", "p");
        person = character("person", fields);
        person->add(Component::create<AnimationPriorityComponent>());
        s().playAnim("think");
    }
    SpriterComponent& s() { return spriter(person); }
    AnimationPriorityComponent& a() { return *person->get<AnimationPriorityComponent>(); }
    const std::string& playing() { return s().scml->currentAnimation(); }

    Ref<AnimationPrioritySystem> priorities;
    Ref<Entity> person;
};

TEST_F(AnimationPriorityTest, PlaysTheFirstRequestOfTheChain) {
    struct Case {
        const char* action;
        const char* movement;
        const char* weapon;
        const char* idle;
        const char* plays;
    };
    const Case cases[] = {
        {"", "", "", "", "p_idle"},
        {"", "", "", "think", "p_think"},
        {"", "", "aim", "think", "p_aim"},
        {"", "walk", "aim", "think", "p_walkAim"},
        {"", "walk", "reload", "", "p_walk"},  // another weapon request leaves the movement alone
        {"shoot", "walk", "aim", "think", "shoot"},  // an action plays without the prefix
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]) << ": " << c.action);
        a().setAction(c.action);
        a().setMovement(c.movement);
        a().setWeaponHandling(c.weapon);
        a().setIdleAction(c.idle);
        frame(0.1);
        EXPECT_EQ(playing(), c.plays) << c.plays;
        // Requests without a delay last one update.
        EXPECT_TRUE(a().action.empty() && a().movement.empty() && a().weaponHandling.empty() && a().idleAction.empty());
    }
}

TEST_F(AnimationPriorityTest, HoldsARequestForItsDelay) {
    ASSERT_TRUE(a().setMovement("walk", 0.5));
    for (double left : {0.3, 0.1, 0.0}) {
        SCOPED_TRACE(::testing::Message() << "left " << left);
        frame(0.2);
        EXPECT_NEAR(a().movementDelay, left, 1e-12);
        EXPECT_EQ(playing(), "p_walk");
    }
    EXPECT_EQ(a().movement, "");  // cleared in the third update, shown in all three

    ASSERT_TRUE(a().setAction("wave", 2.0));
    frame(0.5);
    EXPECT_EQ(playing(), "p_walk");  // no "wave" without the prefix: refused, the old one plays
    EXPECT_FALSE(a().setAction("shoot"));
    EXPECT_EQ(a().action, "wave");
    s().advanceTime(300);
    ASSERT_TRUE(a().setAction("shoot", 2.0, true));
    frame(0.1);
    EXPECT_EQ(playing(), "shoot");
    s().advanceTime(300);
    // An overwrite of any slot restarts whatever is chosen.
    ASSERT_TRUE(a().setMovement("walk", 0, true));
    EXPECT_TRUE(a().overwriteCurrent);
    frame(0.1);
    EXPECT_EQ(playing(), "shoot");
    EXPECT_EQ(s().timeMS, 0);  // restarted after this frame's step: sampled from the next
    EXPECT_FALSE(a().overwriteCurrent);

    engine->removeEntity(person.get());
    EXPECT_TRUE(a().action.empty() && a().movement.empty());
    EXPECT_EQ(a().actionDelay, 0);
}

}  // namespace
}  // namespace spriter_testing
