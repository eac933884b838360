// The steering component: modes, the prioritised force budget, heap order and commands.
#include <string>
#include <vector>

#include "ecs/core/Entity.h"
#include "engine/steering/AlignBehavior.h"
#include "engine/steering/ArriveBehavior.h"
#include "engine/steering/CollisionAvoidanceBehavior.h"
#include "engine/steering/FaceBehavior.h"
#include "engine/steering/HumanFilter.h"
#include "engine/steering/PathFollowingBehavior.h"
#include "engine/steering/SeekBehavior.h"
#include "engine/steering/SteeringClasses.h"
#include "engine/steering/SteeringComponent.h"
#include "engine/steering/WanderBehavior.h"
#include "runtime/GeomValues.h"
#include "runtime/Trace.h"
#include "SteeringTestUtil.h"

namespace steering_test {
namespace {

using runtime::Ref;

// A behaviour with a fixed answer that counts its calls.
class Fixed : public SteeringBehavior {
    QUENDREL_CLASS(Fixed)
public:
    // Handed back unchanged on each call; left empty, it makes a behaviour that has nothing to
    // contribute.
    MaybeOutput answer;
    int calls = 0;
    MaybeOutput calculate(const SteeringInput&) override {
        // The count shows how far the component's walk came: a behaviour the walk did not reach
        // stays at 0.
        ++calls;
        return answer;
    }
};
// Adds a class identity of its own and nothing else; answer, calls and calculate() are inherited
// from Fixed.
class FixedToo : public Fixed {
    QUENDREL_CLASS(FixedToo)
};
class FixedThree : public Fixed {
    QUENDREL_CLASS(FixedThree)
};
QUENDREL_DEFINE_CLASS(Fixed, "steering_test.Fixed", &SteeringBehavior::staticClass(), [](auto&) {})
QUENDREL_DEFINE_CLASS(FixedToo, "steering_test.FixedToo", &Fixed::staticClass(), [](auto&) {})
QUENDREL_DEFINE_CLASS(FixedThree, "steering_test.FixedThree", &Fixed::staticClass(), [](auto&) {})

class SteeringComponentTest : public testing::Test {
protected:
    // gtest runs this before each test of the fixture, so the registration has to stand being
    // repeated within one process.
    void SetUp() override { registerSteeringClasses(); }

    // Builds a behaviour of class T, sets its answer and weight and hands it to the component. The
    // returned pointer owns nothing: the local Ref ends with the function, so the pointer is good
    // only while the component holds the behaviour, that is until a clear() or until another
    // behaviour of the same class takes its place.
    template <class T = Fixed>
    T* fixed(SteeringComponent& c, MaybeOutput answer, double weight = 1) {
        auto b = runtime::make<T>();
        b->answer = answer;
        b->weight = weight;
        c.add(b.get());
        return b.get();
    }
    // Lists the short class names in slot order, which is also the order in which calculate() asks
    // the behaviours.
    static std::vector<std::string> walkOrder(const SteeringComponent& c) {
        std::vector<std::string> names;
        for (const auto& b : c.behaviors) names.emplace_back(b->getClass()->shortName());
        return names;
    }
    // Keeps the slot order too, so an expected list has to name the avoidance pair before the
    // movement behaviour: with default priorities the pair holds slots 1 and 2.
    static std::vector<std::string> enabled(SteeringComponent& c) {
        std::vector<std::string> names;
        for (const auto& b : c.behaviors)
            if (b->enabled) names.emplace_back(b->getClass()->shortName());
        return names;
    }
    using Names = std::vector<std::string>;
    static constexpr const char* kWall = "WallAndObstacleAvoidanceBehavior";
    static constexpr const char* kCollision = "CollisionAvoidanceBehavior";
};

TEST_F(SteeringComponentTest, DefaultModesAndEveryBehaviourDisabled) {
    auto c = SteeringComponent::create();
    EXPECT_EQ(c->get_currentMode(), "walk");
    // Compared by address: a component without modes of its own points at the shared static
    // definitions instead of holding copies. Writing through currentModeDef would therefore change
    // the mode for other components as well.
    EXPECT_EQ(c->currentModeDef.get(), &SteeringComponent::walkDefaults());
    EXPECT_EQ(c->modes.at("run").get(), &SteeringComponent::runDefaults());
    EXPECT_EQ(SteeringComponent::walkDefaults().maxSpeed, 10);
    EXPECT_EQ(SteeringComponent::walkDefaults().stepInterval, 0.45);
    EXPECT_EQ(SteeringComponent::runDefaults().maxSpeed, 20);
    EXPECT_EQ(SteeringComponent::runDefaults().stepInterval, 0.375);
    EXPECT_TRUE(enabled(*c).empty());
    // The human filter is looked up separately from the behaviours and is on from the start,
    // although no behaviour is.
    ASSERT_NE(c->getFilterByType(HumanFilter::staticClass()), nullptr);
    EXPECT_TRUE(c->getFilterByType(HumanFilter::staticClass())->enabled);
    c->followPath(Vec2(1, 2), Vec2(3, 4));
    // The text follows an order of its own: the path comes first and wall avoidance last, while in
    // the queue wall avoidance holds the first slot.
    EXPECT_EQ(c->toString(),
              "Steering: \n    Path, enabled: true, from: { x: 1 y: 2 }, to: { x: 3 y: 4 }\n"
              "   CollisionAvoidance, enabled: true\n   WallAndObstacleAvoidance, enabled: true");
}

TEST_F(SteeringComponentTest, DefinedModesMergeOverTheDefaultsWithoutChangingThem) {
    auto c = SteeringComponent::create(record({
        {"modes", record({{"run", record({{"maxSpeed", 15}})}, {"sneak", record({{"maxSpeed", 4}})}})},
        {"currentMode", "sneak"},
    }));
    const MovementModeDefinition& run = *c->modes.at("run");
    EXPECT_EQ(run.maxSpeed, 15);
    // Not given in the record, so this and stepInterval come from the run defaults; maxSpeed alone
    // is replaced.
    EXPECT_EQ(run.maxAngularSpeed, 160);
    EXPECT_EQ(run.stepInterval, 0.375);
    // The merge has to write to a fresh definition. Merging into the shared one would turn this 20
    // into 15 for later components.
    EXPECT_EQ(SteeringComponent::runDefaults().maxSpeed, 20);
    const MovementModeDefinition& sneak = *c->modes.at("sneak");
    EXPECT_EQ(sneak.maxSpeed, 4);
    // There is no default called sneak, so a new mode is built over walk, whose step interval is
    // 0.45; run's would be 0.375.
    EXPECT_EQ(sneak.stepInterval, 0.45);
    // The record both defines sneak and selects it, so the modes have to be merged before
    // currentMode is looked up.
    EXPECT_EQ(c->get_currentMode(), "sneak");
    EXPECT_EQ(c->currentModeDef.get(), &sneak);
}

TEST_F(SteeringComponentTest, AnUnknownModeKeepsTheCurrentOne) {
    // At construction there is no mode to keep yet: the component walks and says so.
    runtime::trace::Capture trace;
    auto c = SteeringComponent::create(record({{"currentMode", "crawl"}}));
    EXPECT_EQ(c->get_currentMode(), "walk");
    ASSERT_NE(c->currentModeDef, nullptr);
    EXPECT_EQ(c->currentModeDef->maxSpeed, 10);
    EXPECT_TRUE(trace.contains("\"crawl\""));
    // The setter returns the mode in force after the call, not the one asked for. A refused name
    // can thus be told by comparing the result with the argument, as on the next line.
    EXPECT_EQ(c->set_currentMode("run"), "run");
    EXPECT_EQ(c->set_currentMode("crawl"), "run");
    EXPECT_EQ(c->currentModeDef.get(), &SteeringComponent::runDefaults());
}

// calculate() walks the queue and adds up forces until the budget is spent, cutting the last one
// to what is left. No priority is set on the three behaviours, so they keep the order in which
// they were added.
TEST_F(SteeringComponentTest, BudgetIsAPrioritisedTruncatedSum) {
    auto c = SteeringComponent::create();
    c->clear();
    SteeringInput in = body();
    // body() gives mass 1 and maxSpeed 10; with the mass doubled, 2 × 10 = 20 is the cap that the
    // cases expect.
    in.mass = 2;  // budget 20
    // In the first case 12 of 20 is spent, so the second force of 16 is cut to 8 and the third
    // behaviour is not asked. An absent linear part differs from a zero one: {Vec2(), 3} adds its
    // turn and lets the walk go on, while torque(3) ends it. In the last case 25 is cut to 20,
    // nothing remains, and the torque is not reached.
    struct Case {
        const char* name;
        std::vector<MaybeOutput> outputs;
        Vec2 linear;
        double angular;
        int calculated;  // how many were asked
    } cases[] = {
        {"second truncated", {SteeringOutput::force({12, 0}), SteeringOutput::force({0, 16}), SteeringOutput::force({1, 1})},
         {12, 8}, 0, 2},
        {"exactly the budget", {SteeringOutput::force({20, 0}), SteeringOutput::force({1, 0})}, {20, 0}, 0, 1},
        {"nothing goes on", {SteeringOutput{Vec2(), 0}, std::nullopt, SteeringOutput::force({3, 0})}, {3, 0}, 0, 3},
        {"zero force with a turn goes on", {SteeringOutput{Vec2(), 3}, SteeringOutput::force({1, 0})}, {1, 0}, 3, 2},
        {"turn only ends the walk", {SteeringOutput::torque(3), SteeringOutput::force({1, 0})}, {0, 0}, 3, 1},
        {"spent budget adds no turn", {SteeringOutput::force({25, 0}), SteeringOutput::torque(3)}, {20, 0}, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Drops the behaviours of the previous case, and with them what its added pointers refer
        // to; that vector is gone by now.
        c->clear();
        std::vector<Fixed*> added;
        // Distinct classes: the queue holds one behaviour per class.
        if (k.outputs.size() > 0) added.push_back(fixed<Fixed>(*c, k.outputs[0]));
        if (k.outputs.size() > 1) added.push_back(fixed<FixedToo>(*c, k.outputs[1]));
        if (k.outputs.size() > 2) added.push_back(fixed<FixedThree>(*c, k.outputs[2]));
        const SteeringOutput& out = c->calculate(in);
        // The result is a reference to the component's own total, so the next calculate()
        // overwrites it. A caller that needs the value for longer has to copy it.
        EXPECT_EQ(&out, &c->runningTotal);
        EXPECT_NEAR(out.linear->x, k.linear.x, 1e-12);
        EXPECT_NEAR(out.linear->y, k.linear.y, 1e-12);
        EXPECT_EQ(out.angular, k.angular);
        int calls = 0;
        for (Fixed* f : added) calls += f->calls;
        EXPECT_EQ(calls, k.calculated);
    }
    // The weight scales both parts.
    c->clear();
    // The turn is set on the stored answer after the behaviour was added. With weight 0.5 the
    // force 4 counts as 2 and the turn 2 as 1.
    fixed<Fixed>(*c, SteeringOutput::force({4, 0}), 0.5)->answer->angular = 2;
    const SteeringOutput& weighted = c->calculate(in);
    EXPECT_EQ(*weighted.linear, Vec2(2, 0));
    EXPECT_EQ(weighted.angular, 1);
}

TEST_F(SteeringComponentTest, WalkOrderIsTheHeapOrder) {
    EXPECT_EQ(walkOrder(*SteeringComponent::create()),
              (Names{"WallAndObstacleAvoidanceBehavior", "CollisionAvoidanceBehavior", "WanderBehavior", "SeekBehavior",
                     "ArriveBehavior", "PathFollowingBehavior", "AlignBehavior", "FaceBehavior"}));
    // Slots count from 1 and the parent of slot n is n / 2, so Seek moves 4 → 2 → 1. What it
    // passes drops one level: collision avoidance lands in slot 4 and wall avoidance in slot 2,
    // while the other five stay put.
    auto c = SteeringComponent::create(record({{"behaviors", record({{"SeekBehavior", record({{"priority", 0.5}})}})}}));
    // Seek (slot 4) climbs over slot 2 and the root: heap order, not sorted order.
    EXPECT_EQ(walkOrder(*c), (Names{"SeekBehavior", "WallAndObstacleAvoidanceBehavior", "WanderBehavior",
                                    "CollisionAvoidanceBehavior", "ArriveBehavior", "PathFollowingBehavior",
                                    "AlignBehavior", "FaceBehavior"}));
    int slot = 1;
    // Each behaviour records its own slot, so the moves within the heap have to update position
    // together with the array.
    for (const auto& b : c->behaviors) EXPECT_EQ(b->position, slot++);
    EXPECT_FALSE(c->getByType<SeekBehavior>()->enabled);  // a parameter record cannot enable
    // Removing keeps a heap: the smallest priority first, every item in its slot.
    c->getByType<FaceBehavior>()->priority = 0.1;
    // Writing priority does not move an item that is already queued, hence the removal and the new
    // add. The Ref keeps the behaviour alive while the component does not hold it.
    auto face = Ref<FaceBehavior>(c->getByType<FaceBehavior>());
    c->removeByType(FaceBehavior::staticClass());
    c->add(face.get());
    // 0.1 is below Seek's 0.5, so Face climbs to the root.
    EXPECT_EQ(walkOrder(*c).front(), "FaceBehavior");
    c->removeByType(FaceBehavior::staticClass());
    EXPECT_EQ(c->getByType<FaceBehavior>(), nullptr);
    EXPECT_EQ(face->physicsSystem, nullptr);
    EXPECT_EQ(walkOrder(*c).front(), "SeekBehavior");
    // Taking out the root makes other items change places, so the slot numbers are checked again
    // from 1.
    slot = 1;
    for (const auto& b : c->behaviors) EXPECT_EQ(b->position, slot++);
    EXPECT_EQ(c->behaviors.size(), 7u);
    // A second behaviour of a class replaces the first.
    auto seek = makeBehavior<SeekBehavior>();
    c->add(seek.get());
    EXPECT_EQ(c->getByType<SeekBehavior>(), seek.get());
    EXPECT_EQ(c->behaviors.size(), 7u);
}

TEST_F(SteeringComponentTest, CommandsSwitchBehavioursAndCopyTargets) {
    auto c = SteeringComponent::create();
    // Path following.
    EXPECT_FALSE(c->followPath(Vec2(0, 0), std::nullopt, 0.5, 1));
    // Needs an end point: the call before it gave a start and no end, and was refused.
    EXPECT_TRUE(c->followPath(Vec2(0, 0), Vec2(3, 0), 0.2, 1));
    EXPECT_EQ(enabled(*c), (Names{kWall, kCollision, "PathFollowingBehavior"}));
    auto* path = c->getByType<PathFollowingBehavior>();
    // Whether the path is the same is decided by the end point: (3, 0) matches, so the new start
    // (9, 9) is dropped and the result is false although the radii were taken.
    EXPECT_FALSE(c->followPath(Vec2(9, 9), Vec2(3, 0), 0.3, 2));  // already on it: only the radii
    EXPECT_EQ(path->from, Vec2(0, 0));
    EXPECT_EQ(path->targetRadius, 0.3);
    EXPECT_EQ(path->slowDownRadius, 2);
    // A new end point makes it a new path; with no start given, the old one stays.
    EXPECT_TRUE(c->followPath(std::nullopt, Vec2(4, 0)));
    EXPECT_EQ(path->from, Vec2(0, 0));
    EXPECT_EQ(path->to, Vec2(4, 0));
    // Seek, again seek (avoidance stays on, the sought entity is not avoided), then arrive.
    const Vec2 point(5, 6);
    auto target = ecs::core::Entity::construct();
    c->seek(point, target.get());
    EXPECT_EQ(enabled(*c), (Names{kWall, kCollision, "SeekBehavior"}));
    EXPECT_EQ(c->getByType<CollisionAvoidanceBehavior>()->actualTargetEntity, target);
    // Without an entity the one from the previous seek has to be cleared, or collision avoidance
    // would go on ignoring it.
    c->seek(Vec2(1, 1));
    EXPECT_EQ(enabled(*c), (Names{kWall, kCollision, "SeekBehavior"}));
    EXPECT_EQ(c->getByType<SeekBehavior>()->target, Vec2(1, 1));
    EXPECT_EQ(c->getByType<CollisionAvoidanceBehavior>()->actualTargetEntity, nullptr);
    EXPECT_TRUE(c->arrive(point));
    // Unlike seek, path following and wander, arrive also switches the avoidance pair off.
    EXPECT_EQ(enabled(*c), Names{"ArriveBehavior"});
    EXPECT_EQ(c->getByType<ArriveBehavior>()->target, point);
    // Align and face.
    EXPECT_TRUE(c->align(0));
    // Both results fit π/2 minus the argument: align(0) gives π/2 and align(π/2) gives 0.
    EXPECT_NEAR(c->getByType<AlignBehavior>()->targetRotation, kPi / 2, 1e-15);
    EXPECT_EQ(enabled(*c), Names{"AlignBehavior"});
    EXPECT_TRUE(c->align(kPi / 2, 0.3));
    EXPECT_EQ(c->getByType<AlignBehavior>()->targetRotation, 0);
    EXPECT_EQ(c->getByType<AlignBehavior>()->targetRadius, 0.3);
    // Wander keeps its angle and sets its tuning.
    c->getByType<WanderBehavior>()->wanderTheta = 4;
    c->wander(0.24, 1.41421, 0.3);
    EXPECT_EQ(enabled(*c), (Names{kWall, kCollision, "WanderBehavior"}));
    // Touches the avoidance pair alone; wander goes on with its angle and tuning.
    c->disableAvoidance();
    EXPECT_EQ(enabled(*c), Names{"WanderBehavior"});
    c->enableAvoidance();
    EXPECT_EQ(c->getByType<WanderBehavior>()->wanderTheta, 4);
    EXPECT_EQ(c->getByType<WanderBehavior>()->change, 0.3);
    c->stop();
    EXPECT_TRUE(enabled(*c).empty());
}

TEST_F(SteeringComponentTest, CheckNowLeavesAReachedTargetAlone) {
    auto c = SteeringComponent::create();
    c->steeringInput = body({1, 1});  // no body yet: the input stays as it is
    // Leaves something running, so that the empty list after face() shows that the old movement is
    // stopped even when the new one is not needed.
    c->seek(Vec2(9, 9));
    // Facing +x already (rotation 0): a point straight ahead is faced within the radius.
    EXPECT_FALSE(c->face(Vec2(5, 1), 0.1, true));
    EXPECT_TRUE(enabled(*c).empty());
    // From (1, 1) this point lies straight along +y, a quarter turn (about 1.57) from the heading
    // and far outside the radius of 0.1.
    EXPECT_TRUE(c->face(Vec2(1, 5), 0.1, true));
    EXPECT_EQ(enabled(*c), Names{"FaceBehavior"});
    // The target is the body's own position, so arrive reports false and Face, enabled just
    // before, ends up off.
    EXPECT_FALSE(c->arrive(Vec2(1, 1), true));
    EXPECT_TRUE(enabled(*c).empty());
    EXPECT_TRUE(c->arrive(Vec2(3, 1), true));
    EXPECT_EQ(enabled(*c), Names{"ArriveBehavior"});
}

TEST_F(SteeringComponentTest, ByNameCallsTakeTheDefaultsAndTheModeSetter) {
    auto c = SteeringComponent::create();
    const Value self(c.get());
    // Passes the point and no radius; the by-name call has to fill in 0.1 itself, since C++
    // default arguments do not apply here.
    runtime::callFunction(self, runtime::getField(self, "face"), std::vector<Value>{runtime::toValue(Vec2(1, 0))});
    EXPECT_EQ(c->getByType<FaceBehavior>()->targetRadius, 0.1);
    EXPECT_EQ(enabled(*c), Names{"FaceBehavior"});
    // Has to go through the setter: storing the name alone would leave currentModeDef on walk.
    runtime::setProperty(self, "currentMode", "run");
    EXPECT_EQ(c->currentModeDef.get(), &SteeringComponent::runDefaults());
}

TEST_F(SteeringComponentTest, CommandsWithoutTheirBehaviourDoNothing) {
    auto c = SteeringComponent::create();
    // With the queue empty, commands that return a bool answer false and the void ones pass
    // without effect, so each has to cope with a missing behaviour.
    c->clear(true);
    EXPECT_TRUE(c->behaviors.empty());
    EXPECT_FALSE(c->followPath(Vec2(), Vec2(1, 0)));
    EXPECT_FALSE(c->arrive(Vec2(1, 0)));
    EXPECT_FALSE(c->face(Vec2(1, 0)));
    EXPECT_FALSE(c->align(1));
    c->seek(Vec2(1, 0));
    c->wander(1, 1, 1);
    c->stop();
    c->enableAvoidance();
    // With nobody to ask, the total still has a linear part, and it is zero; callers may read it
    // without checking.
    EXPECT_EQ(*c->calculate(body()).linear, Vec2());
}

}  // namespace
}  // namespace steering_test
