// Ray casts, the line-of-sight tests and the area queries of the physics system.
#include <cmath>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

// The helpers place static shapes whose faces are easy to work out: a wall at x = 5 with width 1
// has faces at 4.5 and 5.5. The expected distances and blocked rays in the tests come from such
// sums.
class Queries : public PhysicsFixture {
protected:
    // A static wall: a box of w × h game units centred at (x, y).
    Ref<Entity> wall(double x, double y, double w, double h, int group = 1) {
        // The group defaults to 1. Tests that pass a filter give the wall another group, because
        // the filter's second number is matched against it.
        return add(make({x, y}, {{"isDynamic", Value(false)}, {"isSensor", Value(false)}},
                        {{"width", Value(w)}, {"height", Value(h)}, {"collisionGroup", Value(group)},
                         {"collidesWith", ints({1})}}));
    }
    // A disc sets no group and no sensor flag, so it takes part with whatever the collider
    // defaults to.
    Ref<Entity> disc(double x, double y, double r) {
        return add(make({x, y}, {{"isDynamic", Value(false)}}, {{"radius", Value(r)}}));
    }
};

// Follows one hit through its life: read while it is valid, then after dispose(). The physics kit
// works in units of 1/128 of a game unit, which is why 128 turns up in the normal and in the
// second cast.
TEST_F(Queries, ARayReportsItsNearestHitInGameUnits) {
    auto w = wall(5, 0, 1, 4);
    frame();
    auto hit = physics->rayCast({0, 0}, {10, 0}, nullptr);
    ASSERT_TRUE(hit);
    // The near face of the wall lies at 5 - 1/2 = 4.5, and the ray starts at 0.
    EXPECT_NEAR(hit->distance, 4.5, 1e-4);
    // The x part is negative because the normal points back towards the start of the ray. Code
    // that needs a direction must normalise it first, as its length is 1/128 and not 1.
    EXPECT_NEAR(hit->normal->x, -1.0 / 128, 1e-9) << "the normal has length 1/meter";
    EXPECT_NEAR(hit->normal->length(), 1.0 / 128, 1e-9);
    EXPECT_FALSE(hit->get_inner());
    EXPECT_EQ(hit->get_shape()->node->entity, w.get());
    // dispose() drops the normal and the kit's result but leaves the plain number. Whatever
    // depends on the result, such as get_inner(), has to be read before this call, since
    // afterwards it throws.
    hit->dispose();
    EXPECT_FALSE(hit->normal);
    EXPECT_FALSE(hit->result);
    EXPECT_NEAR(hit->distance, 4.5, 1e-4) << "the distance outlives dispose";
    EXPECT_THROW(hit->get_inner(), runtime::Failure);

    // In kit units the distance is still reported in game units.
    auto raw = physics->rayCast({0, 0}, {1280, 0}, nullptr, false, false);
    // The end 1280 is 10 * 128, so this is the same ray as above. The last argument says that the
    // points are in kit units already; it does not change the unit of the answer.
    ASSERT_TRUE(raw);
    EXPECT_NEAR(raw->distance, 4.5, 1e-4);

    // A ray without length has no direction to cast along. It counts as no hit, so both sight
    // tests answer that the point is visible, with a corridor radius as well.
    EXPECT_FALSE(physics->rayCast({1, 1}, {1, 1}, nullptr)) << "from equal to to casts nothing";
    EXPECT_TRUE(physics->_canSee({1, 1}, {1, 1}, nullptr));
    EXPECT_TRUE(physics->canSee({1, 1}, {1, 1}, nullptr, 2.0));
}

TEST_F(Queries, TheLengthMultiplierStretchesOrShortensTheRay) {
    wall(5, 0, 1, 4);  // faces at x 4.5 and 5.5
    // The ray ends at 4, half a unit short of the near face at 4.5.
    EXPECT_FALSE(physics->rayCast({0, 0}, {4, 0}, nullptr)) << "an obstacle just beyond the end does not block";
    EXPECT_TRUE(physics->rayCast({0, 0}, {4, 0}, nullptr, false, true, false, 2.0));
    EXPECT_FALSE(physics->rayCast({0, 0}, {6, 0}, nullptr, false, true, false, 0.5));
    // With NaN as multiplier the ray still hits, as it would at its plain length of 6.
    EXPECT_TRUE(physics->rayCast({0, 0}, {6, 0}, nullptr, false, true, false, std::nan("")));
}

// The start lies in the middle of a wall that spans -2 to 2. An ordinary cast ignores the face it
// leaves through; an inner cast reports that face, at distance 2.
TEST_F(Queries, InsideAWallOnlyInnerCastsAreBlocked) {
    wall(0, 0, 4, 4);
    EXPECT_TRUE(physics->_canSee({0, 0}, {10, 0}, nullptr));
    EXPECT_FALSE(physics->_canSee({0, 0}, {10, 0}, nullptr, true));
    auto hit = physics->rayCast({0, 0}, {10, 0}, nullptr, true);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->get_inner());
    EXPECT_NEAR(hit->distance, 2, 1e-4);
}

TEST_F(Queries, TheFilterChoosesTheOccluders) {
    // The wall's group is 2. The first filter's second number contains that bit and lets the wall
    // block, while the second filter asks for 4 and looks past it. Without a filter the wall
    // blocks too.
    wall(5, 0, 1, 4, /*group*/ 2);
    const kit::InteractionFilter walls{1, 2, 0, 0};
    const kit::InteractionFilter others{1, 4, 0, 0};
    EXPECT_FALSE(physics->canSee({0, 0}, {10, 0}, &walls));
    EXPECT_TRUE(physics->canSee({0, 0}, {10, 0}, &others));
    EXPECT_FALSE(physics->canSee({0, 0}, {10, 0}, nullptr));
    // A target whose own shape the filter admits is never visible from outside.
    auto target = disc(20, 0, 0.5);
    // The ray starts beyond the wall at x = 5, so the target itself is what blocks: its outline
    // begins at 19.5, before the ray's end at its centre.
    EXPECT_FALSE(physics->canSee({15, 0}, {20, 0}, nullptr));
    (void)target;
}

TEST_F(Queries, TheCorridorOfThreeRaysSeesBothEdges) {
    // Walls that block only the left edge (y + 1) or only the right edge (y − 1) of a corridor
    // of radius 1 along +x, and a post thinner than the gaps between the rays.
    struct Case {
        const char* name;
        double y, h;
        // clearLine is the answer for the single centre ray, clearCorridor the answer for three
        // rays at y = 0, 1 and -1.
        bool clearLine, clearCorridor;
    };
    // The first box spans y 0.9 to 1.5 and so catches the ray at 1 but not the one at 0; the
    // second mirrors it. The post spans 0.4 to 0.6 and slips between two rays, so a corridor can
    // be reported clear with a thin shape inside it.
    const Case cases[] = {
        {"left edge blocked", 1.2, 0.6, true, false},
        {"right edge blocked", -1.2, 0.6, true, false},
        {"post between the rays", 0.5, 0.2, true, true},
        {"centre blocked", 0, 0.2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = wall(5, c.y, 0.2, c.h);
        EXPECT_EQ(physics->canSee({0, 0}, {10, 0}, nullptr), c.clearLine);
        // Zero, negative and NaN radii must all fall back to the centre ray, so these two lines
        // expect the same as the call without a radius.
        EXPECT_EQ(physics->canSee({0, 0}, {10, 0}, nullptr, -1.0), c.clearLine) << "a negative radius: one ray";
        EXPECT_EQ(physics->canSee({0, 0}, {10, 0}, nullptr, std::nan("")), c.clearLine);
        EXPECT_EQ(physics->canSee({0, 0}, {10, 0}, nullptr, 1.0), c.clearCorridor);
        // Each case must meet its own wall alone; one left standing would block the cases after
        // it.
        engine->removeEntity(w.get());
    }
}

TEST_F(Queries, ACorridorIsSurelyClearOnlyWhereItsRaysMeetNothing) {
    // Corridors of radius 0.25 as the waypoint arcs use them (inner casts), past one box each.
    // The shortcut may only say clear where the rays do, and must say it on open floor.
    constexpr int kWalls = 2, kDoors = 4;
    const kit::InteractionFilter all{1, kWalls | kDoors, 0, 0};
    const kit::InteractionFilter noDoors{1, kWalls, 0, 0};
    // clear is the answer of the rays and sure that of the shortcut. In each row sure implies
    // clear; the reverse may fail, and then a caller has to cast the rays.
    struct Case {
        const char* name;
        Vec2 from, to;
        double x, y, w, h;  // the box, centred at (x, y)
        int group;
        bool sensor;
        const kit::InteractionFilter* filter;
        bool clear, sure;
    };
    // Near edges decide: 0.5 - 0.2 = 0.3 is outside the radius of 0.25, while 0.456 - 0.2 = 0.256
    // is so close that the shortcut declines. On the diagonal, the corner (0.7, 0.3) is about 0.28
    // from the line and the rays pass, but it lies in the corridor's bounding box; the corner
    // (0.6, 0.4) is about 0.14 away and blocks.
    const Case cases[] = {
        {"open floor", {0, 0}, {1, 0}, 10, 10, 1, 1, kWalls, false, &all, true, true},
        {"a wall beside, outside the radius", {0, 0}, {1, 0}, 0.5, 0.5, 0.2, 0.4, kWalls, false, &all, true, true},
        {"a wall beside, just outside the radius", {0, 0}, {1, 0}, 0.5, 0.456, 0.2, 0.4, kWalls, false, &all, true,
         false},
        {"a wall beside, just inside the radius", {0, 0}, {1, 0}, 0.5, 0.44, 0.2, 0.4, kWalls, false, &all, false,
         false},
        {"a wall just beyond the end", {0, 0}, {1, 0}, 1.4, 0, 0.2, 2, kWalls, false, &all, true, true},
        {"a door across, doors block", {0, 0}, {1, 0}, 0.5, 0, 0.1, 2, kDoors, false, &all, false, false},
        {"a door across, doors let through", {0, 0}, {1, 0}, 0.5, 0, 0.1, 2, kDoors, false, &noDoors, true, true},
        {"a sensor across", {0, 0}, {1, 0}, 0.5, 0, 0.1, 2, kWalls, true, &all, false, false},
        {"a diagonal past a corner", {0, 0}, {1, 1}, 1, 0, 0.6, 0.6, kWalls, false, &all, true, false},
        {"a diagonal clipping a corner", {0, 0}, {1, 1}, 1, 0, 0.8, 0.8, kWalls, false, &all, false, false},
        {"a start inside a pillar", {0, 0}, {1, 0}, 0, 0, 0.2, 0.2, kWalls, false, &all, false, false},
        {"backwards past a wall", {1, 1}, {0, 0}, 0.5, 1.5, 2, 0.4, kWalls, false, &all, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = add(make({c.x, c.y}, {{"isDynamic", Value(false)}, {"isSensor", Value(c.sensor)}},
                            {{"width", Value(c.w)}, {"height", Value(c.h)}, {"collisionGroup", Value(c.group)},
                             {"collidesWith", ints({1})}}));
        frame();
        EXPECT_EQ(physics->canSee(c.from, c.to, c.filter, 0.25, true, true, true), c.clear);
        EXPECT_EQ(physics->corridorSurelyClear(c.from, c.to, c.filter, 0.25), c.sure);
        // In kit units, the box stands where the rays run.
        EXPECT_EQ(physics->corridorSurelyClear(c.from * 128.0, c.to * 128.0, c.filter, 32, false), c.sure);
        // Besides keeping the cases apart, this empties the space for the checks after the loop,
        // which expect open floor.
        engine->removeEntity(box.get());
    }
    EXPECT_TRUE(physics->corridorSurelyClear({0, 0}, {1, 0}, &all, 0.25)) << "every box is gone";
    const double nan = std::nan("");
    // A NaN position must not come out as clear, because comparisons with NaN are false and could
    // look like finding nothing. A NaN radius is harmless by contrast and counts as none.
    EXPECT_FALSE(physics->corridorSurelyClear({nan, 0}, {1, 0}, &all, 0.25)) << "no place: the rays decide";
    EXPECT_TRUE(physics->corridorSurelyClear({0, 0}, {1, 0}, &all, nan)) << "no radius: one ray's box";
}

TEST_F(Queries, AFootprintSaysNoShapeIsNearOnlyWhereTheBoxQueryFindsNone) {
    constexpr int kWalls = 2, kDoors = 4, kOther = 8;
    const kit::InteractionFilter all{1, kWalls | kDoors, 0, 0};
    const kit::InteractionFilter noDoors{1, kWalls, 0, 0};
    const double nan = std::nan("");
    {
        // The second argument is the cell size in kit units: 32 / 128 is a quarter of a game unit.
        const kit::ShapeFootprint empty = physics->worldSpace->footprint(&all, 32);
        EXPECT_TRUE(physics->corridorSurelyClear({0, 0}, {1, 0}, empty, 0.25)) << "no shape at all";
        EXPECT_FALSE(physics->corridorSurelyClear({nan, 0}, {1, 0}, empty, 0.25)) << "no place: the space decides";
    }
    // Walls on and off the cells' edges, a turned one, a pillar, a door, and a shape of a group
    // neither filter admits.
    const auto box = [&](double x, double y, double w, double h, int group, double turn = 0) {
        return add(make({x, y}, {{"isDynamic", Value(false)}, {"isSensor", Value(false)}},
                        {{"width", Value(w)}, {"height", Value(h)}, {"collisionGroup", Value(group)},
                         {"collidesWith", ints({1})}},
                        nullptr, turn));
    };
    // The first wall spans y 0.375 to 0.625, between the edges of quarter cells, while the second
    // runs from y = 1.5 to 3.25, exactly on them. The kOther box must leave no mark, since both
    // filters leave its bit out.
    const Ref<Entity> shapes[] = {box(0.5, 0.5, 3, 0.25, kWalls),      box(2, 2.375, 0.3, 1.75, kWalls),
                                  box(3.6, 0.8, 1.2, 0.1, kWalls, 0.6), box(1.05, 3.1, 0.4, 0.4, kWalls),
                                  box(4.25, 3, 0.1, 1, kDoors),         box(0.2, 4.5, 2, 2, kOther)};
    frame();
    for (const kit::InteractionFilter* filter : {&all, &noDoors}) {
        // Cells of a quarter and of two units (coarse cells say less, never more).
        for (double cell : {32.0, 256.0}) {
            SCOPED_TRACE(cell);
            const kit::ShapeFootprint footprint = physics->worldSpace->footprint(filter, cell);
            // sure counts the corridors the box query calls clear, sureToo those among them that
            // the footprint calls clear as well.
            int sure = 0, sureToo = 0;
            // Corridors of the waypoint arcs' radius from points 1/16 apart to their eight neighbours.
            for (double x = -1; x <= 6; x += 1.0 / 16)
                for (double y = -1; y <= 6; y += 1.0 / 16)
                    for (const Vec2 step : {Vec2(1, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, -1)}) {
                        // Starts 1/16 apart make 113 per axis, exact in binary, so the loops do
                        // not drift. Four directions are enough for eight neighbours, because the
                        // opposite steps run the same corridors backwards.
                        const Vec2 from(x, y), to = from + step;
                        const bool byBox = physics->corridorSurelyClear(from, to, filter, 0.25);
                        const bool byFootprint = physics->corridorSurelyClear(from, to, footprint, 0.25);
                        // The comparison is one-sided. A footprint that says clear where the box
                        // query does not would let a path through a shape; one that declines too
                        // often merely costs time and is caught by the share below.
                        if (byFootprint && !byBox) ADD_FAILURE() << "(" << x << ", " << y << ") by " << step.x << ", " << step.y;
                        sure += byBox ? 1 : 0;
                        sureToo += byBox && byFootprint ? 1 : 0;
                    }
            // Without a lower bound, a footprint that never says clear would pass. Cells of two
            // units blur the shapes more, so half of the clear corridors is enough there, against
            // nine tenths for the quarter cells.
            EXPECT_GT(sureToo, sure * (cell < 100 ? 0.9 : 0.5)) << "open floor is found open";
        }
    }
    const kit::ShapeFootprint footprint = physics->worldSpace->footprint(&all, 32);
    EXPECT_TRUE(physics->corridorSurelyClear({40, 40}, {41, 40}, footprint, 0.25)) << "beyond every shape";
    EXPECT_TRUE(physics->corridorSurelyClear({-40, -40}, {-41, -40}, footprint, 0.25)) << "before every shape";
    // The corridor runs along y = 0.5, the middle of the first wall, and both of its ends lie
    // outside that wall.
    EXPECT_FALSE(physics->corridorSurelyClear({-2, 0.5}, {8, 0.5}, footprint, 0.25)) << "across the first wall";
    EXPECT_TRUE(physics->corridorSurelyClear({0, 0}, {1, 0}, footprint, nan)) << "no radius: one ray's box";
}

TEST_F(Queries, CirclesFindEntitiesFrontFirstAndOncePerEntity) {
    auto a = disc(0, 0, 0.5);
    auto triple = add(make({3, 0}, {{"isDynamic", Value(false)}},
                           {{"radius", Value(0.5)}, {"width", Value(0.8)}, {"height", Value(0.8)}}));
    col(triple).addCircle(0.2);  // a third shape, after the body was made: not in the body
    PhysicsSystem::EntityList none = physics->getEntitiesWithinCircle({50, 50}, 1);
    EXPECT_TRUE(none.empty());

    // The list starts with an entity already in it, so the search has to add in front of what is
    // there and still not list a second time.
    PhysicsSystem::EntityList out{a.get()};
    physics->getEntitiesWithinCircle({0, 0}, 10, out);
    EXPECT_EQ(out, (PhysicsSystem::EntityList{triple.get(), a.get()})) << "a was there already; found once";
    EXPECT_EQ(&physics->getEntitiesWithinCircle({3, 0}, 0.1, out), &out) << "the caller's list comes back";
    // The last argument turns uniqueness off. The body of triple has a circle and a box around (3,
    // 0), so the entity comes back twice.
    const auto dupes = physics->getEntitiesWithinCircle({3, 0}, 0.1, false, nullptr, false);
    EXPECT_EQ(dupes.size(), 2u) << "one per shape without unique";

    // The second number is 0 and so admits no group; even a circle over both entities finds
    // nothing.
    auto sensorOnly = kit::InteractionFilter{1, 0, 0, 0};
    EXPECT_TRUE(physics->getEntitiesWithinCircle({0, 0}, 10, false, &sensorOnly).empty());
}

// Both leaves hang below mid, which hangs below root. With top parents asked for, each leaf found
// is replaced by root, and uniqueness then applies to root: one entry with it, two without.
TEST_F(Queries, TopParentsStandForTheirDescendants) {
    auto root = add(make({0, 0}, {{"isDynamic", Value(false)}}, {}));
    auto mid = make({0, 0}, {{"isDynamic", Value(false)}}, {}, root.get());
    auto leafA = make({1, 0}, {{"isDynamic", Value(false)}}, {{"radius", Value(0.3)}}, mid.get());
    auto leafB = make({-1, 0}, {{"isDynamic", Value(false)}}, {{"radius", Value(0.3)}}, mid.get());
    add(mid);
    EXPECT_EQ(physics->getEntitiesWithinCircle({0, 0}, 3, true), (PhysicsSystem::EntityList{root.get()}));
    EXPECT_EQ(physics->getEntitiesWithinCircle({0, 0}, 3, true, nullptr, false).size(), 2u);
}

TEST_F(Queries, BoxesAreSearchedInGameUnitsAndLeftAsGiven) {
    auto a = disc(2, 2, 0.5);
    auto ui = add(make({2, 2}, {{"layer", Value(kScreen)}, {"isDynamic", Value(false)}}, {{"radius", Value(0.5)}}));
    // The box covers 1 to 3 on both axes and holds the disc at (2, 2) as well as the screen shape
    // in the same place, so only the choice of world keeps the latter out.
    kit::AABB box{1, 1, 2, 2};
    EXPECT_EQ(physics->getEntitiesWithinAABB(box), (PhysicsSystem::EntityList{a.get()})) << "never the screen body";
    EXPECT_EQ(box.x, 1);
    EXPECT_EQ(box.width, 2) << "the caller's box is unchanged";
    // Had the query scaled the caller's box to kit units in place, this second call would search
    // 128 times too far out and find nothing.
    EXPECT_EQ(physics->getEntitiesWithinAABB(box).size(), 1u) << "a second pass searches the same box";
    // A box without width finds nothing, although the line x = 1 to 1 is a valid position. In the
    // check below, the corner (2.4, 2.4) is about 0.57 from the disc's centre, beyond its radius
    // of 0.5.
    EXPECT_TRUE(physics->getEntitiesWithinAABB({1, 1, 0, 2}).empty());
    // The box's corner near the disc's bounding-box corner misses the round outline.
    EXPECT_TRUE(physics->getEntitiesWithinAABB({2.4, 2.4, 1, 1}).empty());
    (void)ui;
}

}  // namespace
}  // namespace physics_test
