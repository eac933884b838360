// Intimidation: the components' angle and level rules, who is held at the edges of reach, the
// surrender and its shouts, the decay and the end of a surrender, and the pairing of both sides.
#include <cmath>
#include <numbers>

#include "ReactionsFixture.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/SelectableComponent.h"
#include "heist/components/AIPlanVisualizationComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/game/IntimidatedSystem.h"
#include "heist/game/EntityLists.h"
#include "heist/game/IntimidatorSystem.h"

namespace reactions_test {
namespace {

using vesker::game::IntimidatedComponent;
using vesker::game::IntimidatedSystem;
using vesker::game::IntimidatorComponent;
using vesker::game::IntimidatorSystem;

// The angle is given in degrees and kept in radians in _radAngle, so 90 is stored as pi/2 and
// get_angle turns it back. A component made without fields reads 180.
TEST(IntimidationComponents, AngleInDegreesLevelWithDeltaAndOwnLists) {
    vesker::game::registerReactionClasses();
    auto narrow = Component::create<IntimidatorComponent>(Value(record({{"angle", Value(90)}})));
    EXPECT_DOUBLE_EQ(narrow->_radAngle, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(narrow->get_angle(), 90);
    runtime::setField(Value(narrow), "angle", Value(45));  // by name through the setter
    EXPECT_DOUBLE_EQ(narrow->_radAngle, std::numbers::pi / 4);
    auto wide = Component::create<IntimidatorComponent>();
    EXPECT_DOUBLE_EQ(wide->get_angle(), 180);
    // Components must not share their lists, or a character held by one crew member would also
    // show up as held by another.
    EXPECT_NE(wide->equipmentTypes.get(), narrow->equipmentTypes.get());
    EXPECT_NE(wide->intimidates.get(), narrow->intimidates.get());
    EXPECT_EQ(wide->toString(), "Intimidation power: 0.1");
    auto m = Component::create<IntimidatedComponent>();
    m->set_intimidationLevel(0.3);
    runtime::setField(Value(m), "intimidationLevel", Value(0.1));
    // delta holds the net change, not the last one: from 0 to 0.3 and then to 0.1 gives 0.3 - 0.2
    // = 0.1, where the last change alone would be -0.2.
    EXPECT_NEAR(m->delta, 0.1, 1e-12);
    m->set_intimidationLevel(1.5);  // stored as given
    EXPECT_EQ(m->toString(), "Intimidated, level: 1.5");
}

// Drives the two systems directly through step, without an engine update. A test writes sight with
// sees or losesSight, steps, and reads the pairing from both ends; planner events pile up in ai
// until events empties the queue.
class Intimidation : public ReactionsFixture {
protected:
    void SetUp() override {
        // The base setup registers the classes and prepares game, which add passes to the engine,
        // so it has to come before both systems.
        ReactionsFixture::SetUp();
        add(intimidated);
        add(intimidator);
    }
    // A crew member at `at` facing up (rotation 0), armed unless told otherwise.
    Ref<Entity> crew(Vec2 at, Fields fields = {}, bool armed = true) {
        auto e = placed(at);
        with<FieldOfViewComponent>(e);
        // Unarmed crew get an inventory as well, so a test without a gun is about the missing
        // weapon and not about a missing component.
        with<vesker::components::InventoryComponent>(e);
        with<IntimidatorComponent>(e, fields);
        // Holds the weapon of the latest armed crew member; another armed one replaces it.
        if (armed) gun = equip(e, "weapon");
        engine->addEntity(e.get());
        return e;
    }
    Ref<Entity> npc(Vec2 at) {
        auto e = placed(at);
        with<IntimidatedComponent>(e);
        with<AIComponent>(e);
        engine->addEntity(e.get());
        return e;
    }
    void step(double dt = 0.1) {
        // Levels move before sight is looked at, so a holder taken or released in this step counts
        // for the rise or decay from the next step on.
        intimidated->update(dt);
        intimidator->update(dt);
    }
    static IntimidatedComponent& mood(const Ref<Entity>& e) { return *e->get<IntimidatedComponent>(); }
    // The pairing is stored twice, in the crew member's intimidates and in the character's
    // intimidators. holds and heldBy read one side each, so a pair left half undone is noticed.
    static bool holds(const Ref<Entity>& crew, const Ref<Entity>& npc) {
        return vesker::game::lists::has(crew->get<IntimidatorComponent>()->intimidates.get(), npc.get());
    }
    static bool heldBy(const Ref<Entity>& npc, const Ref<Entity>& crew) {
        return vesker::game::lists::has(npc->get<IntimidatedComponent>()->intimidators.get(), crew.get());
    }

    Ref<IntimidatedSystem> intimidated = runtime::make<IntimidatedSystem>();
    Ref<IntimidatorSystem> intimidator = runtime::make<IntimidatorSystem>();
    Ref<Entity> gun;
};

TEST_F(Intimidation, WhoIsHeldAtTheEdgesOfReach) {
    struct Case {
        const char* what;
        Fields crewFields;
        Vec2 at;
        bool relayed;
        bool armedNpc;
        bool held;
    };
    const double r = 0.9;
    // Degrees clockwise from straight up, the way the crew member faces: 0 gives {0, 0.9} and 50
    // gives about {0.69, 0.58}.
    const auto deg = [r](double a) { return Vec2{r * std::sin(a * std::numbers::pi / 180), r * std::cos(a * std::numbers::pi / 180)}; };
    // The angle is the largest turn away from the facing direction, not the width of the cone:
    // 44.9 passes a limit of 45, 50 does not, and the default of 180 reaches straight behind. The
    // range is inclusive. The relayed and the armed character stand close and straight ahead, so
    // only the named condition can keep them from being held.
    const Case cases[] = {
        {"behind, default cone", {}, {0, -0.5}, false, false, true},
        {"at 44.9 of 45 degrees", {{"angle", Value(45)}}, deg(44.9), false, false, true},
        {"at 50 of 45 degrees", {{"angle", Value(45)}}, deg(50), false, false, false},
        {"at exactly the range", {{"range", Value(0.9)}}, {0, 0.9}, false, false, true},
        {"just beyond the range", {{"range", Value(0.9)}}, {0, 0.9001}, false, false, false},
        {"seen through a relay", {}, {0, 0.5}, true, false, false},
        {"an armed guard", {}, {0, 0.5}, false, true, false},
    };
    for (const Case& c : cases) {
        auto i = crew({0, 0}, c.crewFields);
        auto n = npc(c.at);
        // npc gives no inventory, so equip adds one along with the weapon, before the step looks
        // at the character.
        if (c.armedNpc) equip(n, "weapon");
        sees(i, n, c.relayed);
        step();
        EXPECT_EQ(holds(i, n), c.held) << c.what;
        EXPECT_EQ(heldBy(n, i), c.held) << c.what;
        EXPECT_EQ(mood(n).hasBeenIntimidated, c.held) << c.what;
        engine->removeEntity(i.get());
        engine->removeEntity(n.get());
    }
    // Unarmed: nobody is held, even right in front.
    auto unarmed = crew({0, 0}, {}, false);
    auto n = npc({0, 0.5});
    sees(unarmed, n);
    step();
    EXPECT_FALSE(holds(unarmed, n));
}

TEST_F(Intimidation, SurrenderAddsTheComponentsAndTheFlagAndShoutsOnce) {
    auto i = crew({0, 0});
    auto a = npc({0, 0.5}), b = npc({0.3, 0.5});
    // Only a has command parameters set here; both must still end up with the same components.
    mood(a).userCommandParameters = Value(record({}));
    sees(i, a);
    sees(i, b);
    step();
    for (const auto& n : {a, b}) {
        SCOPED_TRACE(n == a ? "a" : "b");
        // Being taken sets the level to 1 within that one step; it does not climb there.
        EXPECT_DOUBLE_EQ(mood(n).get_intimidationLevel(), 1.0);
        EXPECT_TRUE(n->has<vesker::control::UserCommandComponent>());
        EXPECT_TRUE(n->has<tarnwick::engine::control::ClickableComponent>());
        EXPECT_TRUE(n->has<tarnwick::engine::control::SelectableComponent>());
        EXPECT_TRUE(n->has<vesker::components::AIPlanVisualizationComponent>());
        EXPECT_TRUE(n->get<AIComponent>()->isFlagSet("intimidated"));
        EXPECT_EQ(n->get<AIComponent>()->targetEntity.get(), i.get());
    }
    auto queued = events({i, a, b}, {"i", "a", "b"});
    // Flag changes are left out, as the list is about targets and shouts. Two characters taken in
    // the same step give one shout, received by i without a triggering entity.
    std::erase_if(queued, [](const std::string& e) { return e.starts_with("flagChanged"); });
    EXPECT_EQ(queued, (std::vector<std::string>{"gotTarget a i", "gotTarget b i", "intimidatesFirst i -"}));
    EXPECT_DOUBLE_EQ(i->get<IntimidatorComponent>()->intimidateShoutDelay, 1.5);
}

TEST_F(Intimidation, ShoutsWaitForTheDelayAndPauseStandsStill) {
    auto i = crew({0, 0});
    auto first = npc({0, 0.5});
    sees(i, first);
    step();
    // Reading empties the queue, so a call returns just the shouts since the previous one.
    auto shouts = [&] {
        std::vector<std::string> out;
        for (const auto& e : events({i}, {"i"}))
            if (e.starts_with("intimidates")) out.push_back(e);
        return out;
    };
    EXPECT_EQ(shouts(), std::vector<std::string>{"intimidates i -"});
    step(0);  // paused: no level and no delay changes
    EXPECT_DOUBLE_EQ(i->get<IntimidatorComponent>()->intimidateShoutDelay, 1.5);
    EXPECT_DOUBLE_EQ(mood(first).get_intimidationLevel(), 1.0);
    // These steps bring the delay from 1.5 to about 0.5, the step that takes early leaves 0.4, and
    // four more use it up, so the step that takes late can shout again.
    for (int k = 0; k < 10; ++k) step();  // 1 s after the shout
    auto early = npc({0.2, 0.5});
    sees(i, early);
    step();
    EXPECT_TRUE(shouts().empty());
    for (int k = 0; k < 4; ++k) step();  // 1.5 s
    auto late = npc({-0.2, 0.5});
    sees(i, late);
    step();
    EXPECT_EQ(shouts(), std::vector<std::string>{"intimidates i -"});
}

TEST_F(Intimidation, ASurrenderDecaysInFiveSecondsAndEndsOnce) {
    auto i = crew({0, 0});
    auto n = npc({0, 0.5});
    mood(n).intimidatedIndicatorDefinition = Value();
    // The end of the surrender removes this component too, although the surrender did not bring
    // it.
    with<tarnwick::engine::control::ClickableComponent>(n);  // its own, from its definition
    sees(i, n);
    step();
    losesSight(i, n);
    step();  // let go; the surrender stays
    EXPECT_FALSE(holds(i, n));
    EXPECT_FALSE(heldBy(n, i));
    EXPECT_TRUE(n->get<AIComponent>()->isFlagSet("intimidated"));
    // The step that let go already lowered the level, since levels move first. That makes 49 steps
    // of 0.1 s with about 0.02 of the level left, and the fiftieth ends it.
    for (int k = 0; k < 48; ++k) step();  // 4.9 s of decay
    EXPECT_GT(mood(n).get_intimidationLevel(), 0);
    EXPECT_TRUE(n->has<vesker::control::UserCommandComponent>());
    step();
    EXPECT_EQ(mood(n).get_intimidationLevel(), 0);
    EXPECT_TRUE(mood(n).hasDroppedToZero);
    EXPECT_FALSE(n->has<vesker::control::UserCommandComponent>());
    EXPECT_FALSE(n->has<tarnwick::engine::control::ClickableComponent>());
    EXPECT_FALSE(n->has<tarnwick::engine::control::SelectableComponent>());
    EXPECT_FALSE(n->has<vesker::components::AIPlanVisualizationComponent>());
    EXPECT_FALSE(n->get<AIComponent>()->isFlagSet("intimidated"));
    // The last frame is cut at 0: from 0.05 a frame of 0.5 s gives delta −0.05.
    mood(n).set_intimidationLevel(0.05);
    // The update starts delta afresh, or the 0.05 just set would cancel the fall and leave 0. At a
    // fifth of the full level a second, 0.5 s would take 0.1, but only the 0.05 that was there
    // counts.
    intimidated->update(0.5);
    EXPECT_EQ(mood(n).get_intimidationLevel(), 0);
    EXPECT_NEAR(mood(n).delta, -0.05, 1e-12);
}

TEST_F(Intimidation, OnlyHoldersStrongerThanTheWillpowerRaiseALevelAtZero) {
    auto one = crew({0, 0});
    auto n = npc({0, 0.5});
    sees(one, n);
    step();
    // Sets the state after a finished surrender by hand, in place of five seconds of steps, with
    // the holder still paired.
    mood(n).set_intimidationLevel(0);
    mood(n).hasDroppedToZero = true;
    step();
    EXPECT_EQ(mood(n).get_intimidationLevel(), 0);  // 0.1 is not above 0.2
    // The powers of the holders add up: neither 0.1 nor 0.15 exceeds 0.2, but 0.25 does, by 0.05 a
    // second or 0.005 in a step of 0.1 s.
    auto two = crew({0.1, 0}, {{"power", Value(0.15)}});
    sees(two, n);
    for (int k = 0; k < 20; ++k) step();  // 0.25 together: rises by 0.005 a frame, surrenders again above 0.1
    EXPECT_GT(mood(n).get_intimidationLevel(), 0.1);
    EXPECT_FALSE(mood(n).hasDroppedToZero);
    EXPECT_TRUE(n->get<AIComponent>()->isFlagSet("intimidated"));
}

// Letting go takes both sides of the pairing apart even while the character's component is
// disabled, so the holder's power does not count once it is enabled again.
TEST_F(Intimidation, LettingGoAlwaysUnpairsBothSides) {
    auto i = crew({0, 0});
    auto n = npc({0, 0.5});
    sees(i, n);
    step();
    // Without a pair to begin with, the checks after the release would pass for nothing, so the
    // test stops here.
    ASSERT_TRUE(heldBy(n, i));
    mood(n).set_enabled(false);
    losesSight(i, n);
    step();
    EXPECT_FALSE(holds(i, n));
    EXPECT_FALSE(heldBy(n, i));
    // Disarming releases everyone at once, the surrender left in place.
    mood(n).set_enabled(true);
    sees(i, n);
    step();
    ASSERT_TRUE(heldBy(n, i));
    mood(n).set_enabled(false);
    // i still sees n, so the release can only come from the missing weapon.
    i->get<vesker::components::InventoryComponent>()->removeItem(gun.get());
    step();
    EXPECT_FALSE(holds(i, n));
    EXPECT_FALSE(heldBy(n, i));
    EXPECT_TRUE(mood(n).hasBeenIntimidated);
}

// Removing an entity unpairs it at once, with no step in between. A character that leaves loses
// its UserCommandComponent, while the one held by a leaving crew member keeps its surrender.
TEST_F(Intimidation, LeavingTheEngineReleasesBothWays) {
    auto i = crew({0, 0});
    auto n = npc({0, 0.5});
    sees(i, n);
    step();
    engine->removeEntity(n.get());
    EXPECT_FALSE(holds(i, n));
    EXPECT_TRUE(mood(n).intimidators->items.empty());
    EXPECT_FALSE(n->has<vesker::control::UserCommandComponent>());
    auto other = npc({0, 0.5});
    sees(i, other);
    step();
    engine->removeEntity(i.get());
    EXPECT_FALSE(heldBy(other, i));
    EXPECT_TRUE(mood(other).hasBeenIntimidated);  // not undone
}

}  // namespace
}  // namespace reactions_test
