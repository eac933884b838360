// The feelers of the wall and obstacle avoidance against walls in a real physics world.
#include <cmath>

#include "engine/steering/WallAndObstacleAvoidanceBehavior.h"
#include "../physics/PhysicsFixture.h"

namespace physics_test {
namespace {

// The tests' own collision categories: the engine takes category bits as data.
namespace cc {
constexpr int CC_WALLS = 1, CC_CHARACTERS = 2, CC_AVOIDANCE = 8, CC_STATIC_OBSTACLE = 16;
}  // namespace cc

using tarnwick::engine::steering::SteeringInput;
using tarnwick::engine::steering::WallAndObstacleAvoidanceBehavior;

constexpr double kSide = 0.83 * 0.75;  // the side feelers' length

class WallAvoidance : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        avoid = make({{"colliderRadius", Value(0.3)},
                      {"sideFeelerMinAngle", Value(0.3)},
                      {"sideFeelerMaxAngle", Value(0.8)},
                      {"collisionGroup", Value(cc::CC_AVOIDANCE)},
                      {"collidesWith", ints({cc::CC_WALLS, cc::CC_STATIC_OBSTACLE})}});
        // The character at the origin walking along +x, heading along +x: the n side is +y.
        input.velocity = {1, 0};
        input.rotation = 0;
        input.maxSpeed = 10;
        input.mass = 1;
    }

    Ref<WallAndObstacleAvoidanceBehavior> make(Fields params) {
        auto b = tarnwick::engine::steering::makeBehavior<WallAndObstacleAvoidanceBehavior>(record(params));
        b->physicsSystem = physics.get();
        return b;
    }
    // A static box of the given category whose edges are x0..x1, y0..y1.
    void wall(double x0, double y0, double x1, double y1, int category = cc::CC_WALLS) {
        add(PhysicsFixture::make({(x0 + x1) / 2, (y0 + y1) / 2},
                                 {{"isDynamic", Value(false)}, {"isSensor", Value(false)}},
                                 {{"width", Value(x1 - x0)},
                                  {"height", Value(y1 - y0)},
                                  {"collisionGroup", Value(category)},
                                  {"collidesWith", ints({cc::CC_CHARACTERS, cc::CC_AVOIDANCE})}}));
    }
    // The linear push of one calculation, or nothing.
    std::optional<Vec2> push() {
        auto out = avoid->calculate(input);
        if (!out) return std::nullopt;
        EXPECT_EQ(out->angular, 0);
        EXPECT_TRUE(out->linear);
        return out->linear;
    }
    // A side feeler leaving (0, ±0.3) at ±α reaches a wall face at |y| = h after this far.
    static double reach(double h, double alpha) { return (h - 0.3) / std::sin(alpha); }

    Ref<WallAndObstacleAvoidanceBehavior> avoid;
    SteeringInput input;
};

TEST_F(WallAvoidance, ASideFeelerPushedInGivesASidewaysPushAwayFromItsSide) {
    struct Case {
        const char* what;
        double y0, y1;  // the wall's extent across the path
        double expectY;
    };
    const double pushed = (kSide - reach(0.45, 0.3)) * 10;
    const Case cases[] = {
        {"a wall on the n side pushes toward -y", 0.45, 2, -pushed},
        {"a wall on the other side pushes toward +y", -2, -0.45, pushed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->removeAllEntities();
        wall(-3, c.y0, 3, c.y1);
        avoid->collisionFrames = 0;
        const auto p = push();
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->x, 0, 1e-9);
        EXPECT_NEAR(p->y, c.expectY, 1e-3);
        EXPECT_EQ(avoid->collisionFrames, 1);
    }

    input.maxSpeed = 0;
    const auto none = push();
    ASSERT_TRUE(none) << "a push of no size still counts";
    EXPECT_EQ(none->length(), 0);
    EXPECT_EQ(avoid->collisionFrames, 2);
}

TEST_F(WallAvoidance, AWallAcrossThePathOrNoWallGivesNoPush) {
    EXPECT_FALSE(push()) << "nothing in reach";
    wall(0.5, -3, 1.5, 3);  // the forward feeler meets it before either side feeler
    avoid->collisionFrames = 4;
    EXPECT_FALSE(push());
    EXPECT_EQ(avoid->collisionFrames, 0) << "a frame without a push ends the run";
}

TEST_F(WallAvoidance, TheFeelersSeeOnlyTheirCategories) {
    wall(-3, 0.45, 3, 2, cc::CC_CHARACTERS);
    EXPECT_FALSE(push());
    auto blind = make({{"colliderRadius", Value(0.3)}, {"sideFeelerMinAngle", Value(0.3)}});
    EXPECT_FALSE(blind->avoidanceFilter) << "without collidesWith every shape counts";
    EXPECT_TRUE(blind->calculate(input));

    ASSERT_TRUE(avoid->avoidanceFilter);
    EXPECT_EQ(avoid->avoidanceFilter->collisionGroup, cc::CC_AVOIDANCE);
    EXPECT_EQ(avoid->avoidanceFilter->collisionMask, cc::CC_WALLS | cc::CC_STATIC_OBSTACLE);

    auto given = make({{"avoidanceFilter", record({{"collisionGroup", Value(4)}, {"collisionMask", Value(2)}})},
                       {"collidesWith", ints({cc::CC_WALLS})}});
    ASSERT_TRUE(given->avoidanceFilter);
    EXPECT_EQ(given->avoidanceFilter->collisionGroup, 4) << "a filter handed in is kept";
    EXPECT_EQ(given->avoidanceFilter->collisionMask, 2);
}

TEST_F(WallAvoidance, TheSideFeelersWidenWhilePushesFollowEachOther) {
    wall(-3, 0.45, 3, 2);
    struct Case {
        int frames;
        double alpha;
    };
    for (const Case c : {Case{0, 0.3}, Case{10, 0.55}, Case{20, 0.8}, Case{35, 0.8}}) {
        SCOPED_TRACE(c.frames);
        avoid->collisionFrames = c.frames;
        const auto p = push();
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->y, -(kSide - reach(0.45, c.alpha)) * 10, 1e-3);
        EXPECT_EQ(avoid->collisionFrames, c.frames + 1);
    }

    // A wall that only the widened feeler reaches: out of reach at first, felt while pushing.
    engine->removeAllEntities();
    wall(-3, 0.6, 3, 2);
    avoid->collisionFrames = 0;
    EXPECT_FALSE(push());
    avoid->collisionFrames = 20;
    EXPECT_TRUE(push());
}

TEST_F(WallAvoidance, AStandingBodyGetsNoPushAndNeverANonFiniteOne) {
    wall(-3, 0.45, 3, 2);
    input.velocity = {0.0005, 0};
    avoid->collisionFrames = 3;
    EXPECT_TRUE(push()) << "a body that pushed last frame feels on below the rest speed";

    input.velocity = {0, 0};
    avoid->collisionFrames = 3;
    EXPECT_FALSE(push()) << "standing still after a push: no side to push from";
    EXPECT_EQ(avoid->collisionFrames, 0);

    input.velocity = {1, 0};
    avoid->sideFeelerMaxAngleCollisionCount = 0;
    avoid->collisionFrames = 2;
    const auto widest = push();
    ASSERT_TRUE(widest);
    EXPECT_NEAR(widest->y, -(kSide - reach(0.45, 0.8)) * 10, 1e-3) << "a count of 0 widens at once";

    avoid->physicsSystem = nullptr;
    EXPECT_FALSE(push());
}

TEST_F(WallAvoidance, AlongACorridorWallTheBodyIsKeptOff) {
    // A body walking along +x and drifting toward a wall at y = 0.6 (left alone it ends up
    // pressed against it) is pushed back each frame and kept clear of it.
    auto body = add(PhysicsFixture::make({0, 0}, {{"isSensor", Value(false)}},
                                         {{"radius", Value(0.3)},
                                          {"collisionGroup", Value(cc::CC_CHARACTERS)},
                                          {"collidesWith", ints({cc::CC_WALLS})}}));
    wall(-3, 0.6, 30, 2);
    frame();
    double highest = 0;
    for (int i = 0; i < 180; ++i) {
        RigidBodyComponent& r = rb(body);
        input.position = tf(body).get_position();
        input.velocity = r.get_velocity();
        input.mass = r.get_mass();
        const Vec2 drift = Vec2(3, 1.5) - input.velocity;
        Vec2 force = drift.mul(input.mass);
        if (const auto p = push()) force += *p;
        r.applyImpulse(force.mul(1.0 / 60));
        frame();
        highest = std::max(highest, tf(body).get_position().y);
    }
    EXPECT_LT(highest, 0.25) << "the body's edge stayed 0.05 off the wall";
}

}  // namespace
}  // namespace physics_test
