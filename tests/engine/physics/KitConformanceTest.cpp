// The kit facade against the rules the engine relies on: the filter rule, one BEGIN and one
// END per pair of shapes (split polygons included), nearest and inner ray hits, exact circle
// and box queries, bodies leaving and re-entering spaces, joints in either arrival order,
// and kit units on both sides of the Box2D scale.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/physics/kit/Decompose.h"
#include "engine/physics/kit/Kit.h"

namespace {

using namespace tarnwick::engine::physics::kit;
using geom::Vec2;
using runtime::Ref;

// Drives the kit directly, without engine components, and reads the outcome from events, queries
// and body state. World joins a space to two listeners that count and order BEGIN and END; its
// body helper puts a shape on a body and the body into the space, and step delivers the events
// that the counters then show. Tests about motion and joints use a bare space and compare
// positions and velocities. Lengths are in kit units, 128 to one Box2D unit, and the expected
// numbers follow from the geometry given in each test.
constexpr double kMeter = 128;  // kit units per Box2D unit, as in the world space

struct Events {
    int begins = 0, ends = 0;
    std::vector<std::pair<Shape*, Shape*>> beginPairs;
    std::vector<CbEvent> order;
};

// A space with listeners counting BEGIN and END.
struct World {
    Ref<Space> space = runtime::make<Space>(Vec2(), kMeter);
    Events events;
    // The callbacks capture this, so a World has to stay where it was constructed; a copy or a
    // move would leave them counting into the old object.
    Ref<InteractionListener> begin = runtime::make<InteractionListener>(
        CbEvent::BEGIN, InteractionType::ANY, [this](const InteractionCallback& cb) {
            ++events.begins;
            events.beginPairs.emplace_back(cb.int1, cb.int2);
            events.order.push_back(CbEvent::BEGIN);
        });
    Ref<InteractionListener> end = runtime::make<InteractionListener>(
        CbEvent::END, InteractionType::ANY, [this](const InteractionCallback&) {
            ++events.ends;
            events.order.push_back(CbEvent::END);
        });
    World() {
        space->addListener(begin.get());
        space->addListener(end.get());
    }
    // The shape is attached before the body enters the space, and the body enters at once, so
    // callers set the filter and the sensor flag on the shape beforehand. The caller gets a
    // reference to the body for moving or removing it later.
    Ref<Body> body(BodyType type, Vec2 at, Ref<Shape> shape) {
        auto b = runtime::make<Body>(type, at);
        b->addShape(shape.get());
        b->setSpace(space.get());
        return b;
    }
    void step() { space->step(1.0 / 60, 8, 3); }
};

// The sensor half defaults to group 1 and a mask with all bits set, so a case that names only
// collision numbers is always admitted by the sensor rule.
InteractionFilter filter(int cg, int cm, int sg = 1, int sm = -1) { return {cg, cm, sg, sm}; }

struct FilterCase {
    const char* name;
    BodyType typeA, typeB;
    bool sensorA, sensorB;
    InteractionFilter filterA, filterB;
    bool interacts;
};

TEST(KitConformance, TheFilterRuleDecidesWhichShapesInteract) {
    // A pair is admitted when each side's mask contains the other's group. Groups 1 and 2 with
    // masks 2 and 1 pass; change the second mask to 0 and one direction fails, which refuses the
    // pair. If either shape is a sensor, the sensor numbers decide instead: groups 4 and 8 with
    // masks 8 and 0 fail although both collision masks are full. Two static bodies stay silent
    // even as sensors, and a kinematic body meets static or kinematic ones only through a sensor.
    const FilterCase cases[] = {
        {"collision both ways", BodyType::DYNAMIC, BodyType::DYNAMIC, false, false, filter(1, 2), filter(2, 1), true},
        {"collision one way only", BodyType::DYNAMIC, BodyType::DYNAMIC, false, false, filter(1, 2), filter(2, 0), false},
        {"solid pair ignores the sensor rule", BodyType::DYNAMIC, BodyType::DYNAMIC, false, false,
         filter(1, 0, 4, 8), filter(1, 0, 8, 4), false},
        {"sensor both ways", BodyType::DYNAMIC, BodyType::STATIC, true, false, filter(1, 0, 4, 8),
         filter(1, 0, 8, 4), true},
        {"sensor one way only", BodyType::DYNAMIC, BodyType::DYNAMIC, true, false, filter(1, -1, 4, 8),
         filter(1, -1, 8, 0), false},
        {"kinematic sensor senses static", BodyType::KINEMATIC, BodyType::STATIC, true, false, filter(1, -1),
         filter(1, -1), true},
        {"kinematic sensor senses kinematic", BodyType::KINEMATIC, BodyType::KINEMATIC, false, true, filter(1, -1),
         filter(1, -1), true},
        {"kinematic solid with static: nothing", BodyType::KINEMATIC, BodyType::STATIC, false, false, filter(1, -1),
         filter(1, -1), false},
        {"static with static: nothing", BodyType::STATIC, BodyType::STATIC, true, true, filter(1, -1), filter(1, -1),
         false},
        {"kinematic sensor, filter refuses", BodyType::KINEMATIC, BodyType::STATIC, true, false, filter(1, -1, 1, 2),
         filter(1, -1, 1, -1), false},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // Radii of 64 at centres 100 apart overlap by 28, so distance never decides a case; only
        // types, sensor flags and filters do.
        auto a = runtime::make<Circle>(64.0);
        a->setFilter(c.filterA);
        a->setSensorEnabled(c.sensorA);
        auto b = runtime::make<Circle>(64.0);
        b->setFilter(c.filterB);
        b->setSensorEnabled(c.sensorB);
        auto ba = w.body(c.typeA, {0, 0}, a);
        auto bb = w.body(c.typeB, {100, 0}, b);
        w.step();
        EXPECT_EQ(w.events.begins, c.interacts ? 1 : 0);
        w.step();
        EXPECT_EQ(w.events.begins, c.interacts ? 1 : 0) << "one BEGIN while the pair keeps touching";
    }
}

TEST(KitConformance, ASplitPolygonBeginsAndEndsOncePerShapePair) {
    // A concave U of 8 points and a 12-sided convex outline: both become several pieces.
    std::vector<Vec2> u{{0, 0}, {300, 0}, {300, 300}, {200, 300}, {200, 100}, {100, 100}, {100, 300}, {0, 300}};
    std::vector<Vec2> round;
    for (int i = 0; i < 12; ++i) round.emplace_back(150 * std::cos(i * std::numbers::pi / 6), 150 * std::sin(i * std::numbers::pi / 6));
    // Both outlines must really split, or the counts below would prove nothing. The round one is
    // convex but has 12 corners, more than the 8 a piece may have.
    ASSERT_GT(convexDecomposition(u).size(), 1u);
    ASSERT_GT(convexDecomposition(round).size(), 1u);
    for (const auto& outline : {u, round}) {
        SCOPED_TRACE(outline.size() == u.size() ? "the U" : "the round outline");
        World w;
        auto poly = runtime::make<Polygon>(outline);
        auto wall = w.body(BodyType::STATIC, {0, 0}, poly);
        // A sensor ball wide enough to cover every piece.
        auto ball = runtime::make<Circle>(400.0);
        ball->setSensorEnabled(true);
        // From (150, 150) the farthest corner of the U is about 212 away, and no corner of the
        // round outline is farther than 212 + 150 = 362. The radius of 400 therefore reaches every
        // piece in both runs, and events counted per piece would give more than one BEGIN.
        auto mover = w.body(BodyType::DYNAMIC, {150, 150}, ball);
        w.step();
        EXPECT_EQ(w.events.begins, 1);
        // The jump separates all pieces at once, so the pair must report a single END however many
        // contacts stop in that step.
        mover->setPosition({5000, 5000});
        w.step();
        EXPECT_EQ(w.events.ends, 1);
        EXPECT_EQ(w.events.begins, 1);
    }
}

TEST(KitConformance, PiecesTileTheOutlineWithinBox2DsLimits) {
    std::vector<Vec2> star;
    for (int i = 0; i < 20; ++i) {
        // Radii alternate between 100 and 40, giving a concave outline with ten spikes that no
        // single convex piece can cover.
        const double r = i % 2 ? 40 : 100;
        star.emplace_back(r * std::cos(i * std::numbers::pi / 10), r * std::sin(i * std::numbers::pi / 10));
    }
    const auto pieces = convexDecomposition(star);
    double area = 0;
    for (const auto& p : pieces) {
        EXPECT_LE(p.size(), 8u);
        EXPECT_TRUE(isConvexCCW(p));
        // signedArea2 returns twice the area, hence the halving. The pieces run counter-clockwise,
        // so their areas are positive and add up; a gap or an overlap would shift the sum away
        // from the star's area of about 12,361.
        area += signedArea2(p) / 2;
    }
    EXPECT_NEAR(area, std::abs(signedArea2(star)) / 2, 1e-6);
    EXPECT_TRUE(convexDecomposition({{0, 0}, {1, 1}, {2, 2}}).empty()) << "collinear: no piece";
    // Fewer than three points also give an empty result, so callers have to cope with an outline
    // that yields no piece.
    EXPECT_TRUE(convexDecomposition({{0, 0}, {1, 0}}).empty());
}

TEST(KitConformance, ARayHitsTheNearestAdmittedShapeAndFromInsideOnlyWithInner) {
    World w;
    auto near = runtime::make<Polygon>(std::vector<Vec2>{{-10, -50}, {10, -50}, {10, 50}, {-10, 50}});
    near->setFilter(filter(2, -1));
    auto far = Polygon::box(20, 100);
    auto bNear = w.body(BodyType::STATIC, {200, 0}, near);
    auto bFar = w.body(BodyType::STATIC, {400, 0}, far);
    // This box reaches 50 to each side of the origin, so the rays below start inside it. An
    // ordinary cast passes over it, and only a cast with inner set reports it.
    auto around = w.body(BodyType::STATIC, {0, 0}, Polygon::box(100, 100));

    // The direction is 3 long on purpose: distances come back in kit units and not in multiples of
    // the direction. The near wall is 20 wide around x = 200, so its face lies at 190.
    const Ray ray{{0, 0}, {3, 0}, 1000};
    auto hit = w.space->rayCast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->shape.get(), near.get());
    EXPECT_NEAR(hit->distance, 190, 1e-3);
    EXPECT_NEAR(hit->normal.x, -1, 1e-6);
    EXPECT_FALSE(hit->inner);

    // Mask 1 doesn't contain the near wall's group 2, so the ray goes on to the far wall, whose
    // face is at 400 − 10 = 390.
    const InteractionFilter onlyFar = filter(1, 1);
    hit = w.space->rayCast(ray, false, &onlyFar);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->shape.get(), far.get()) << "the filter passes over the near wall";
    EXPECT_NEAR(hit->distance, 390, 1e-3);

    hit = w.space->rayCast(ray, true);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->inner);
    EXPECT_EQ(hit->shape.get(), around->shapes()[0].get());
    EXPECT_NEAR(hit->distance, 50, 1e-3) << "where the ray leaves the shape around its origin";
    EXPECT_NEAR(hit->normal.length(), 1, 1e-6);

    // The near face at 190 lies beyond the reach of 150, and the surrounding box doesn't count
    // without inner.
    EXPECT_FALSE(w.space->rayCast({{0, 0}, {1, 0}, 150})) << "out of reach";

    // From inside a split polygon the ray leaves where the outline ends, not at a seam.
    World u;
    auto bar = u.body(BodyType::STATIC, {0, 0},
                      runtime::make<Polygon>(std::vector<Vec2>{{0, 0}, {300, 0}, {300, 300}, {200, 300}, {200, 100},
                                                               {100, 100}, {100, 300}, {0, 300}}));
    // The ray runs along the base of the U, which fills x from 0 to 300 at y = 50, so it leaves
    // after 300 − 20 = 280. Stopping at the edge of the first piece would give a shorter distance.
    hit = u.space->rayCast({{20, 50}, {1, 0}, 1000}, true);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->inner);
    EXPECT_NEAR(hit->distance, 280, 0.5);
    EXPECT_FALSE(w.space->rayCast({{0, 0}, {0, 0}, 150})) << "no direction";
}

TEST(KitConformance, AreaQueriesTestExactOutlinesNotBoxes) {
    World w;
    auto box = w.body(BodyType::STATIC, {0, 0}, Polygon::box(200, 200));
    auto ball = w.body(BodyType::DYNAMIC, {1000, 0}, runtime::make<Circle>(100.0));
    std::vector<Shape*> found;
    // Beside the box's corner: the circle's bounding box overlaps, its outline does not.
    w.space->shapesInCircle({150, 150}, 60, nullptr, found);
    EXPECT_TRUE(found.empty());
    w.space->shapesInCircle({150, 150}, 72, nullptr, found);
    EXPECT_EQ(found.size(), 1u);
    found.clear();
    // A box at the ball's bounding-box corner misses the round outline.
    w.space->shapesInAABB({1080, 80, 40, 40}, nullptr, found);
    EXPECT_TRUE(found.empty());
    w.space->shapesInAABB({1050, 50, 40, 40}, nullptr, found);
    EXPECT_EQ(found.size(), 1u);
    found.clear();
    // A mask of 0 contains no group, so even an area covering both bodies finds nothing. Passing
    // null instead of a filter admits both.
    const InteractionFilter none = filter(1, 0);
    w.space->shapesInAABB({-5000, -5000, 10000, 10000}, &none, found);
    EXPECT_TRUE(found.empty()) << "the filter admits no shape";
    w.space->shapesInAABB({-5000, -5000, 10000, 10000}, nullptr, found);
    EXPECT_EQ(found.size(), 2u);
}

TEST(KitConformance, ABodyLeavesAndReentersSpacesWithItsState) {
    World w;
    auto a = w.body(BodyType::DYNAMIC, {0, 0}, runtime::make<Circle>(64.0));
    auto b = w.body(BodyType::STATIC, {100, 0}, runtime::make<Circle>(64.0));
    a->setVelocity({256, 0});
    w.step();
    ASSERT_EQ(w.events.begins, 1);
    // Leaving the space delivers the END at once, without waiting for a step. The body keeps its
    // pose and velocity, but steps of the old space no longer move it.
    a->setSpace(nullptr);
    EXPECT_EQ(w.events.ends, 1) << "the pair ends as the body leaves";
    const Vec2 p = a->position();
    w.step();
    EXPECT_EQ(a->position(), p) << "out of the space nothing moves it";
    // Coming back counts as a new meeting: the two circles still overlap, so the next step gives a
    // second BEGIN.
    a->setSpace(w.space.get());
    w.step();
    EXPECT_EQ(w.events.begins, 2);

    // A body outlives its space and moves on to another one.
    Ref<Body> survivor = a;
    const Vec2 before = survivor->position();
    // Dropping the space must detach the body and leave its position readable, within the small
    // rounding of the change of scale. From here on w.step() can't be called, since w has no
    // space.
    w.space = nullptr;
    EXPECT_EQ(survivor->space(), nullptr);
    EXPECT_NEAR(survivor->position().x, before.x, 1e-3);
    auto other = runtime::make<Space>(Vec2(), kMeter);
    survivor->setSpace(other.get());
    other->step(1.0 / 60);
    EXPECT_GT(survivor->position().x, before.x - 1e-3);
}

// Listeners run once the step is over: one may take both bodies of its pair out of the space
// or bring a new one in. The step's events are all delivered, in order, before the ENDs that
// the removals cause.
TEST(KitConformance, ListenersRunAfterTheStepAndMayChangeTheSpace) {
    World w;
    auto hub = w.body(BodyType::DYNAMIC, {0, 0}, runtime::make<Circle>(64.0));
    auto right = w.body(BodyType::STATIC, {100, 0}, runtime::make<Circle>(64.0));
    auto left = w.body(BodyType::STATIC, {-100, 0}, runtime::make<Circle>(64.0));
    Ref<Body> added;
    auto changer = runtime::make<InteractionListener>(CbEvent::BEGIN, InteractionType::ANY,
                                                      [&](const InteractionCallback& cb) {
                                                          // Only the first BEGIN changes the space. Without
                                                          // this return the second one would take out the
                                                          // other partner as well and replace the added body.
                                                          if (added) return;
                                                          cb.int1->body()->setSpace(nullptr);
                                                          cb.int2->body()->setSpace(nullptr);
                                                          added = w.body(BodyType::STATIC, {0, 100},
                                                                         runtime::make<Circle>(64.0));
                                                      });
    w.space->addListener(changer.get());
    w.step();
    // The removals happen during the first BEGIN, yet the second BEGIN still arrives before either
    // END, because events caused by a listener queue behind those of the step.
    EXPECT_EQ(w.events.order, (std::vector<CbEvent>{CbEvent::BEGIN, CbEvent::BEGIN, CbEvent::END, CbEvent::END}))
        << "both BEGINs of the step, then the ENDs of the hub's two pairs";
    EXPECT_EQ(hub->space(), nullptr);
    // Which partner the hub meets first isn't fixed, so the test counts those still in the space
    // instead of naming one.
    const int inSpace = (right->space() != nullptr) + (left->space() != nullptr);
    EXPECT_EQ(inSpace, 1) << "the hub's first partner left with it";
    ASSERT_TRUE(added);
    EXPECT_EQ(added->space(), w.space.get());

    // The added body takes part in the next step.
    hub->setSpace(w.space.get());
    // The hub overlaps the remaining partner and the added body, both 100 away with radii adding
    // up to 128. That makes two new BEGINs on top of the first two; the two static bodies don't
    // meet each other.
    w.step();
    EXPECT_EQ(w.events.begins, 4) << "the hub meets its remaining partner and the added body";
}

TEST(KitConformance, JointsActInEitherOrderOfArrival) {
    for (bool jointFirst : {true, false}) {
        SCOPED_TRACE(jointFirst ? "joint first" : "bodies first");
        auto space = runtime::make<Space>(Vec2(0, -1280), kMeter);
        auto anchor = runtime::make<Body>(BodyType::STATIC, Vec2(0, 0));
        anchor->addShape(runtime::make<Circle>(10.0).get());
        auto hanging = runtime::make<Body>(BodyType::DYNAMIC, Vec2(0, -128));
        hanging->addShape(runtime::make<Circle>(10.0).get());
        // The anchors are local to each body: (0, 128) on the hanging body at y = −128 is the
        // world origin, where the static body's own anchor lies. The joint starts satisfied and
        // needs no correction.
        auto joint = runtime::make<PivotJoint>(anchor.get(), hanging.get(), Vec2(), Vec2(0, 128));
        if (jointFirst) {
            joint->setSpace(space.get());
            // A joint may enter the space before its bodies, but it is simulated only once both of
            // them are there.
            EXPECT_FALSE(joint->simulated());
        }
        anchor->setSpace(space.get());
        hanging->setSpace(space.get());
        if (!jointFirst) joint->setSpace(space.get());
        EXPECT_TRUE(joint->simulated());
        EXPECT_EQ(hanging->constraints().size(), 1u);
        // One second of free fall under a gravity of 1280 would drop the body 640 units, so
        // staying within 2 of −128 shows that the joint is holding it.
        for (int i = 0; i < 60; ++i) space->step(1.0 / 60);
        EXPECT_NEAR(hanging->position().y, -128, 2) << "held at the pivot's length";
        // Removing one body stops the simulation of the joint; taking the joint itself out of the
        // space also clears it from the body's constraints.
        hanging->setSpace(nullptr);
        EXPECT_FALSE(joint->simulated());
        joint->setSpace(nullptr);
        EXPECT_TRUE(hanging->constraints().empty());
    }
}

TEST(KitConformance, KitUnitsOnBothSidesOfTheScale) {
    auto space = runtime::make<Space>(Vec2(), kMeter);
    auto b = runtime::make<Body>(BodyType::DYNAMIC, Vec2(128, 256));
    b->addShape(runtime::make<Circle>(64.0).get());
    // A circle of radius 64 with the default density of 1 weighs about 12,868. Mass and inertia
    // are read before the body has a space, so they can't depend on being simulated.
    const double mass = std::numbers::pi * 64 * 64;
    EXPECT_NEAR(b->mass(), mass, 1e-6) << "density × area in kit units";
    EXPECT_NEAR(b->inertia(), mass * 64 * 64 / 2, 1e-3) << "a disc's m r² / 2 in kit units";
    b->setSpace(space.get());
    EXPECT_EQ(b->position(), Vec2(128, 256)) << "a written position reads back exactly";
    // An impulse of twice the inertia must give an angular velocity of 2. An inertia left in
    // Box2D's scale would miss this by a large factor.
    b->applyAngularImpulse(b->inertia() * 2);
    EXPECT_NEAR(b->angularVel(), 2, 1e-3) << "the kit's inertia is the one its angular impulses meet";
    b->setAngularVel(0);
    b->applyImpulse({mass * 128, 0});
    EXPECT_NEAR(b->velocity().x, 128, 1e-3);
    space->step(0.5);
    EXPECT_NEAR(b->position().x, 128 + 64, 1) << "half a second at 128 kit units per second";

    // A persistent force acts in every step; a sleeping body wakes when its pose is written.
    auto c = runtime::make<Body>(BodyType::DYNAMIC, Vec2(0, 1000));
    c->addShape(runtime::make<Circle>(64.0).get());
    c->setSpace(space.get());
    // With no gravity and no velocity the body comes to rest by itself; the loop stops as soon as
    // it sleeps, and the limit of 200 steps keeps a failure from hanging the test.
    for (int i = 0; i < 200 && !c->isSleeping(); ++i) space->step(1.0 / 60);
    ASSERT_TRUE(c->isSleeping());
    c->setPosition({0, 2000});
    EXPECT_FALSE(c->isSleeping());
    // The force is set once and accelerates the body by 128 units per second squared. Acting in
    // all 60 steps it brings the speed to about 128; acting in one step only it would give about
    // 2, far below the 50 asked for.
    c->setForce({mass * 128, 0});
    for (int i = 0; i < 60; ++i) space->step(1.0 / 60);
    EXPECT_GT(c->velocity().x, 50);
}

}  // namespace

TEST(KitConformance, AJointActsWhileActiveAndASoftSpringsForceIsCapped) {
    auto space = runtime::make<Space>(Vec2(), kMeter);
    auto gate = runtime::make<Body>(BodyType::DYNAMIC, Vec2(50, 0));
    gate->addShape(runtime::make<Circle>(10.0).get());
    gate->setSpace(space.get());
    // One end is fixed to the space's own world body at the origin and both distance limits are 0,
    // so the spring pulls the gate from x = 50 toward the origin.
    auto spring = runtime::make<DistanceJoint>(space->world(), gate.get(), Vec2(), Vec2(), 0, 0);
    spring->setStiff(false);
    spring->setFrequency(1);
    spring->setDamping(0);
    spring->setMaxForce(10);  // 10 kit units per second squared, whatever the body weighs
    // Switched off before it enters the space, the joint is held there without acting, so the gate
    // stays at exactly 50 during the first step.
    spring->setActive(false);
    spring->setSpace(space.get());
    EXPECT_FALSE(spring->simulated()) << "inactive: no Box2D joint";
    space->step(1.0 / 60);
    EXPECT_EQ(gate->position().x, 50);
    spring->setActive(false);  // the flag it has: nothing
    spring->setActive(true);
    EXPECT_TRUE(spring->simulated());
    // An acceleration of 10 over a second covers 5 units. Summed over 60 steps that each update
    // the velocity first, it comes to about 5.08, which is why the upper limit lies a little above
    // 5.
    for (int i = 0; i < 60; ++i) space->step(1.0 / 60);
    const double moved = 50 - gate->position().x;
    EXPECT_GT(moved, 4) << "pulled toward the world anchor";
    EXPECT_LT(moved, 5.5) << "no faster than the cap allows: half of 10 per second squared over a second";
    spring->setSpace(nullptr);
    EXPECT_FALSE(spring->simulated());
    EXPECT_TRUE(spring->active()) << "the flag outlives the space";
}
