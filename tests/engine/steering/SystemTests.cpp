// The steering system moving bodies through a physics world, and its AI step.
#include <cmath>
#include <limits>

#include "engine/ai/AISystem.h"
#include "engine/core/GarbageComponent.h"
#include "engine/steering/CollisionAvoidanceBehavior.h"
#include "engine/steering/SeekBehavior.h"
#include "engine/steering/SteeringClasses.h"
#include "engine/steering/SteeringComponent.h"
#include "engine/steering/SteeringSystem.h"
#include "../physics/PhysicsFixture.h"
#include "runtime/Trace.h"

namespace steering_test {
namespace {

using namespace physics_test;
using namespace tarnwick::engine::steering;
using tarnwick::engine::ai::AISystem;

// Answers a force and a torque that are not finite.
class Broken : public SteeringBehavior {
    QUENDREL_CLASS(Broken)
public:
    MaybeOutput calculate(const SteeringInput&) override {
        // The y of 1 is finite on purpose of the check: a force with one bad part has to be
        // dropped whole, or the body would still gain speed along y.
        return SteeringOutput{Vec2(std::numeric_limits<double>::quiet_NaN(), 1),
                              std::numeric_limits<double>::infinity()};
    }
};
QUENDREL_DEFINE_CLASS(Broken, "steering_test.Broken", &SteeringBehavior::staticClass(), [](auto&) {})

class SteeringSystemTest : public PhysicsFixture {
protected:
    // The base SetUp comes first because engine and game, used below, belong to the physics
    // fixture.
    void SetUp() override {
        PhysicsFixture::SetUp();
        registerSteeringClasses();
        engine->addSystem(steering.get(), steering->getSystemPriority(), &game);
        steering->init();
    }

    // A character: a dynamic circle of radius 0.3 with a steering component.
    Ref<Entity> walker(Vec2 at, bool withCollider = true) {
        // Puts the entity together completely before it joins the engine, so the systems meet it
        // with its components in place. Without a collider the rigid body component has no
        // physical body yet.
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        e->add(t);
        e->add(Component::create<RigidBodyComponent>(record({{"isDynamic", true}, {"isSensor", false}})));
        if (withCollider) e->add(Component::create<ColliderComponent>(record({{"radius", 0.3}})));
        e->add(SteeringComponent::create());
        engine->addEntity(e.get());
        return e;
    }
    static SteeringComponent& steer(const Ref<Entity>& e) { return *e->get<SteeringComponent>(); }
    static Vec2 at(const Ref<Entity>& e) { return tf(e).get_position(); }
    static Vec2 velocity(const Ref<Entity>& e) { return rb(e).get_velocity(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    Ref<SteeringSystem> steering = runtime::make<SteeringSystem>();
};

TEST_F(SteeringSystemTest, WiresEntitiesInAndOut) {
    auto e = walker({0, 0});
    SteeringComponent& s = steer(e);
    // Joining the engine is what wires the component: it gets pointers to the parts of its own
    // entity, and its behaviours get the physics system.
    EXPECT_EQ(s.rigidBody, &rb(e));
    EXPECT_EQ(s.transform, &tf(e));
    EXPECT_EQ(s.physicsSystem, physics.get());
    for (const auto& b : s.behaviors) EXPECT_EQ(b->physicsSystem, physics.get());
    // The input in kit mass and inertia: a disc of radius 0.3 × meter.
    const SteeringInput& in = s.getSteeringInput(0.5);
    // 0.3 × 128 = 38.4, so the mass π r² is about 4632 and the inertia m r² / 2 about 3.4 million;
    // hence the wider tolerance for the inertia.
    const double r = 0.3 * 128;
    EXPECT_NEAR(in.mass, 3.141592653589793 * r * r, 1e-6);
    EXPECT_NEAR(in.inertia, in.mass * r * r / 2, 1e-3);
    EXPECT_EQ(in.maxSpeed, 10);
    EXPECT_EQ(in.time, 0.5);
    // Losing the rigid body undoes the whole wiring. The transform pointer is cleared too,
    // although the transform is still on the entity.
    e->remove<RigidBodyComponent>();
    EXPECT_EQ(s.rigidBody, nullptr);
    EXPECT_EQ(s.transform, nullptr);
    for (const auto& b : s.behaviors) EXPECT_EQ(b->physicsSystem, nullptr);
}

TEST_F(SteeringSystemTest, EveryWalkerCarriesItsAvoidanceSensor) {
    using tarnwick::engine::core::GarbageComponent;
    auto e = walker({0, 0});
    auto* avoidance = steer(e).getByType<CollisionAvoidanceBehavior>();
    // A Ref of its own, since the behaviour lets go of the sensor below and the sensor is examined
    // after that.
    Ref<Entity> sensor = avoidance->avoidanceEntity;
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->parent(), e.get());
    EXPECT_TRUE(sensor->alive);
    EXPECT_NE(physics->findNodeByEntity(sensor.get()), nullptr);
    e->remove<RigidBodyComponent>();
    EXPECT_EQ(avoidance->avoidanceEntity, nullptr);
    // The sensor is not taken out on the spot but marked with a garbage component.
    EXPECT_TRUE(sensor->has<GarbageComponent>());

    // A steering component added to an entity already in the engine: its sensor joins at once.
    auto late = make({2, 0}, {{"isDynamic", true}, {"isSensor", false}}, {{"radius", 0.3}});
    add(late);
    // The entity is in the engine already, so this add has to do the wiring and also bring the new
    // sensor into the world.
    late->add(SteeringComponent::create());
    const Ref<Entity>& lateSensor = steer(late).getByType<CollisionAvoidanceBehavior>()->avoidanceEntity;
    ASSERT_NE(lateSensor, nullptr);
    EXPECT_TRUE(lateSensor->alive);
    EXPECT_NE(physics->findNodeByEntity(lateSensor.get()), nullptr);
}

TEST_F(SteeringSystemTest, ArriveBringsTheBodyToRestAtTheTarget) {
    auto e = walker({0, 0});
    steer(e).arrive(Vec2(3, 2));
    frames(720);  // the world's drag slows the approach
    // The way is √13, about 3.6. Position and speed are both bounded, since a body merely passing
    // the target would meet the first limit alone.
    EXPECT_LT(Vec2::distance(at(e), Vec2(3, 2)), 0.1);
    EXPECT_LT(velocity(e).length(), 0.3);
}

TEST_F(SteeringSystemTest, SeekHeadsForTheTargetAtTheModesSpeed) {
    auto walk = walker({0, 0});
    // Starts five units to the side, with a target on its own line, so the two walkers keep apart.
    auto run = walker({0, 5});
    steer(walk).seek(Vec2(100, 0));
    steer(run).seek(Vec2(100, 5));
    // The mode changes after seek was given, so the running behaviour has to pick up the new top
    // speed.
    steer(run).set_currentMode("run");
    frames(120);
    EXPECT_NEAR(at(walk).y, 0, 0.05);
    EXPECT_GT(at(walk).x, 2);  // against the world's drag
    EXPECT_LE(velocity(walk).length(), 10.0 + 1e-6);
    // The modes' top speeds are 20 and 10; asking for a factor of 1.5 instead of 2 leaves room for
    // the drag.
    EXPECT_GT(velocity(run).x, velocity(walk).x * 1.5);
    // The human filter has turned the body to head the way it goes, without a sideways slide.
    const SteeringInput& input = steer(walk).getSteeringInput(1.0 / 60);
    EXPECT_NEAR(input.rotation, 0, 0.05);
    EXPECT_LT(input.lateralVelocity.length(), 0.05);
    // Then near a close target it passes it and keeps coming back to it.
    steer(walk).seek(at(walk) + Vec2(1, 0));
    const Vec2 target = steer(walk).getByType<SeekBehavior>()->target;
    frames(120);
    // Seek does not brake at its target, so the body is expected near it, not at rest on it.
    EXPECT_LT(Vec2::distance(at(walk), target), 1.0);
}

TEST_F(SteeringSystemTest, AZeroFrameMovesNothing) {
    auto e = walker({0, 0});
    steer(e).seek(Vec2(5, 0));
    frame(0);
    // Exact equality also catches a NaN, which equals nothing; a frame of length 0 must not yield
    // one.
    EXPECT_EQ(velocity(e), Vec2());
    // The seek has survived the empty frame and takes effect with the next real one.
    frame();
    EXPECT_GT(velocity(e).x, 0);
}

TEST_F(SteeringSystemTest, AnEntityWithoutABodyIsSkippedUntilItHasOne) {
    auto e = walker({0, 0}, false);
    steer(e).arrive(Vec2(2, 0));
    frames(3);
    EXPECT_FALSE(rb(e).hasBody());
    // Adding the collider creates the body. The arrive given earlier is still enabled, so the
    // walker sets off without a new command.
    e->add(Component::create<ColliderComponent>(record({{"radius", 0.3}})));
    ASSERT_TRUE(rb(e).hasBody());
    frames(3);
    EXPECT_GT(at(e).x, 0);
}

TEST_F(SteeringSystemTest, NoNonFiniteForceReachesTheBody) {
    auto e = walker({1, 1});
    SteeringComponent& s = steer(e);
    // Takes out the standard behaviours, leaving the broken one as the sole source of force.
    s.clear();
    auto broken = runtime::make<Broken>();
    s.add(broken.get());
    frames(5);
    // The exact comparisons fail on the smallest movement and on NaN alike.
    EXPECT_EQ(at(e), Vec2(1, 1));
    EXPECT_EQ(velocity(e), Vec2());
    EXPECT_EQ(rb(e).body->angularVel(), 0);
}

TEST_F(SteeringSystemTest, AfterRemovalNewEntitiesAreNotWired) {
    engine->removeSystem(steering.get());
    EXPECT_EQ(steering->physicsSystem, nullptr);
    auto e = walker({0, 0});
    EXPECT_EQ(steer(e).rigidBody, nullptr);
    e->remove<RigidBodyComponent>();  // and no removal hook runs either
}

class SteeringAIStepTest : public SteeringSystemTest {
protected:
    // Calls PhysicsFixture::SetUp directly and skips the parent's, which would add steering at
    // once. Here the AI system is added and initialised first, and steering then supplies it with
    // the setMovementMode step and its node handler.
    void SetUp() override {
        PhysicsFixture::SetUp();
        registerSteeringClasses();
        tarnwick::engine::ai::registerAIClasses();
        engine->addSystem(ai.get(), ai->getSystemPriority(), &game);
        engine->addSystem(steering.get(), steering->getSystemPriority(), &game);
        ai->init();
        steering->init();
    }
    Ref<AISystem> ai = runtime::make<AISystem>();
};

TEST_F(SteeringAIStepTest, SetMovementModeSwitchesTheModeAndGoesOn) {
    const auto* handler = ai->stepHandler("setMovementMode");
    ASSERT_NE(handler, nullptr);
    runtime::trace::Capture trace;
    // The step needs nothing but its params; null is passed for the other two arguments.
    auto result = (*handler)(record({{"mode", "run"}}), nullptr, nullptr);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->needsPhysicalNode);
    ASSERT_EQ(result->nodes.size(), 1u);
    // The pointer borrows from result->nodes, so result has to outlive its use further down.
    auto* node = dynamic_cast<SetMovementModeAINode*>(result->nodes[0].get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->mode, "run");
    EXPECT_TRUE(node->continuousExecution);
    EXPECT_TRUE(trace.contains("movement mode params: "));
    // The way back: the node turns itself into a step with the same name and mode it was made
    // from.
    const Value step = node->toStep();
    EXPECT_EQ(runtime::toString(runtime::getField(step, "name")), "setMovementMode");
    EXPECT_EQ(runtime::toString(runtime::getField(runtime::getField(step, "params"), "mode")), "run");

    auto e = walker({0, 0});
    // Filled by hand with the entity alone, which is enough for the handler to find the steering
    // component.
    tarnwick::engine::ai::AIComponentNode aiNode;
    aiNode.entity = e.get();
    const auto* run = ai->nodeHandler(*node);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE((*run)(*node, aiNode, 1.0 / 60));
    // The handler marks the node as done, besides returning true; the next test tells the two
    // apart.
    EXPECT_TRUE(node->killme);
    EXPECT_TRUE(trace.contains("mode: run"));
    EXPECT_EQ(steer(e).get_currentMode(), "run");
}

// After the steering system has left the engine its step has no solution and its node
// finishes without touching the entity.
TEST_F(SteeringAIStepTest, AfterTheSystemLeftItsStepAndNodeAnswerAsForNone) {
    // The node is made while steering is still in the engine, so that one exists to be run after
    // the system has gone.
    auto result = (*ai->stepHandler("setMovementMode"))(record({{"mode", "run"}}), nullptr, nullptr);
    ASSERT_TRUE(result.has_value());
    Ref<tarnwick::engine::ai::AINode> node = result->nodes[0];
    engine->removeSystem(steering.get());
    auto e = walker({0, 0});
    tarnwick::engine::ai::AIComponentNode aiNode;
    aiNode.entity = e.get();
    // The step handler can still be looked up, but now it answers with an empty result.
    EXPECT_FALSE((*ai->stepHandler("setMovementMode"))(record({{"mode", "run"}}), nullptr, nullptr).has_value());
    // The true lets the node finish, while killme and the walker's mode show that nothing was
    // carried out.
    EXPECT_TRUE((*ai->nodeHandler(*node))(*node, aiNode, 1.0 / 60));
    EXPECT_FALSE(node->killme) << "the handler did not run";
    EXPECT_EQ(steer(e).get_currentMode(), "walk");
}

}  // namespace
}  // namespace steering_test
