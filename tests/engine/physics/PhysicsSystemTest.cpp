// The physics system: stepping and transform sync (the angle rule), bodies in their spaces
// and lists, compound children and joints, and the contact lists.
#include <cmath>
#include <numbers>

#include "PhysicsFixture.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "runtime/Trace.h"

namespace physics_test::system {
namespace {

constexpr double kPi = std::numbers::pi;

// Adds the records and lookups the tests share. Lengths are in world units, and a body in the
// world space holds them times the meter of 128, which is where most of the expected numbers come
// from.
class Physics : public PhysicsFixture {
protected:
    // Leaves out isDynamic, and a body without it is dynamic.
    static inline const Fields solid{{"isSensor", Value(false)}};
    // Radius 0.5 becomes 64 in the kit. Group 1 both collides with and senses group 1, so two
    // balls find each other whether they are solid or sensors.
    static inline const Fields ball{{"radius", Value(0.5)}, {"collisionGroup", Value(1)},
                                    {"collidesWith", ints({1})}, {"senses", ints({1})}};
    // Compares by entity, as the lists hold the nodes the system made and a test has no handle on
    // those.
    static bool listed(const std::vector<PhysicsNode*>& list, const Ref<Entity>& e) {
        return std::any_of(list.begin(), list.end(), [&](PhysicsNode* n) { return n->entity == e.get(); });
    }
    // Null for no joint and also for two or more, so a test that expects a result checks for
    // exactly one.
    kit::Constraint* onlyJoint(const Ref<Entity>& e) {
        const auto& cs = rb(e).body->constraints();
        return cs.size() == 1 ? cs[0] : nullptr;
    }
};

TEST_F(Physics, BodiesAndTransformsFollowEachOtherWithTheAngleRule) {
    auto e = add(make({1, 1}, solid, ball));
    kit::Body& body = *rb(e).body;
    EXPECT_EQ(body.position(), Vec2(128, 128));
    // Written to the body, the angle is π minus the transform's rotation: 0 gives π, and 0.5
    // further down gives π − 0.5.
    EXPECT_NEAR(body.rotation(), kPi, 1e-12) << "transform rotation 0 is kit angle π";
    // Moves the body behind the transform's back. Only a step copies it over: 256 / 128 = 2 and
    // −64 / 128 = −0.5.
    body.setPosition({256, -64});
    body.setRotation(0);
    frame();
    EXPECT_NEAR(tf(e).get_position().x, 2, 1e-6);
    EXPECT_NEAR(tf(e).get_position().y, -0.5, 1e-6);
    // Reading back may land a full turn away from the value that would be written: −π here, not π.
    EXPECT_NEAR(tf(e).get_rotation(), -kPi, 1e-6) << "kit angle 0 reads as −π";

    // Game code moves the transform: the body follows at once and keeps its velocity.
    body.setVelocity({64, 0});
    // No frame is needed, because the system listens to the transform's change signal. 3 × 128 =
    // 384 and 4 × 128 = 512.
    tf(e).positionFromValues(3, 4);
    EXPECT_EQ(body.position(), Vec2(384, 512));
    EXPECT_EQ(body.velocity(), Vec2(64, 0));
    tf(e).set_rotation(0.5);
    EXPECT_NEAR(body.rotation(), kPi - 0.5, 1e-6);

    // Writes made while the system updates never reach a body.
    physics->temporarilyDisableCopyingFromTransformToRigidBody = true;
    tf(e).positionFromValues(9, 9);
    EXPECT_EQ(body.position(), Vec2(384, 512));
    physics->temporarilyDisableCopyingFromTransformToRigidBody = false;
}

TEST_F(Physics, SleepingDisabledAndDeadBodiesAreNotCopied) {
    auto e = add(make({0, 0}, solid, ball));
    // Gives the body up to 120 steps, two seconds, to fall asleep and stops as soon as it does.
    // The assertion after the loop tells that case from running out of steps.
    for (int i = 0; i < 120 && !rb(e).body->isSleeping(); ++i) frame();
    ASSERT_TRUE(rb(e).body->isSleeping());
    tf(e).localPositionFromValues(1, 0);  // wakes the body there
    frame(0);                             // a zero frame time still steps (by the minimum)
    EXPECT_NEAR(tf(e).get_position().x, 1, 1e-6);
    rb(e).set_enabled(false);
    // Would read as x = 4 if the body were still copied.
    rb(e).body->setPosition({512, 0});
    // A negative frame time must get through the update as well.
    frame(-1);
    EXPECT_NEAR(tf(e).get_position().x, 1, 1e-6) << "a disabled body is not copied";
}

TEST_F(Physics, EachBodyJoinsTheSpaceAndTheListOfItsLayer) {
    auto dyn = add(make({0, 0}, solid, ball));
    // Sits in the same space as the dynamic ball, since others can touch it, but its transform is
    // not read back from it.
    auto fixed = add(make({5, 0}, {{"isDynamic", Value(false)}}, ball));
    auto ui = add(make({0, 0}, {{"layer", Value(kScreen)}}, ball));
    auto follower = make({0, 0}, {{"layer", Value(kScreen)}}, ball);
    // Has to be set before add(): the list a body goes to is chosen on arrival.
    rb(follower).copyPositionFrom = Ref<RigidBodyComponent>(&rb(dyn));
    add(follower);
    auto none = add(make({0, 0}, {{"layer", Value(kNoPhysics)}}, ball));
    // Both records are empty, so there is a body but no shape for it.
    auto empty = add(make({0, 0}, {}, {}));

    EXPECT_EQ(rb(dyn).body->space(), physics->worldSpace.get());
    EXPECT_EQ(rb(dyn).meter, 128);
    EXPECT_TRUE(listed(physics->worldSpaceTransformsToUpdate, dyn));
    EXPECT_EQ(rb(fixed).body->space(), physics->worldSpace.get());
    EXPECT_FALSE(listed(physics->worldSpaceTransformsToUpdate, fixed)) << "static bodies are copied nowhere";
    EXPECT_EQ(rb(ui).body->space(), physics->screenSpace.get());
    // Screen bodies are measured in pixels, so their scale is 1 and not 128.
    EXPECT_EQ(rb(ui).meter, 1);
    EXPECT_TRUE(listed(physics->screenSpaceTransformsToUpdate, ui));
    EXPECT_TRUE(listed(physics->screenSpaceRigidBodiesThatNeedCopy, follower));
    // A follower's position comes from its source. Being in both lists would have two writers on
    // one transform.
    EXPECT_FALSE(listed(physics->screenSpaceTransformsToUpdate, follower));
    // This layer gets no body at all, unlike the entity without shapes, which has one that lies in
    // no space.
    EXPECT_FALSE(rb(none).hasBody());
    ASSERT_TRUE(rb(empty).hasBody());
    EXPECT_EQ(rb(empty).body->space(), nullptr) << "no shapes: out of every space";
    EXPECT_FALSE(listed(physics->worldSpaceTransformsToUpdate, empty));
    // The body is still kept in line with its transform, although no list holds it.
    EXPECT_TRUE(tf(empty).globalTransformChanged.has<&PhysicsSystem::transformChanged>(physics.get()));

    // An owner that clears the source just before removing the follower (the labels above a
    // character do): the follower still leaves the copy list, which must not outlive it.
    rb(follower).copyPositionFrom = nullptr;
    // The removal cannot go by the copy source, which is already null here.
    engine->removeEntity(follower.get());
    EXPECT_FALSE(listed(physics->screenSpaceRigidBodiesThatNeedCopy, follower));

    // Leaving undoes what arrival did: the list entry, the space and the link to the change
    // signal.
    engine->removeEntity(dyn.get());
    EXPECT_FALSE(listed(physics->worldSpaceTransformsToUpdate, dyn));
    EXPECT_EQ(rb(dyn).body->space(), nullptr);
    EXPECT_FALSE(tf(dyn).globalTransformChanged.has<&PhysicsSystem::transformChanged>(physics.get()));
}

TEST_F(Physics, ABodyComesBackAtItsTransformAtRest) {
    auto e = add(make({0, 0}, solid, ball));
    kit::Body* body = rb(e).body.get();
    body->setVelocity({100, 0});
    body->setAngularVel(2);
    engine->removeEntity(e.get());
    // The system no longer hears this entity, so the body takes the new place when it is added
    // again, not here: 2 × 128 = 256 and 3 × 128 = 384.
    tf(e).positionFromValues(2, 3);
    add(e);
    EXPECT_EQ(rb(e).body.get(), body) << "the same body";
    EXPECT_EQ(body->position(), Vec2(256, 384));
    // The velocities set before the removal are gone. An entity that returns does not go on with
    // its old motion.
    EXPECT_EQ(body->velocity(), Vec2(0, 0));
    EXPECT_EQ(body->angularVel(), 0);
    // The kept body still has its shape, so a second arrival must not build another one on top.
    EXPECT_EQ(body->shapes().size(), 1u);
}

TEST_F(Physics, GravityIsScaledByTheMeterOfItsOwnSpace) {
    // A second system with gravity −2 for the world and 5 for the screen. It gets an engine of its
    // own, apart from the fixture's physics system.
    auto s = runtime::make<PhysicsSystem>(128.0, 0.0, -2.0, std::nullopt, std::nullopt, 0.0, 5.0);
    auto other = runtime::make<ecs::core::Engine>();
    other->addSystem(s.get(), 9, &game);
    // −2 × 128. Without the factor, bodies would fall 128 times too slowly for lengths held in kit
    // units.
    EXPECT_EQ(s->worldSpace->gravity().y, -256);
    EXPECT_NEAR(s->screenSpace->gravity().y, 5, 1e-6) << "screen bodies use scale 1";
    // Neither drag is among the arguments: 4 and 8 are what the world space has without them.
    EXPECT_EQ(s->worldSpace->worldLinearDrag(), 4);
    EXPECT_EQ(s->worldSpace->worldAngularDrag(), 8);
}

TEST_F(Physics, BodiesAndTransformsOutliveTheSystem) {
    auto e = add(make({1, 1}, solid, ball));
    engine->removeSystem(physics.get());
    // Drops the fixture's own Ref too, so what follows runs without the system being held from
    // here.
    physics = nullptr;
    ASSERT_TRUE(rb(e).hasBody());
    // The body belongs to its component and stays, but its links to the space and from its shapes
    // to the node are cut; otherwise they would point at things that went with the system.
    EXPECT_EQ(rb(e).body->space(), nullptr);
    EXPECT_EQ(rb(e).body->shapes()[0]->node, nullptr);
    tf(e).positionFromValues(2, 2);  // no system left to hear it
    // Still 1 × 128: the signal link was cut as well, so the move to 2 is not carried over.
    EXPECT_EQ(rb(e).body->position(), Vec2(128, 128));
}

TEST_F(Physics, ScreenBodiesFollowWorldBodiesThroughTheCameras) {
    using tarnwick::engine::rendering::CameraComponent;
    using tarnwick::engine::rendering::CameraSystem;
    auto cameras = runtime::make<CameraSystem>();
    engine->addSystem(cameras.get(), 14, &game);
    auto worldView = Component::create<TransformComponent>();
    auto screenView = Component::create<TransformComponent>();
    auto current = Component::create<CameraComponent>();
    current->transform = worldView.get();
    // Half the view size is where the view's centre falls on the screen: (640, 400) for a screen
    // of 1280 × 800.
    current->halfWidth = 640;
    current->halfHeight = 400;
    auto screen = Component::create<CameraComponent>();
    screen->transform = screenView.get();
    screen->screenWidth = 1280;
    screen->screenHeight = 800;
    screen->set_width(1280);
    screen->set_height(800);
    // The virtual size equals the real one, so no further scale enters the expected numbers.
    screen->set_virtualWidth(1280);
    screen->set_virtualHeight(800);

    // A source may be static: it is read and never moved by the copy.
    auto source = add(make({1, 1}, {{"isDynamic", Value(false)}}, ball));
    auto follower = make({0, 0}, {{"layer", Value(kScreen)}}, {{"radius", Value(10)}});
    rb(follower).copyPositionFrom = Ref<RigidBodyComponent>(&rb(source));
    rb(follower).copyRotationFrom = Ref<RigidBodyComponent>(&rb(source));
    add(follower);
    auto orphan = make({7, 7}, {{"layer", Value(kScreen)}}, {{"radius", Value(10)}});
    // The component was never in the engine, so it has no body to read from.
    rb(orphan).copyPositionFrom = Component::create<RigidBodyComponent>();  // a source with no body
    add(orphan);

    frame();
    EXPECT_EQ(tf(follower).get_position(), Vec2(0, 0)) << "no cameras yet: nothing is copied";
    cameras->current = current;
    frame();
    EXPECT_EQ(tf(follower).get_position(), Vec2(0, 0)) << "no screen camera: nothing is copied";
    cameras->screen = screen;
    frame();
    // 640 + 1 on x, but 400 − 1 = 399 on y, because world y grows upwards and screen y downwards.
    EXPECT_NEAR(tf(follower).get_position().x, 641, 1e-6);
    EXPECT_NEAR(tf(follower).get_position().y, 399, 1e-6);
    EXPECT_NEAR(rb(follower).body->position().x, 641, 1e-3);
    // Taken modulo a full turn, since an angle read back may be any multiple of 2π away from 0.
    EXPECT_NEAR(std::remainder(tf(follower).get_rotation(), 2 * kPi), 0, 1e-6) << "the source's kit angle π, read back";
    EXPECT_EQ(tf(orphan).get_position(), Vec2(7, 7)) << "a source without a body is skipped";

    worldView->localScaleFromValues(2, 2);
    // Scale and shift cancel out on x, which stays at 641, so it is y that shows the scale: 400 −
    // 2 × 1 = 398.
    worldView->localPositionFromValues(0.5, 0);
    frame();
    EXPECT_NEAR(tf(follower).get_position().x, 641, 1e-6) << "2 × (1 − 0.5) + 640";
    EXPECT_NEAR(tf(follower).get_position().y, 398, 1e-6);
    // Taken off before the test's own cameras and transforms go out of scope, as the engine lives
    // on until TearDown.
    cameras->current = nullptr;
    cameras->screen = nullptr;
}

// --- Children -------------------------------------------------------------------------------

TEST_F(Physics, AChildIsWeldedOrPinnedToItsParent) {
    auto parent = make({0, 0}, solid, ball);
    auto child = make({0.5, 0}, solid, ball, parent.get());
    // The child comes in with its parent, so both bodies exist and the joint can be made.
    add(parent);
    auto* weld = dynamic_cast<kit::WeldJoint*>(onlyJoint(child));
    ASSERT_TRUE(weld);
    EXPECT_EQ(weld->body1(), rb(parent).body.get());
    // The joint sits halfway, at 32 of the 64 between the centres. Both bodies stand at kit angle
    // π, which turns their local axes round: the midpoint to the right of the parent is −32 in its
    // frame, and +32 in the child's.
    EXPECT_EQ(weld->anchor1(), Vec2(-32, 0));
    EXPECT_EQ(weld->anchor2(), Vec2(32, 0));
    // Both angles are equal, so the weld has no difference to hold.
    EXPECT_EQ(weld->phase(), 0);

    auto p2 = make({0, 0}, solid, ball);
    auto c2 = make({0.5, 0}, solid, ball, p2.get());
    // A weld would turn the child with its parent. The pivot holds the child's place and leaves
    // its rotation free.
    tf(c2).ignoreParentRotation = true;
    add(p2);
    auto* pivot = dynamic_cast<kit::PivotJoint*>(onlyJoint(c2));
    ASSERT_TRUE(pivot);
    // The joint lies at the parent's centre. Seen from the child that is 64 to the left, and +64
    // once its axes are turned by π.
    EXPECT_EQ(pivot->anchor1(), Vec2(0, 0));
    EXPECT_EQ(pivot->anchor2(), Vec2(64, 0));
}

TEST_F(Physics, JointsNeedADynamicSideInEitherOrderOfArrival) {
    Fields fixed{{"isDynamic", Value(false)}};
    // Whichever side arrives second has to make the joint, and the outcome must not depend on
    // which one that is.
    for (bool parentFirst : {true, false}) {
        SCOPED_TRACE(parentFirst ? "parent first" : "child first");
        auto parent = make({0, 0}, fixed, ball);
        auto child = make({1, 0}, solid, ball, parent.get());
        auto staticParent = make({0, 0}, fixed, ball);
        auto staticChild = make({1, 0}, fixed, ball, staticParent.get());
        auto dynParent = make({0, 0}, solid, ball);
        auto staticUnder = make({1, 0}, fixed, ball, dynParent.get());
        for (const Ref<Entity>* p : {&parent, &staticParent, &dynParent}) {
            Entity* c = (*p)->children()[0].get();
            // Child first: it finds no parent node and waits for the parent's children loop.
            if (!parentFirst) engine->addEntity(c);
            engine->addEntity(p->get());
        }
        EXPECT_TRUE(onlyJoint(child)) << "a dynamic child under a static parent";
        EXPECT_TRUE(rb(staticChild).body->constraints().empty()) << "neither dynamic: no joint";
        // A dynamic parent alone is not enough: it is the child that must be dynamic.
        EXPECT_TRUE(rb(staticUnder).body->constraints().empty()) << "a static child under a dynamic parent";
        // Empties the engine so the second order starts without bodies from the first.
        engine->removeAllEntities();
    }
}

TEST_F(Physics, RemovingEitherSideTakesTheJointAndReaddingMakesItAnew) {
    auto parent = make({0, 0}, solid, ball);
    auto child = make({1, 0}, solid, ball, parent.get());
    add(parent);
    kit::Constraint* first = onlyJoint(child);
    ASSERT_TRUE(first);
    // The child stays the parent's child in the tree, which is why adding it alone is enough to
    // bring the joint back.
    engine->removeEntity(child.get(), false);
    // The joint hangs on both bodies, so it has to go from the one that stays as well.
    EXPECT_TRUE(rb(parent).body->constraints().empty());
    add(child);
    EXPECT_TRUE(onlyJoint(child));
    // One joint on each side: a leftover from the first time would make onlyJoint() return null.
    EXPECT_TRUE(onlyJoint(parent));
}

TEST_F(Physics, AShapeChildLendsItsShapesToItsParentAtItsPlace) {
    // Density 0 is what makes a child lend its shapes rather than get a body of its own.
    Fields lender{{"density", Value(0.0)}};
    auto parent = make({0, 0}, solid, ball);
    auto child = make({1, 0.5}, lender, {{"radius", Value(0.25)}}, parent.get());
    // The child alone first: no body, nothing to join.
    parent->removeChild(child.get());
    parent->addChild(child.get());
    engine->addEntity(child.get());
    // The parent is not in the engine yet, so the shapes have no body to go to and wait for it.
    EXPECT_FALSE(rb(child).hasBody());
    add(parent);
    // A reference to the body's live list, so the sizes read after the child leaves and returns
    // are current.
    const auto& shapes = rb(parent).body->shapes();
    ASSERT_EQ(shapes.size(), 2u);
    const auto& lent = static_cast<const kit::Circle&>(*shapes[1]);
    // A lent shape keeps the child's node, so its contacts can be told from the parent's.
    EXPECT_EQ(lent.node->entity, child.get());
    // 0.25 × 128.
    EXPECT_NEAR(lent.radius(), 32, 1e-9) << "scaled by the parent's meter";
    // −128 × 1 and −128 × 0.5. The sign makes up for the body's kit angle of π, which turns the
    // shape back to the child's real side.
    EXPECT_NEAR(lent.centre().x, -128, 1e-9) << "at −meter × the child's local position";
    EXPECT_NEAR(lent.centre().y, -64, 1e-9);
    EXPECT_FALSE(rb(child).hasBody());

    // Leaving alone, the child takes its shapes along; coming back puts one set in again.
    engine->removeEntity(child.get(), false);
    EXPECT_EQ(shapes.size(), 1u);
    add(child);
    // Adding an entity that is already in must change nothing; a third shape would mean the parent
    // carries the same circle twice.
    add(child);
    EXPECT_EQ(shapes.size(), 2u);
    engine->removeEntity(parent.get());
    add(parent);
    EXPECT_EQ(rb(parent).body->shapes().size(), 2u) << "the parent's return brings the child's shapes once";
}

TEST_F(Physics, EntitiesBelowAShapeChildAreRefusedWithATraceLine) {
    Fields lender{{"density", Value(0.0)}};
    auto parent = make({0, 0}, solid, ball);
    auto lend = make({0, 0}, lender, {{"radius", Value(0.25)}}, parent.get());
    // Two kinds of grandchild: this one would lend shapes, and bodyBelow has a body of its own.
    auto below = make({0, 0}, lender, {{"radius", Value(0.25)}}, lend.get());
    auto bodyBelow = make({0, 0}, solid, ball, lend.get());
    // Has to exist before the parent is added, as the line is written during that call.
    runtime::trace::Capture trace;
    add(parent);
    EXPECT_TRUE(trace.contains("a shape child's own children get no physics"));
    // The parent's own shape and that of lend. The shapes of below are left out.
    EXPECT_EQ(rb(parent).body->shapes().size(), 2u);
    // Refused means no joint and no lending, but a body is still made and moves freely.
    EXPECT_TRUE(rb(bodyBelow).hasBody());
    EXPECT_TRUE(rb(bodyBelow).body->constraints().empty());
    // A step with the refused entities in place must run through.
    frame();
}

// --- Contacts -------------------------------------------------------------------------------

TEST_F(Physics, TouchingEntitiesListEachOtherOncePerShapePair) {
    auto a = add(make({0, 0}, solid, ball));
    // The centres are 0.8 apart and the radii add up to 1, so the balls overlap from the first
    // step.
    auto b = add(make({0.8, 0}, solid, ball));
    frame();
    EXPECT_EQ(count(a, b), 1);
    EXPECT_EQ(count(b, a), 1);
    // The end of a contact is noticed by the next step, which is why a frame follows before the
    // counts.
    tf(b).positionFromValues(10, 0);
    frame();
    EXPECT_EQ(count(a, b), 0);
    EXPECT_EQ(count(b, a), 0);

    // Two shapes of one entity on one shape of the other: listed twice on both sides.
    auto two = add(make({0, 20}, solid,
                        {{"radius", Value(0.5)}, {"width", Value(1)}, {"height", Value(1)}, {"collisionGroup", Value(1)},
                         {"collidesWith", ints({1})}, {"senses", ints({1})}}));
    // At 0.6 the sensor overlaps both shapes of the other entity: the circle, with radii adding up
    // to 1, and the box, whose edge is at 0.5.
    auto one = add(make({0.6, 20}, {{"isSensor", Value(true)}}, ball));
    frame();
    EXPECT_EQ(count(one, two), 2);
    EXPECT_EQ(count(two, one), 2);
    EXPECT_EQ(count(one, two), count(two, one));
}

TEST_F(Physics, ScreenContactsAreKeptAlike) {
    Fields ui{{"layer", Value(kScreen)}, {"isSensor", Value(false)}};
    // Lengths are in pixels here: centres 30 apart, radii adding up to 40. Without a "senses"
    // entry the contact is one between solid shapes.
    Fields pixelBall{{"radius", Value(20)}, {"collisionGroup", Value(1)}, {"collidesWith", ints({1})}};
    auto a = add(make({100, 100}, ui, pixelBall));
    auto b = add(make({130, 100}, ui, pixelBall));
    frame();
    EXPECT_EQ(count(a, b), 1);
    EXPECT_EQ(count(b, a), 1);
}

TEST_F(Physics, AnEntityLeavingWhileTouchingIsTakenOffEveryList) {
    auto hub = add(make({0, 0}, solid, ball));
    std::vector<Ref<Entity>> others;
    // Left, right and above, each 0.8 from the hub and so in touch with it, while the neighbours
    // start too far apart to touch one another.
    for (double x : {-0.8, 0.8, 0.0}) others.push_back(add(make({x, x == 0 ? 0.8 : 0}, solid, ball)));
    frame();
    for (auto& o : others) ASSERT_EQ(count(o, hub), 1);
    engine->removeEntity(hub.get());
    // Both directions are cleared at once, without waiting for a step: the hub's own list and its
    // entry in the lists of the others.
    EXPECT_TRUE(col(hub).collidingWithEntities.empty());
    for (auto& o : others) EXPECT_EQ(count(o, hub), 0);
    // The next step may still have ends to report for contacts that the removal already took off.
    // Handling them twice would change this size.
    const std::size_t before = col(others[0]).collidingWithEntities.size();
    frame();
    EXPECT_EQ(col(others[0]).collidingWithEntities.size(), before) << "nothing left to end";
}

// Contact listeners run after the step, inside the engine's update: a listener may take both
// entities of its pair out of the engine (as collision damage and looting will) or bring a new
// body in, and every contact list stays whole.
TEST_F(Physics, AContactListenerMayRemoveBothEntitiesOrAddOne) {
    auto a = add(make({0, 0}, solid, ball));
    auto b = add(make({0.8, 0}, solid, ball));
    auto c = add(make({-0.8, 0}, solid, ball));  // touches a: its contact is still to come or gone
    bool removed = false;
    auto remover = runtime::make<kit::InteractionListener>(
        kit::CbEvent::BEGIN, kit::InteractionType::ANY, [&](const kit::InteractionCallback& cb) {
            // The node is null for a shape that belongs to no entity, hence the check before it is
            // used.
            PhysicsNode* x = cb.int1->node;
            PhysicsNode* y = cb.int2->node;
            // Acts once, and on the pair of a and b. Pairs with c are let through so that c is
            // left behind with a contact to something removed.
            if (removed || !x || !y || x->entity == c.get() || y->entity == c.get()) return;
            removed = true;
            engine->removeEntity(x->entity);
            engine->removeEntity(y->entity);
        });
    physics->addInteractionListener(remover.get());
    frame();
    ASSERT_TRUE(removed);
    EXPECT_FALSE(a->alive || b->alive);
    EXPECT_TRUE(c->alive);
    // c touched a, so its list is the one that could keep an entry for an entity that is gone.
    for (const auto& e : {a, b, c}) EXPECT_TRUE(col(e).collidingWithEntities.empty()) << e->toString();
    frame();
    EXPECT_TRUE(col(c).collidingWithEntities.empty()) << "nothing left to end";
    // The listener refers to local variables, so it must be off the system before they end.
    physics->removeInteractionListener(remover.get());

    Ref<Entity> newcomer;
    auto adder = runtime::make<kit::InteractionListener>(
        kit::CbEvent::BEGIN, kit::InteractionType::ANY, [&](const kit::InteractionCallback&) {
            // The check keeps this to one new entity: the newcomer starts contacts of its own,
            // which would call the listener again.
            if (!newcomer) newcomer = add(make({21.6, 0}, solid, ball));  // beside q
        });
    physics->addInteractionListener(adder.get());
    add(make({20, 0}, solid, ball));
    auto q = add(make({20.8, 0}, solid, ball));
    frame();
    ASSERT_TRUE(newcomer);
    // Added in the middle of an update, it is in the engine and its space straight away, but the
    // step that called the listener was already over.
    EXPECT_TRUE(newcomer->alive && rb(newcomer).body->space());
    frame();
    EXPECT_EQ(count(newcomer, q), 1) << "the added body takes part from the next step on";
    EXPECT_EQ(count(q, newcomer), 1);
    physics->removeInteractionListener(adder.get());
}

TEST_F(Physics, AShapeChildsContactsAreItsOwn) {
    Fields lender{{"density", Value(0.0)}};
    auto parent = make({0, 0}, solid, ball);
    // Group 2 senses 4 and the other entity's group 4 senses 2, so these two match. The parent's
    // group 1 matches neither.
    auto child = make({0, 0}, lender, {{"radius", Value(0.25)}, {"collisionGroup", Value(2)}, {"senses", ints({4})}},
                      parent.get());
    add(parent);
    // Radii of 1.0 and 0.25 overlap at a distance of 1.1. So does the parent's radius of 0.5,
    // which makes the zero count for it a result of the groups and not of distance.
    auto other = add(make({1.1, 0}, {{"isDynamic", Value(false)}},
                          {{"radius", Value(1.0)}, {"collisionGroup", Value(4)}, {"senses", ints({2})}}));
    frame();
    EXPECT_EQ(count(other, child), 1);
    EXPECT_EQ(count(child, other), 1);
    EXPECT_EQ(count(other, parent), 0);
    // The child leaves with its parent, and its contacts must end although its shapes sat in the
    // parent's body.
    engine->removeEntity(parent.get());
    EXPECT_EQ(count(other, child), 0) << "the child's shapes left with the parent's body";
    EXPECT_TRUE(col(child).collidingWithEntities.empty());
}

TEST_F(Physics, AShapeChildOfASolidParentSensesSolidNeighbours) {
    // A sensing circle lent to a solid body stays a sensor: it reports a solid neighbour it
    // overlaps and pushes nothing.
    Fields lender{{"density", Value(0.0)}};
    auto parent = make({0, 0}, solid, ball);
    auto child = make({0, 0}, lender, {{"radius", Value(2.0)}, {"collisionGroup", Value(8)}, {"senses", ints({2})}},
                      parent.get());
    add(parent);
    // Overlaps the child's circle of radius 2 but stays clear of the parent's ball, which ends at
    // 0.5 while this one begins at 1.0. A push could therefore come from the lent circle alone.
    auto other = add(make({1.5, 0}, solid,
                          {{"radius", Value(0.5)}, {"collisionGroup", Value(2)}, {"senses", ints({8})}}));
    // The lent shape is the second one. It stays a sensor although the parent's record says
    // isSensor false.
    EXPECT_TRUE(rb(parent).body->shapes()[1]->sensorEnabled());
    frame();
    EXPECT_EQ(count(child, other), 1);
    EXPECT_NEAR(tf(other).get_position().x, 1.5, 1e-9) << "a sensor pushes nothing";
}

TEST_F(Physics, ShapesOfNoEntityAreNotRecorded) {
    auto a = add(make({0, 0}, solid, ball));
    // Put together from kit objects without a component, so no node is set on its shape. With
    // radius 64 at x = 64 it overlaps the ball, whose radius is also 64.
    auto stray = runtime::make<kit::Body>(kit::BodyType::STATIC, Vec2(64, 0));
    auto shape = runtime::make<kit::Circle>(64.0);
    shape->setFilter({1, 1, 1, 1});
    stray->addShape(shape.get());
    // Goes straight into the system's world space, so the step meets this body like the others,
    // and recording has to cope with a side that has no entity.
    stray->setSpace(physics->worldSpace.get());
    frame();
    EXPECT_TRUE(col(a).collidingWithEntities.empty());
}

}  // namespace
}  // namespace physics_test::system
