// The fog renderer's target points without GL: ray target components from definitions, the
// deduplicated list at its 1.0 bound, each observer's default fan, the direction order, the
// thinning of default points, and the culling (range, cone across ±π, near radius) with
// indices that have no deduplicated point.
#include <cmath>
#include <numbers>

#include "SightFixture.h"
#include "engine/game/FogOfWarAreaVisibilitySystem.h"
#include "engine/game/RayTargets.h"
#include "support/Values.h"

namespace sight_test::ray_target {
namespace {

using tarnwick::engine::game::FogOfWarAreaVisibilitySystem;
using tarnwick::engine::game::RaySourceComponent;
using tarnwick::engine::game::RayTargetComponent;
using tarnwick::engine::game::RayTargetPoint;
// Tests the steps that turn ray targets and observers into the sorted list of points an observer
// casts rays to. Ray target entities add their world points to the fog system's shared lists on
// arrival, where coinciding points cancel out; a ray source gets its default fan and one entry per
// shared point. updateTargetPoints then fills the entries by index, culls them by range and cone,
// merges the fan and marks fan points that are too close together. Several tests overwrite these
// lists between the steps to try one step alone.
constexpr double kPi = std::numbers::pi;

// Builds the `targets` array in the form a component definition has: one record with x and y per
// offset, in the order given.
Value targetsOf(std::initializer_list<Vec2> offsets) {
    std::vector<Value> out;
    for (const Vec2& o : offsets) out.push_back(Value(record({{"x", Value(o.x)}, {"y", Value(o.y)}})));
    return Value(runtime::newArray(std::move(out)));
}

class RayTargets : public SightFixture {
protected:
    void SetUp() override {
        SightFixture::SetUp();
        Component::registerComponentType(RayTargetComponent::staticClass());
        Component::registerComponentType(RaySourceComponent::staticClass());
        engine->addSystem(fog.get(), fog->getSystemPriority(), &game);
        fog->init();
    }
    void TearDown() override {
        // The base tears down first, so the fog system is still in the engine while that happens
        // and is removed afterwards.
        SightFixture::TearDown();
        engine->removeSystem(fog.get());
    }
    // The offsets are relative to `at`, and the world points are recorded when the entity is
    // added. With onlyIfDuplicate the points enter the deduplicated list only in exchange for one
    // that they match.
    Ref<Entity> rayTarget(Vec2 at, std::initializer_list<Vec2> offsets, bool onlyIfDuplicate = false) {
        auto e = placed(at);
        e->add(Component::create<RayTargetComponent>(
            record({{"targets", targetsOf(offsets)}, {"leaveOnlyIfDuplicate", Value(onlyIfDuplicate)}})));
        engine->addEntity(e.get());
        return e;
    }
    // A ray source observer at `at` facing `rotation`; its lists are set up on arrival.
    Ref<Entity> source(Vec2 at, double rotation, Fields sight) {
        auto e = placed(at, rotation);
        e->add(Component::create<FieldOfViewComponent>(record(sight)));
        e->add(Component::create<RaySourceComponent>());
        engine->addEntity(e.get());
        return e;
    }
    // The angles of the culled list, default points marked "d", discarded ones "x".
    static std::vector<std::string> culled(const FieldOfViewComponent& f) {
        std::vector<std::string> out;
        // The order of the list is kept, so a comparison checks sorting as well as marking. Angles
        // are from +x, in radians with two decimals; target points carry no letter.
        for (const RayTargetPoint* p : f.rayTargetPointsCulled) {
            char text[48];
            std::snprintf(text, sizeof text, "%s%.2f", p->defaultPoint ? (p->discard ? "x" : "d") : "",
                          std::atan2(p->point.y, p->point.x));
            out.push_back(text);
        }
        return out;
    }
    std::vector<Vec2> deduped() const { return fog->dedupedRayTargetPoints; }

    Ref<FogOfWarAreaVisibilitySystem> fog = runtime::make<FogOfWarAreaVisibilitySystem>(1, 1);
};

// The points that init seeds, clockwise from the top left. The order matters, since observer
// entries are matched to shared points by index.
const std::vector<Vec2> kCorners{{-4096, 4096}, {4096, 4096}, {4096, -4096}, {-4096, -4096}};

// A record may leave out x or y, and a definition may be null or have null targets; the last two
// give an empty list.
TEST_F(RayTargets, DefinitionsGiveOffsetsInOrderAndMissingCoordinatesReadZero) {
    auto c = Component::create<RayTargetComponent>(record(
        {{"targets", Value(runtime::newArray({Value(record({{"x", Value(2)}})), Value(record({{"y", Value(-1.5)}}))}))},
         {"leaveOnlyIfDuplicate", Value(true)}}));
    ASSERT_EQ(c->targetVecs.size(), 2u);
    EXPECT_EQ(c->targetVecs[0], Vec2(2, 0));
    EXPECT_EQ(c->targetVecs[1], Vec2(0, -1.5));
    EXPECT_TRUE(c->leaveOnlyIfDuplicate);
    EXPECT_TRUE(Component::create<RayTargetComponent>(Value())->targetVecs.empty());
    EXPECT_TRUE(Component::create<RayTargetComponent>(record({{"targets", Value()}}))->targetVecs.empty());
}

TEST_F(RayTargets, InitSeedsTheFourFarCornersAndCoincidingCornersCancelOut) {
    EXPECT_EQ(deduped(), kCorners);
    EXPECT_FALSE(fog->dedupedRayTargetPointsArray) << "no array before the first ray target";

    // Within 1.0 on both axes (1.0 included) two points coincide; 1.01 apart they do not.
    struct Case {
        Vec2 second;
        std::size_t dedupedAfter;
    };
    // The bound holds per axis, and one axis beyond it is enough to keep both points. (11, 11)
    // against (10, 10) differs by exactly 1.0 on both and removes the pair; (11.01, 11) differs by
    // 1.01 on x, so two remain.
    for (const Case& k : {Case{{11, 11}, 0}, Case{{11.01, 11}, 2}, Case{{10, 11.01}, 2}, Case{{9.5, 10.5}, 0}}) {
        SCOPED_TRACE(k.second.x);
        // Clears out the seeded corners and what earlier rounds left behind, so the counts are
        // those of the two points added here.
        fog->dedupedRayTargetPoints.clear();
        fog->allRayTargetPoints.clear();
        rayTarget({10, 10}, {{0, 0}});
        auto moved = rayTarget({0, 0}, {k.second});
        EXPECT_EQ(fog->dedupedRayTargetPoints.size(), k.dedupedAfter);
        EXPECT_EQ(fog->allRayTargetPoints.size(), 2u) << "every point stays in the list of all";
        EXPECT_EQ(fog->dedupedRayTargetPointsArray->size(), k.dedupedAfter);
        // Points are taken once, at arrival. The lists do not follow an entity that moves, and its
        // removal does not bring a cancelled point back.
        tf(moved).localPositionFromValues(50, 50);
        engine->removeEntity(moved.get());
        EXPECT_EQ(fog->dedupedRayTargetPoints.size(), k.dedupedAfter) << "moving or leaving changes nothing";
    }
}

TEST_F(RayTargets, PointsThatEnterOnlyAsDuplicatesReplaceTheFirstMatch) {
    rayTarget({0, 0}, {{5, 5}, {20, 20}});
    rayTarget({0, 0}, {{30, 30}}, true);
    // Four corners plus (5, 5) and (20, 20) make six.
    EXPECT_EQ(fog->dedupedRayTargetPoints.size(), 6u) << "a lone duplicate-only point adds nothing";
    rayTarget({0, 0}, {{6, 6}}, true);
    // The match is removed and the new point is appended, so the size stays the same while the
    // order changes.
    EXPECT_EQ(fog->dedupedRayTargetPoints.back(), Vec2(6, 6));
    EXPECT_EQ(fog->dedupedRayTargetPoints.size(), 6u) << "(6, 6) replaced (5, 5)";

    EXPECT_TRUE(fog->addTargetPointIfDuplicate({21, 21})) << "1.0 away on both axes";
    EXPECT_EQ(fog->dedupedRayTargetPoints.back(), Vec2(21, 21));
    // 1.01 away on x from (21, 21), which has just taken the place of (20, 20).
    EXPECT_FALSE(fog->addTargetPointIfDuplicate({22.01, 20}));
    // (1.2, 1) lies within 1.0 of both of the first two points, so this shows that the removal
    // stops after one.
    fog->dedupedRayTargetPoints = {{1, 1}, {1.5, 1}, {9, 9}};
    EXPECT_TRUE(fog->removeTargePointIfDuplicate({1.2, 1}));
    EXPECT_EQ(fog->dedupedRayTargetPoints, (std::vector<Vec2>{{1.5, 1}, {9, 9}})) << "only the first match goes";
    EXPECT_FALSE(fog->removeTargePointIfDuplicate({5, 5}));
}

TEST_F(RayTargets, TheDefaultFanCoversTheConeFarAndTheRestNear) {
    auto o = source({0, 0}, 0, {{"fov", Value(90)}, {"radius", Value(10)}, {"nearRadius", Value(2)}});
    const auto& fan = fov(o).rayTargetPointsDefault;
    ASSERT_EQ(fan.size(), 20u);
    // The four are the seeded corners; no ray target has been added yet.
    EXPECT_EQ(fov(o).rayTargetPoints.size(), 4u) << "one entry per deduplicated point at set-up";
    for (int i = 0; i < 10; ++i) {
        // Ten far points run from -45° to 45° in steps of π/18, or 10°, at the full radius. Ten
        // near points cover the rest at the near radius, from 45° + 0.1 rad to 315° - 0.1 rad in
        // nine steps of about 0.501 rad. Angles start at +y and grow counterclockwise, hence -sin
        // for x and cos for y.
        const double far = -kPi / 4 + i * kPi / 18, near = kPi / 4 + 0.1 + i * (1.5 * kPi - 0.2) / 9;
        EXPECT_NEAR(fan[i].point.x, -std::sin(far) * 10, 1e-9);
        EXPECT_NEAR(fan[i].point.y, std::cos(far) * 10, 1e-9);
        EXPECT_NEAR(fan[10 + i].point.x, -std::sin(near) * 2, 1e-9);
        EXPECT_NEAR(fan[10 + i].point.y, std::cos(near) * 2, 1e-9);
        EXPECT_TRUE(fan[i].defaultPoint);
    }
    EXPECT_TRUE(fov(o).previousRayCastPosition);
}

TEST_F(RayTargets, PointsSortByDecreasingAngleFromPlusY) {
    std::vector<RayTargetPoint> points;
    for (double a : {3.0, -0.3, kPi / 2, -3.0, 0.3}) points.emplace_back(Vec2(std::cos(a), std::sin(a)) * 4.0);
    points.emplace_back(Vec2(0, 0));
    std::vector<RayTargetPoint*> order;
    // Pointers are taken after the vector is complete; adding a point later could move the
    // elements and leave them dangling.
    for (auto& p : points) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) {
        return FogOfWarAreaVisibilitySystem::compareRayTargetPoints(*a, *b) < 0;
    });
    std::vector<double> angles;
    // The comparison is on originalAngle, the value that compareRayTargetPoints orders by, so the
    // points' lengths play no part.
    for (auto* p : order) angles.push_back(p->originalAngle);
    std::vector<double> expected{0};
    // Clockwise from +y: π/2 itself, then 0.3 and -0.3, through -3.0 and across to 3.0 last.
    for (double a : {kPi / 2, 0.3, -0.3, -3.0, 3.0})
        expected.push_back(tarnwick::engine::game::angleOf(Vec2(std::cos(a), std::sin(a)) * 4.0));
    EXPECT_EQ(angles, expected)
        << "the zero vector first";
}

// Cone 90° facing +x (rotation 0 here), radius 10, near radius 2; the eye at the origin.
TEST_F(RayTargets, CullingKeepsWhatIsInRangeAndConeOrNearAcrossPlusMinusPi) {
    struct Case {
        const char* what;
        double rotation;
        Vec2 point;
        bool kept;
    };
    // Puts the two cone edge points at a distance of about 7.07, well within range, so that the
    // angle alone decides: the half cone is π/4 ≈ 0.785, between 0.78 and 0.79.
    const double r = 10 / std::sqrt(2.0);
    // The cases across ±π need the difference of angles wrapped. Looking along π - 0.05, the point
    // (-5, -0.5) is at about -3.04, a raw difference of about 6.13 but a true one of 0.15.
    const Case cases[] = {
        {"ahead at the range", 0, {10, 0}, true},
        {"just beyond the range", 0, {10.001, 0}, false},
        {"inside the cone's edge", 0, {r * std::cos(0.78), r * std::sin(0.78)}, true},
        {"beyond the cone's edge", 0, {r * std::cos(0.79), r * std::sin(0.79)}, false},
        {"behind within the near radius", 0, {-2, 0}, true},
        {"behind beyond it", 0, {-2.01, 0}, false},
        {"across π, looking along −x", kPi - 0.05, {-5, -0.5}, true},
        {"across −π, looking along −x", -kPi + 0.05, {-5, 0.5}, true},
        {"beside −x, out of the cone", kPi, {-1, -5}, false},
    };
    auto o = source({0, 0}, 0, {{"fov", Value(90)}, {"radius", Value(10)}, {"nearRadius", Value(2)}});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // One shared point and one entry for it, so index 0 pairs them and the count below is 0 or
        // 1. The entry's own (0, 0) is overwritten from the array.
        fog->dedupedRayTargetPointsArray = std::vector<Vec2>{k.point};
        fov(o).rayTargetPoints.assign(1, RayTargetPoint(Vec2(0, 0)));
        fog->updateTargetPoints(fov(o).rayTargetPoints, {0, 0}, k.rotation, fov(o));
        const auto& c = fov(o).rayTargetPointsCulled;
        EXPECT_EQ(std::count_if(c.begin(), c.end(), [](auto* p) { return !p->defaultPoint; }), k.kept ? 1 : 0);
        EXPECT_EQ(c.size(), 20u + (k.kept ? 1 : 0)) << "every default point enters";
    }
    // 7π/8, or 157.5°, for the 90° cone.
    EXPECT_DOUBLE_EQ(fog->halfNearFovInRad, (2 * kPi - kPi / 4) * 0.5);
}

TEST_F(RayTargets, IndicesWithoutADeduplicatedPointAreSkipped) {
    // Set up while the four seeded corners are the shared points, so it holds four entries. The
    // full circle and a radius beyond the corners' distance of about 5793 mean that culling
    // removes none of them.
    auto early = source({0, 0}, 0, {{"fov", Value(360)}, {"radius", Value(10000)}});
    fog->updateTargetPoints(fov(early).rayTargetPoints, {0, 0}, 0, fov(early));
    EXPECT_EQ(fov(early).rayTargetPointsCulled.size(), 20u) << "no array yet: the corners are not cast to";
    rayTarget({0, 0}, {{-4096, 4096}});  // cancels the first corner: the array is one shorter
    ASSERT_EQ(fog->dedupedRayTargetPointsArray->size(), 3u);
    fog->updateTargetPoints(fov(early).rayTargetPoints, {0, 0}, 0, fov(early));
    // 20 fan points plus three corners; the fourth entry has an index past the end of the array
    // and is left out.
    EXPECT_EQ(fov(early).rayTargetPointsCulled.size(), 23u);
}

TEST_F(RayTargets, DefaultPointsCloseToTheLastKeptOneAreThinnedOut) {
    auto o = source({0, 0}, 0, {{"fov", Value(90)}, {"radius", Value(10)}, {"nearRadius", Value(2)}});
    auto& f = fov(o);
    // Default points at 0.50, 0.48, 0.46 and 0.40, a target point at 0.42.
    f.rayTargetPointsDefault.clear();
    for (double a : {0.5, 0.46, 0.40}) {
        f.rayTargetPointsDefault.emplace_back(Vec2(std::cos(a), std::sin(a)), true);
        f.rayTargetPointsDefault.back().originalAngle = kPi / 2 - a;  // turned back onto a at rotation 0
    }
    // Added last although its angle belongs second, so the expected list also shows that the
    // points are sorted before they are thinned.
    f.rayTargetPointsDefault.emplace_back(Vec2(std::cos(0.48), std::sin(0.48)), true);
    f.rayTargetPointsDefault.back().originalAngle = kPi / 2 - 0.48;
    fog->dedupedRayTargetPointsArray = std::vector<Vec2>{Vec2(std::cos(0.42), std::sin(0.42)) * 3.0};
    f.rayTargetPoints.assign(1, RayTargetPoint(Vec2(0, 0)));
    fog->updateTargetPoints(f.rayTargetPoints, {0, 0}, 0, f);
    // 0.46 is measured from 0.50, the last point kept, and not from the discarded 0.48. Discarded
    // points stay in the list with their mark, so the length is still five.
    EXPECT_EQ(culled(f), (std::vector<std::string>{"d0.50", "x0.48", "x0.46", "0.42", "x0.40"}))
        << "0.48 and 0.46 lie within 0.05 of 0.50; the target point resets the reference, so 0.40 goes too";
}

}  // namespace
}  // namespace sight_test::ray_target
