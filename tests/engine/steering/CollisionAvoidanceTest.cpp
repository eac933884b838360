// The collision avoidance: the choice of the most urgent neighbour, the push away from it,
// the sensor's life, and two characters passing each other in a real physics world.
#include <cmath>

#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/GarbageComponent.h"
#include "engine/steering/CollisionAvoidanceBehavior.h"
#include "../physics/PhysicsFixture.h"

namespace physics_test::avoidance {
namespace {

// The tests' own collision categories: the engine takes category bits as data.
namespace cc {
constexpr int CC_CHARACTERS = 2, CC_AVOIDANCE = 8;
}  // namespace cc

using tarnwick::engine::steering::CollisionAvoidanceBehavior;
using tarnwick::engine::steering::makeBehavior;
using tarnwick::engine::steering::SteeringInput;

class CollisionAvoidance : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        engine->addSystem(garbage.get(), 20, &game);
        avoid = make(0.5, 4);
        avoid->createAvoidanceCollider();
        // The character at the origin moving along +x; the sensor's radius is 2.
        input.velocity = {2, 0};
        input.maxSpeed = 10;
        input.mass = 1;
    }

    static Ref<CollisionAvoidanceBehavior> make(double radius, double factor) {
        return makeBehavior<CollisionAvoidanceBehavior>(
            record({{"colliderRadius", Value(radius)},
                    {"detectionRadiusFactor", Value(factor)},
                    {"collisionGroup", Value(cc::CC_AVOIDANCE)},
                    {"collidesWith", ints({cc::CC_CHARACTERS})}}));
    }
    // A character of radius 0.5 in the world: it collides with characters and is sensed by
    // avoidance sensors.
    Ref<Entity> character(Vec2 at, Vec2 velocity = {}) {
        auto e = add(PhysicsFixture::make(at, {{"isSensor", Value(false)}},
                                          {{"radius", Value(0.5)},
                                           {"collisionGroup", Value(cc::CC_CHARACTERS)},
                                           {"collidesWith", ints({cc::CC_CHARACTERS})},
                                           {"senses", ints({cc::CC_AVOIDANCE})}}));
        rb(e).set_velocity(velocity);
        return e;
    }
    // The sensor's contact list as the physics system would have it.
    void touching(std::initializer_list<Ref<Entity>> entities) {
        auto& list = avoid->avoidanceCollider->collidingWithEntities;
        list.clear();
        for (const auto& e : entities) list.push_back(e.get());
    }
    std::optional<Vec2> linear() {
        auto out = avoid->calculate(input);
        if (!out) return std::nullopt;
        EXPECT_EQ(out->angular, 0);
        EXPECT_TRUE(out->linear);
        return out->linear;
    }

    Ref<tarnwick::engine::core::GarbageCollectorSystem> garbage =
        runtime::make<tarnwick::engine::core::GarbageCollectorSystem>();
    Ref<CollisionAvoidanceBehavior> avoid;
    SteeringInput input;
};

TEST_F(CollisionAvoidance, TheForceTurnsAwayFromTheOneNeighbour) {
    struct Case {
        const char* what;
        Vec2 at, velocity;
        std::optional<Vec2> expect;  // null: no output at all
    };
    const Case cases[] = {
        {"standing ahead: bent fully aside", {1.5, 0}, {0, 0}, Vec2(0, 2.5)},
        {"standing ahead, a little to +y: bent to the other side", {1.5, 0.2}, {0, 0}, Vec2(0.32164, -2.41228)},
        {"ahead, moving along faster: zero force", {1.5, 0}, {1, 0}, Vec2(0, 0)},
        {"head on at the same speed: straight back", {1.8, 0}, {-2, 0}, Vec2(-1, 0)},
        {"standing, already touching", {0.8, 0}, {0, 0}, Vec2(0, 6)},
        {"touching and moving along: zero force", {0.8, 0}, {2, 0}, Vec2(0, 0)},
        {"apart, moving with the character: never chosen", {1.5, 0}, {2, 0}, std::nullopt},
        {"moving away: never chosen", {1.5, 0}, {3, 0}, std::nullopt},
        {"its centre beyond the sensor's radius, coming: a slight pull toward it", {2.3, 0}, {-2, 0}, Vec2(1.5, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        touching({character(c.at, c.velocity)});
        const auto got = linear();
        ASSERT_EQ(got.has_value(), c.expect.has_value());
        if (!got) continue;
        EXPECT_NEAR(got->x, c.expect->x, 1e-4);
        EXPECT_NEAR(got->y, c.expect->y, 1e-4);
    }
}

TEST_F(CollisionAvoidance, TheMostUrgentNeighbourIsTheThreat) {
    // A comes closest first (0.6 s); B's time is shorter (0.05 s), but measured against
    // A's time B stays out of reach; in the other order A is out of reach of B's time.
    auto a = character({1.2, 0});
    auto b = character({0.1, 2.3});
    touching({a, b});
    auto got = linear();
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->x, 0, 1e-9);
    EXPECT_NEAR(got->y, 4.0, 1e-9);
    touching({b, a});
    got = linear();
    ASSERT_TRUE(got) << "B is chosen";
    // Its centre lies beyond the sensor's radius: the factor turns positive, a pull that is
    // still bent aside.
    EXPECT_NEAR(got->x, -1.50944, 1e-4);
    EXPECT_NEAR(got->y, 0.06563, 1e-4);

    // Of two touching neighbours the first in the list is the threat.
    auto ahead = character({0.8, 0});
    auto left = character({0, 0.9});
    touching({left, ahead});
    got = linear();
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->x, 5.5, 1e-9) << "the one at the side, bent a quarter turn: ahead";
    EXPECT_NEAR(got->y, 0, 1e-9);

    // The threat's own velocity decides the bend: the runner from behind is not chosen.
    auto standing = character({1.5, 0});
    auto runner = character({-1.5, 0}, {3, 0});
    touching({standing, runner});
    got = linear();
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->y, 2.5, 1e-9);
}

TEST_F(CollisionAvoidance, SomeNeighboursAreNeverThreats) {
    auto target = character({1.5, 0});
    touching({target});
    avoid->actualTargetEntity = target;
    EXPECT_FALSE(linear()) << "the entity being sought";

    auto bodiless = Entity::construct();
    bodiless->add(Component::create<ColliderComponent>(record({{"radius", Value(0.5)}})));
    auto shapeless = character({1.5, 0});
    shapeless->remove<ColliderComponent>();
    touching({bodiless, shapeless});
    EXPECT_FALSE(linear()) << "neighbours without a body or a collider are skipped";

    // The character's own body and its sensor, were they reported, are not threats.
    auto self = character({0, 0});
    avoid->avoidanceEntity->set_parent(self.get());
    touching({self, avoid->avoidanceEntity, character({1.5, 0})});
    const auto got = linear();
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->y, 2.5, 1e-9) << "the neighbour after them is";

    input.velocity = {0, 0};
    EXPECT_FALSE(linear()) << "a character at rest avoids nothing";
    input.velocity = {2, 0};
    avoid->destroyAvoidanceCollider();
    EXPECT_FALSE(linear()) << "without a sensor";
}

TEST_F(CollisionAvoidance, DegenerateCasesGiveNoForceRatherThanANonFiniteOne) {
    struct Case {
        const char* what;
        double radius, factor;
        Vec2 at;
    };
    const Case cases[] = {
        {"a zero collider radius", 0, 4, {1.5, 0}},
        {"a zero detection factor", 0.5, 0, {1.5, 0}},
        {"a neighbour at the very same place", 0.5, 4, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        avoid = make(c.radius, c.factor);
        avoid->createAvoidanceCollider();
        touching({character(c.at)});
        const auto got = linear();
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, Vec2(0, 0));
    }
}

TEST_F(CollisionAvoidance, TheSensorIsAChildEntityOfItsOwn) {
    const Ref<Entity> sensor = avoid->avoidanceEntity;
    ASSERT_TRUE(sensor);
    EXPECT_FALSE(sensor->alive);
    EXPECT_FALSE(sensor->parent());
    ColliderComponent& shape = *sensor->get<ColliderComponent>();
    EXPECT_EQ(&shape, avoid->avoidanceCollider.get());
    EXPECT_EQ(shape.get_radius(), 2.0);
    EXPECT_EQ(shape.collisionGroup, cc::CC_AVOIDANCE);
    EXPECT_EQ(shape.senses, std::vector<int>{cc::CC_CHARACTERS});
    const RigidBodyComponent& body = *sensor->get<RigidBodyComponent>();
    EXPECT_TRUE(body.isDynamic && body.isSensor);
    EXPECT_EQ(body.density, 0);
    EXPECT_EQ(body.dynamicFriction, 0);
    EXPECT_TRUE(sensor->get<TransformComponent>());

    // Parented to a character in the world, the sensor follows it and reports what it touches.
    auto self = character({0, 0});
    auto ahead = character({1.5, 0});
    self->addChild(sensor.get());
    engine->addEntity(sensor.get());
    frame();
    EXPECT_EQ(count(sensor, ahead), 1);
    EXPECT_EQ(count(sensor, self), 0);
    input.position = {0, 0};
    const auto got = linear();
    ASSERT_TRUE(got);
    EXPECT_GT(got->y, 0);

    EXPECT_EQ(avoid->destroyAvoidanceCollider(), sensor);
    EXPECT_FALSE(avoid->avoidanceEntity);
    EXPECT_FALSE(avoid->avoidanceCollider);
    EXPECT_FALSE(avoid->destroyAvoidanceCollider());
}

TEST_F(CollisionAvoidance, ASecondSensorRetiresTheFirst) {
    auto self = character({0, 0});
    const Ref<Entity> first = avoid->avoidanceEntity;
    self->addChild(first.get());
    engine->addEntity(first.get());
    const Ref<Entity> second = avoid->createAvoidanceCollider();
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->has<tarnwick::engine::core::GarbageComponent>()) << "the first sensor leaves the engine";
    frame();
    EXPECT_FALSE(first->alive);
    EXPECT_FALSE(first->parent());
    EXPECT_TRUE(self->children().empty());

    // One that never joined the engine is let go of its parent at once.
    self->addChild(second.get());
    avoid->createAvoidanceCollider();
    EXPECT_FALSE(second->parent());
    EXPECT_FALSE(second->has<tarnwick::engine::core::GarbageComponent>());
}

// Steers one character toward its goal with the avoidance first, the rest of the budget
// (mass × maxSpeed) going to a seek, and applies the force for one frame.
void steer(const Ref<Entity>& e, CollisionAvoidanceBehavior& avoid, Vec2 goal, double maxSpeed, double dt) {
    RigidBodyComponent& body = *e->get<RigidBodyComponent>();
    SteeringInput in;
    in.position = body.get_position();
    in.velocity = body.get_velocity();
    in.mass = body.get_mass();
    in.maxSpeed = maxSpeed;
    const double budget = in.mass * in.maxSpeed;
    Vec2 force;
    if (auto out = avoid.calculate(in)) force = *out->linear;
    const Vec2 seek = (goal - in.position).unit().mul(in.maxSpeed).sub(in.velocity).mul(in.mass);
    const double remaining = budget - force.length();
    if (remaining > 0) force += seek.length() < remaining ? seek : seek.unit().mul(remaining);
    body.applyImpulse(force.mul(dt));
}

TEST_F(CollisionAvoidance, TwoCharactersWalkingAtEachOtherDoNotTouch) {
    // Nearly head on, the faster at 2 and the slower at 0.8 units per second (the world's
    // drag holds each at a fifth of its limit); their sensors reach 3 units.
    struct Walker {
        Ref<Entity> body;
        Ref<CollisionAvoidanceBehavior> avoid;
        Vec2 goal;
        double maxSpeed;
    };
    Walker walkers[] = {{character({-6, 0.2}), make(0.5, 6), {8, 0.2}, 10},
                        {character({6, -0.2}), make(0.5, 6), {-8, -0.2}, 4}};
    for (Walker& w : walkers) {
        const Ref<Entity> sensor = w.avoid->createAvoidanceCollider();
        w.body->addChild(sensor.get());
        engine->addEntity(sensor.get());
    }
    const double dt = 1.0 / 60;
    double closest = 100;
    for (int i = 0; i < 600; ++i) {
        for (Walker& w : walkers) steer(w.body, *w.avoid, w.goal, w.maxSpeed, dt);
        frame(dt);
        closest = std::min(closest, Vec2::distance(tf(walkers[0].body).get_position(),
                                                   tf(walkers[1].body).get_position()));
        EXPECT_EQ(count(walkers[0].body, walkers[1].body), 0) << "frame " << i;
    }
    EXPECT_GT(closest, 1.0) << "the two circles never met";
    EXPECT_LT(Vec2::distance(tf(walkers[0].body).get_position(), walkers[0].goal), 0.5) << "the faster one went round";
    EXPECT_LT(tf(walkers[1].body).get_position().x, 0) << "and the slower one on its way";
}

}  // namespace
}  // namespace physics_test::avoidance
