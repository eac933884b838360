// The rigid body and collider components on their own: body types, units and angles, the
// scratch vector, enabling, cloning, shapes from definitions, offsets, mirrors, bounds and
// the nearest touching entity.
#include <cmath>
#include <numbers>

#include "PhysicsFixture.h"
#include "runtime/GeomValues.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace physics_test {
namespace {

// Builds components from small records of settings and compares what they report with the kit
// bodies and shapes they produce. Components speak in engine units, while the kit body holds
// lengths multiplied by meter and shapes keep y the other way up. A component made on its own
// starts with a meter of 1, so the tests that check scaling set 128 first and call createBody
// afterwards. Tests that need a space or positions of other entities add whole entities through
// the fixture instead.
constexpr double kPi = std::numbers::pi;

class Components : public PhysicsFixture {};

Ref<RigidBodyComponent> rigidBody(Fields f) { return Component::create<RigidBodyComponent>(record(f)); }
Ref<ColliderComponent> collider(Fields f) { return Component::create<ColliderComponent>(record(f)); }

// The first record leaves isDynamic at its default of true, so the KINEMATIC result shows that
// isKinematic wins over it. STATIC needs isDynamic switched off.
TEST_F(Components, TheBodyTypeFollowsTheFlags) {
    EXPECT_EQ(rigidBody({{"isKinematic", Value(true)}})->createBody({})->type(), kit::BodyType::KINEMATIC);
    EXPECT_EQ(rigidBody({{"isDynamic", Value(false)}})->createBody({})->type(), kit::BodyType::STATIC);
    auto plain = rigidBody({});
    EXPECT_EQ(plain->createBody({})->type(), kit::BodyType::DYNAMIC);
    EXPECT_TRUE(plain->isSensor) << "a default body only senses";
    EXPECT_EQ(Component::create<RigidBodyComponent>()->toString(), "RigidBody: sensor: true, dynamic: true, hasBody: false");
}

// Position (1, 2) is stored as (128, 256) and divided again on reading. Engine rotation 0 is π on
// the kit body, and the angle reads back a full turn lower: 0.5 returns as 0.5 − 2π, about −5.783.
// It is the same direction but another number, so a caller can't compare a rotation it set with
// the one it reads.
TEST_F(Components, PositionsAndAnglesCrossTheUnitsAndTheAngleRule) {
    auto r = rigidBody({});
    r->meter = 128;
    r->createBody({1, 2});
    EXPECT_EQ(r->body->position(), Vec2(128, 256));
    EXPECT_EQ(r->get_position(), Vec2(1, 2));
    r->set_rotation(0.5);
    EXPECT_NEAR(r->get_rotation(), 0.5 - 2 * kPi, 1e-12);
    r->set_rotation(0);
    EXPECT_NEAR(r->body->rotation(), kPi, 1e-12);
    r->addRotation(0.25);
    EXPECT_NEAR(r->get_rotation(), 0.25 - 2 * kPi, 1e-12) << "addRotation turns the engine rotation up";

    // Both references name the same vector, so a velocity held across a later call changes under
    // its holder; copy it to keep the old value.
    const Vec2& a = r->get_velocity();
    r->set_velocity({3, 4});
    const Vec2& b = r->get_velocity();
    EXPECT_EQ(&a, &b) << "one scratch vector per component";
    EXPECT_EQ(b, Vec2(3, 4));
}

TEST_F(Components, ImpulsesAndAxesFollowTheBodysFacing) {
    auto e = add(make({0, 0}, {{"isSensor", Value(false)}}, {{"radius", Value(0.5)}}));
    RigidBodyComponent& r = rb(e);
    // Writing the kit rotation directly leaves the angle rule out of this test, and the zeroed
    // velocity makes the speed measured below the work of the impulse alone: 1 becomes 128 in the
    // kit, divided by the mass.
    r.body->setRotation(0);
    r.set_velocity({0, 0});
    const double mass = r.get_mass();
    ASSERT_GT(mass, 0);
    r.applyImpulseForward(1);
    EXPECT_NEAR(r.body->velocity().x, 0, 1e-9);
    EXPECT_NEAR(r.body->velocity().y, -128 / mass, 1e-6) << "along the kit's −y by meter";

    r.set_velocity({2, 0});  // sideways to the kit's local up axis at rotation 0
    EXPECT_NEAR(r.getForwardVelocity().length(), 0, 1e-9);
    EXPECT_NEAR(r.getLateralVelocity().x, 2, 1e-6);
    // Without a body there is nothing to weigh, and the component answers 0; code dividing by the
    // mass has to expect that.
    EXPECT_EQ(Component::create<RigidBodyComponent>()->get_mass(), 0);
}

TEST_F(Components, EnablingMovesTheBodyInAndOutOfItsSpace) {
    auto e = add(make({0, 0}, {}, {{"radius", Value(0.5)}}));
    RigidBodyComponent& r = rb(e);
    kit::Space* world = physics->worldSpace.get();
    ASSERT_EQ(r.body->space(), world);
    // Setting the space the body is already in must leave it there, neither removed nor added
    // twice.
    r.set_space(world);
    EXPECT_EQ(r.body->space(), world);
    r.set_enabled(false);
    EXPECT_EQ(r.body->space(), nullptr);
    // Enabling is a flag and not a count: after two calls that disable, a single call that enables
    // brings the body back.
    r.set_enabled(false);
    r.set_enabled(true);
    EXPECT_EQ(r.body->space(), world);
}

TEST_F(Components, ACloneHasTheSettingsAndNoBody) {
    auto r = rigidBody({{"density", Value(3.0)}, {"layer", Value(kScreen)}, {"isBullet", Value(true)}});
    // The meter and the body are set on the original so that the clone has something to drop. It
    // starts again at 1.0 with no body, and needs its own meter before its own createBody.
    r->meter = 128;
    r->createBody({});
    auto c = r->clone();
    EXPECT_EQ(c->density, 3.0);
    EXPECT_EQ(c->layer, kScreen);
    EXPECT_TRUE(c->isBullet);
    EXPECT_EQ(c->meter, 1.0);
    EXPECT_FALSE(c->hasBody());
}

TEST_F(Components, ShapesGetTheCollidersFilterAndTheMaterial) {
    auto c = collider({{"radius", Value(0.5)}, {"collisionGroup", Value(2)}, {"collidesWith", ints({1, 4})},
                       {"senses", ints({})}});
    // The sensor flag is switched off because a default body only senses, which would hide whether
    // the flag reaches the shape.
    auto r = rigidBody({{"density", Value(2.0)}, {"isSensor", Value(false)}});
    r->meter = 128;
    r->createBody({});
    // The listed groups 1 and 4 combine into the mask 5, and an empty senses list gives 0. The one
    // collision group serves as sensor group too. The call returns the collider's own list, while
    // the body receives scaled copies: 0.5 × 128 = 64 on the body, still 0.5 in the template, so a
    // collider can be used again.
    const auto& templates = r->addShapesFromCollider(*c, *r, nullptr);
    EXPECT_EQ(&templates, &c->shapes);
    ASSERT_EQ(r->body->shapes().size(), 1u);
    const kit::Shape& s = *r->body->shapes()[0];
    EXPECT_EQ(s.filter().collisionMask, 5);
    EXPECT_EQ(s.filter().sensorMask, 0);
    EXPECT_EQ(s.filter().collisionGroup, 2);
    EXPECT_EQ(s.filter().sensorGroup, 2);
    EXPECT_FALSE(s.sensorEnabled());
    EXPECT_EQ(s.material().density, 2.0);
    EXPECT_NEAR(static_cast<const kit::Circle&>(s).radius(), 64, 1e-12) << "scaled by the meter";
    EXPECT_NEAR(static_cast<const kit::Circle&>(*c->shapes[0]).radius(), 0.5, 1e-12) << "the template stays";
}

TEST_F(Components, DefinitionsMakeCirclesAndBoxesWithTheirBounds) {
    auto round = collider({{"radius", Value(0.5)}});
    ASSERT_EQ(round->shapes.size(), 1u);
    EXPECT_EQ(round->get_radius(), 0.5);
    EXPECT_EQ(round->get_width(), 1);
    EXPECT_EQ(round->get_height(), 1);
    // A 2 × 1 box is centred on the origin, so x starts at −1 and y ends at 0.5. Its radius reads
    // 1, half the width, and not the half diagonal of about 1.118.
    auto box = collider({{"width", Value(2)}, {"height", Value(1)}});
    ASSERT_EQ(box->shapes.size(), 1u);
    EXPECT_EQ(box->minX, -1);
    EXPECT_EQ(box->maxY, 0.5);
    EXPECT_EQ(box->get_radius(), 1);
    EXPECT_EQ(collider({{"radius", Value(0.5)}, {"width", Value(2)}, {"height", Value(1)}})->shapes.size(), 2u);
    // A radius of 0 makes no circle, and a width given as a string makes no box even beside a
    // valid height. With no shapes the bounds stay unset, which reads as an infinite width.
    auto none = collider({{"radius", Value(0)}, {"width", Value("2")}, {"height", Value(1)}});
    EXPECT_TRUE(none->shapes.empty());
    EXPECT_TRUE(std::isinf(none->get_width()));
    EXPECT_EQ(Component::create<ColliderComponent>()->toString(), "Collider g: 0, c: 0, radius: 0, width: Infinity, height: Infinity");
}

TEST_F(Components, OffsetsPlaceEveryShape) {
    auto c = collider({{"radius", Value(0.5)}});
    // Both axes change sign on the way to the kit: offset (0, 1) puts the centre at (0, −1).
    // Offsets are absolute, so setting x to 2 keeps y and gives (−2, −1), and a null offset brings
    // the shape back to the origin.
    c->offsetFromValues(0, 1);
    EXPECT_EQ(c->shapes[0]->localCOM(), Vec2(0, -1));
    c->set_offsetX(2);
    EXPECT_EQ(c->shapes[0]->localCOM(), Vec2(-2, -1));
    EXPECT_EQ(*c->get_offset(), Vec2(2, 1));
    c->set_offset(Value());
    EXPECT_EQ(c->shapes[0]->localCOM(), Vec2(0, 0));
    EXPECT_FALSE(c->get_offset());
}

TEST_F(Components, PolygonsFlipYAndMirror) {
    auto points = runtime::newArray();
    for (Vec2 p : {Vec2(1, 0), Vec2(2, 0), Vec2(2, 1)}) points->push(record({{"x", Value(p.x)}, {"y", Value(p.y)}}));
    // The y flip applies to every polygon and flipX comes on top: (2, 1) becomes (2, −1), then
    // (−2, −1). The points keep their order.
    auto flipped = collider({{"vertices", Value(points)}, {"flipX", Value(true)}});
    ASSERT_EQ(flipped->shapes.size(), 1u);
    const auto& v = static_cast<const kit::Polygon&>(*flipped->shapes[0]).outline();
    EXPECT_EQ(v, (std::vector<Vec2>{{-1, 0}, {-2, 0}, {-2, -1}}));

    auto plain = Component::create<ColliderComponent>();
    plain->addPolygon({{0, 0}, {2, 0}, {2, 1}});
    EXPECT_EQ(static_cast<const kit::Polygon&>(*plain->shapes[0]).outline(), (std::vector<Vec2>{{0, 0}, {2, 0}, {2, -1}}));
    // The bounds are taken from the flipped outline, so the vertex given at y = 1 sets minY to −1.
    EXPECT_EQ(plain->minY, -1);
    EXPECT_EQ(plain->maxX, 2);

    auto one = runtime::newArray();
    for (Vec2 p : {Vec2(1, -2), Vec2(3, -2), Vec2(3, -4)}) one->push(record({{"x", Value(p.x)}, {"y", Value(p.y)}}));
    // The y flip turns the first point (1, −2) into (1, 2); flipXY then swaps the coordinates and
    // negates both.
    auto diagonal = collider({{"vertices", Value(one)}, {"flipXY", Value(true)}});
    const auto& d = static_cast<const kit::Polygon&>(*diagonal->shapes[0]).outline();
    EXPECT_NEAR(d[0].x, -2, 1e-12) << "kit vertex (1, 2) maps to (−2, −1)";
    EXPECT_NEAR(d[0].y, -1, 1e-12);
}

TEST_F(Components, TheNearestTouchingEntityIsTheClosestNotTheFirst) {
    auto c = Component::create<ColliderComponent>();
    auto farther = add(make({5, 0}, {}, {}));
    auto closer = add(make({2, 0}, {}, {}));
    auto edge = add(make({10, 0}, {}, {}));
    // The touching list is filled by hand, with the entity at distance 5 ahead of the one at 2, so
    // a search that took the first entry would fail.
    c->collidingWithEntities = {farther.get(), closer.get(), edge.get()};
    EXPECT_EQ(c->getNearestEntityCollidingWith({0, 0}), closer.get());
    EXPECT_EQ(c->getNearestEntityCollidingWith({0, 0}, 100000, [&](Entity* e) { return e != closer.get(); }),
              farther.get());

    // By name the predicate is a function of the entity, which keeps it by answering true; one
    // that is no function is traced, and the search is not made.
    const Value self(c);
    // Calls the method as a script would, looked up by its name and given plain values, so the
    // predicate arrives unchecked and the method has to sort out null, functions and anything else
    // itself.
    const auto nearestByName = [&](const Value& predicate) {
        const Value args[] = {runtime::toValue(Vec2(0, 0)), Value(100000.0), predicate};
        return runtime::callFunction(self, runtime::getProperty(self, "getNearestEntityCollidingWith"), args);
    };
    const Value notCloser(runtime::make<runtime::NativeFunction>(
        [&](runtime::Args a) { return Value(runtime::argAt(a, 0).as<Entity>() != closer.get()); }));
    const Value answersNull(runtime::make<runtime::NativeFunction>([](runtime::Args) { return Value(); }));
    EXPECT_EQ(nearestByName(notCloser).as<Entity>(), farther.get());
    EXPECT_EQ(nearestByName(Value()).as<Entity>(), closer.get());
    EXPECT_TRUE(nearestByName(answersNull).isNull()) << "only true keeps an entity";
    runtime::trace::Capture trace;
    EXPECT_TRUE(nearestByName(Value(3)).isNull());
    EXPECT_TRUE(trace.contains("predicate should be a function or null, not 3")) << trace.text();
    // The only entity left is 10 away. A limit of 10 excludes it, so the distance must be strictly
    // smaller, while the default limit reaches it.
    c->collidingWithEntities = {edge.get()};
    EXPECT_EQ(c->getNearestEntityCollidingWith({0, 0}, 10), nullptr) << "at exactly the distance: out";
    EXPECT_EQ(c->getNearestEntityCollidingWith({0, 0}), edge.get());
}

// A clone has the settings and copies of the shapes, but neither the callback types nor the
// radius and bounds of the shapes it was given.
TEST_F(Components, AColliderCloneCopiesTheSettingsAndShapesButNotTheSizes) {
    auto c = collider({{"radius", Value(0.5)}, {"width", Value(3)}, {"height", Value(1)}, {"collisionGroup", Value(4)},
                       {"collidesWith", ints({1})}, {"senses", ints({2})}, {"offsetX", Value(1.0)},
                       {"cbTypes", Value(runtime::newArray({Value("door")}))}, {"flipX", Value(true)}});
    // The original is disabled so that the copy, which is enabled, shows that this state is not
    // carried over.
    c->set_enabled(false);
    ASSERT_EQ(c->cbTypes.size(), 1u);
    auto copy = c->clone();
    EXPECT_EQ(copy->get_radius(), 0) << "the radius is not carried";
    EXPECT_TRUE(std::isinf(copy->get_width()) && std::isinf(copy->get_height())) << "nor are the bounds";
    EXPECT_EQ(copy->toString(), "Collider g: 4, c: 0, radius: 0, width: Infinity, height: Infinity");
    EXPECT_TRUE(copy->cbTypes.empty()) << "nor the callback types";
    EXPECT_TRUE(copy->enabled());
    EXPECT_EQ(copy->collisionGroup, 4);
    EXPECT_EQ(copy->collidesWith, std::vector<int>{1});
    EXPECT_EQ(copy->senses, std::vector<int>{2});
    EXPECT_TRUE(copy->flipX);
    EXPECT_EQ(*copy->get_offset(), Vec2(1, 0));
    ASSERT_EQ(copy->shapes.size(), 2u);
    EXPECT_NE(copy->shapes[0].get(), c->shapes[0].get());
    // The copied shapes already hold the mirroring and the offset. Applying either again while
    // cloning would move them, although flipX and the offset are themselves copied as settings.
    EXPECT_EQ(copy->shapes[0]->localCOM(), c->shapes[0]->localCOM()) << "placed as the original's, not mirrored again";
    EXPECT_TRUE(copy->collidingWithEntities.empty());
    auto empty = Component::create<ColliderComponent>()->clone();
    EXPECT_TRUE(std::isinf(empty->get_width()));
    EXPECT_FALSE(empty->get_offset());
}

}  // namespace
}  // namespace physics_test
