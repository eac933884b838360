/*
 * Checks an angular sweep that turns walls around a centre point into the spans visible from it.
 * Walls are loaded in one of two ways, both ending with endpoints sorted by angle and each wall
 * knowing which end the sweep meets first; the sweep then reports spans through a callback, and a
 * helper gathers them into a list. Small scenes are compared with spans worked out by hand. Larger
 * random scenes are checked against a separate ray caster or against bounds that must hold for
 * every span.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <ostream>
#include <vector>

#include "runtime/Random.h"
#include "util/Visibility.h"

using tarnwick::util::EndPoint;
using tarnwick::util::Point;
using tarnwick::util::Segment;
using tarnwick::util::Visibility;

namespace visibility_test {

namespace {
constexpr double kPi = std::numbers::pi;

struct Wall {
    double x1, y1, x2, y2;
};

// One reported piece of visible wall: (bx, by) is where the sweep enters it and (ex, ey) where it
// leaves, so turning from begin to end is counter-clockwise in atan2 terms.
struct Span {
    double bx, by, ex, ey;
};
std::ostream& operator<<(std::ostream& os, const Span& s) {
    return os << "(" << s.bx << ", " << s.by << ")->(" << s.ex << ", " << s.ey << ")";
}

// Each wall starts where the previous one ends, so the room is closed and every corner holds two
// endpoints at the same angle.
const std::vector<Wall> kBox = {{-1, -1, 1, -1}, {1, -1, 1, 1}, {1, 1, -1, 1}, {-1, 1, -1, -1}};

// The list is taken by value, so the shared kBox is never altered.
std::vector<Wall> withWalls(std::vector<Wall> walls, std::initializer_list<Wall> more) {
    walls.insert(walls.end(), more);
    return walls;
}

// Lays walls out the way the sight renderer does: its own Segment and EndPoint objects,
// oriented for the centre, each end inserted in sweep order.
class RendererWalls {
public:
    // The centre must be set and each wall oriented before its ends are inserted, because
    // insertion sorts by the angle and begin flag that depend on the centre. Visibility receives
    // bare pointers into this object, which therefore has to outlive every sweep over them.
    void load(Visibility& vis, const Point& center, const std::vector<Wall>& walls) {
        vis.loadMap(0, 0);
        vis.center = center;
        for (const Wall& w : walls) {
            EndPoint& p1 = ends_.emplace_back(w.x1, w.y1);
            EndPoint& p2 = ends_.emplace_back(w.x2, w.y2);
            Segment& s = segments_.emplace_back();
            s.p1 = &p1;
            s.p2 = &p2;
            p1.segment = p2.segment = &s;
            Visibility::orientSegment(s, center);
            vis.segments.push_back(&s);
            vis.sortedEndPointInsert(&p1);
            vis.sortedEndPointInsert(&p2);
        }
    }

private:
    // A deque keeps its elements in place when it grows at the end. A vector could move them and
    // leave the pointers held by segments and by Visibility dangling.
    std::deque<EndPoint> ends_;
    std::deque<Segment> segments_;
};

// The class's own way: addSegment, setLightLocation, then re-insert the ends in order.
void loadWithAddSegment(Visibility& vis, const Point& center, const std::vector<Wall>& walls) {
    vis.loadMap(0, 0);
    for (const Wall& w : walls) vis.addSegment(w.x1, w.y1, w.x2, w.y2);
    // The light comes after the walls, since it sets the angle and begin flag of endpoints already
    // present. The endpoint list is still in the order of adding, so the pointers are copied out,
    // the list is emptied and each one goes back in at its sorted place.
    vis.setLightLocation(center.x, center.y);
    const std::vector<EndPoint*> unsorted = vis.endpoints;
    vis.endpoints.clear();
    for (EndPoint* p : unsorted) vis.sortedEndPointInsert(p);
}

// Angles are in radians within one turn, so the default limit of 999 never cuts the sweep short.
std::vector<Span> sweep(Visibility& vis, double maxAngle = 999) {
    std::vector<Span> spans;
    vis.sweep(maxAngle, 5.0, [&](double bx, double by, double ex, double ey) {
        spans.push_back({bx, by, ex, ey});
    });
    return spans;
}

void expectSpans(const std::vector<Span>& got, const std::vector<Span>& want, double eps = 1e-4) {
    // A wrong count returns from this helper at once, which keeps want[i] in range below. The
    // calling test carries on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].bx, want[i].bx, eps) << "span " << i << " " << got[i];
        EXPECT_NEAR(got[i].by, want[i].by, eps) << "span " << i << " " << got[i];
        EXPECT_NEAR(got[i].ex, want[i].ex, eps) << "span " << i << " " << got[i];
        EXPECT_NEAR(got[i].ey, want[i].ey, eps) << "span " << i << " " << got[i];
    }
}

double angleOf(double x, double y, const Point& c) { return std::atan2(y - c.y, x - c.x); }

// Turning from a to b counter-clockwise, in [0, 2π).
double ccw(double a, double b) {
    // fmod keeps the sign of b - a, so a negative remainder needs one more turn. From 3π/4 to
    // -3π/4 the difference is -3π/2, which becomes π/2. A b that rounding puts just below a gives
    // almost 2π, not almost 0.
    double d = std::fmod(b - a, 2 * kPi);
    return d < 0 ? d + 2 * kPi : d;
}

// Distance from c along direction angle to the nearest wall, or infinity.
double castRay(const Point& c, double angle, const std::vector<Wall>& walls) {
    const double dx = std::cos(angle), dy = std::sin(angle);
    double best = INFINITY;
    for (const Wall& w : walls) {
        const double ex = w.x2 - w.x1, ey = w.y2 - w.y1;
        const double den = dx * ey - dy * ex;
        // Zero means the wall is parallel to the ray or has no length; neither counts as a hit,
        // and dividing would give infinity or NaN.
        if (den == 0) continue;
        const double t = ((w.x1 - c.x) * ey - (w.y1 - c.y) * ex) / den;  // along the ray
        const double u = ((w.x1 - c.x) * dy - (w.y1 - c.y) * dx) / den;  // along the wall
        // t > 0 drops walls behind the centre, and u from 0 to 1 keeps the hit between the wall's
        // two ends.
        if (t > 0 && u >= 0 && u <= 1) best = std::min(best, t);
    }
    return best;
}
}  // namespace

TEST(Visibility, NoWallsEmitNothing) {
    Visibility vis;
    vis.setLightLocation(3, 4);
    EXPECT_TRUE(sweep(vis).empty());
}

TEST(Visibility, BoxEndpointsAreSortedWithBeginEndsFirst) {
    Visibility vis;
    loadWithAddSegment(vis, {0, 0}, kBox);
    // Four corners with two endpoints each: i / 2 picks the corner, and the even index of each
    // pair must be the end where a wall begins.
    const double angles[] = {-3 * kPi / 4, -kPi / 4, kPi / 4, 3 * kPi / 4};
    ASSERT_EQ(vis.endpoints.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(vis.endpoints[i]->angle, angles[i / 2], 1e-12) << i;
        EXPECT_EQ(vis.endpoints[i]->begin, i % 2 == 0) << i;
    }
}

TEST(Visibility, SweepsReportTheVisibleSpansInAngleOrder) {
    struct Case {
        const char* name;
        std::vector<Wall> walls;
        double maxAngle;
        std::vector<Span> spans;
    };
    // With no wall in the way a span is drawn 1000 units from the centre. At 45 degrees that puts
    // each coordinate at 1000 * √0.5, about 707.1.
    const double sky = 1000 * std::sqrt(0.5);
    // The left wall comes first because it crosses the ±π seam where the sweep starts. The inner
    // wall hides part of the right one: the ray through (0.5, -0.2) reaches x = 1 at y = -0.4, so
    // the right wall is cut there and resumes at 0.4. With limit 0 the sweep stops before the
    // corner at π/4, leaving two spans.
    const std::vector<Case> cases = {
        {"box", kBox, 999, {{-1, 1, -1, -1}, {-1, -1, 1, -1}, {1, -1, 1, 1}, {1, 1, -1, 1}}},
        {"box with an inner wall",
         withWalls(kBox, {{0.5, -0.2, 0.5, 0.2}}),
         999,
         {{-1, 1, -1, -1},
          {-1, -1, 1, -1},
          {1, -1, 1, -0.4},
          {0.5, -0.2, 0.5, 0.2},
          {1, 0.4, 1, 1},
          {1, 1, -1, 1}}},
        {"single wall under the open sky", {{1, -1, 1, 1}}, 999, {{sky, sky, sky, -sky}, {1, -1, 1, 1}}},
        {"box up to angle 0", kBox, 0, {{-1, 1, -1, -1}, {-1, -1, 1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Visibility a;
        loadWithAddSegment(a, {0, 0}, c.walls);
        expectSpans(sweep(a, c.maxAngle), c.spans);

        // The same scene through the other loading route must give the same spans.
        Visibility b;
        RendererWalls walls;
        walls.load(b, {0, 0}, c.walls);
        expectSpans(sweep(b, c.maxAngle), c.spans);
        expectSpans(sweep(b, c.maxAngle), c.spans);  // a second sweep starts afresh
    }
}

TEST(Visibility, SameAngleEndpointsSortBeginFirstInEitherInsertOrder) {
    for (bool beginFirst : {true, false}) {
        Visibility vis;
        EndPoint begin(1, 1), other(2, 2);
        begin.angle = other.angle = 0.5;
        begin.begin = true;
        // Neighbours on both sides make the tied pair land in the middle of the list, not at an
        // end, where a wrong tie-break could go unnoticed.
        EndPoint low(0, 0), high(0, 0);
        low.angle = -1;
        high.angle = 2;
        vis.sortedEndPointInsert(&high);
        vis.sortedEndPointInsert(&low);
        vis.sortedEndPointInsert(beginFirst ? &begin : &other);
        vis.sortedEndPointInsert(beginFirst ? &other : &begin);
        const std::vector<EndPoint*> want = {&low, &begin, &other, &high};
        EXPECT_EQ(vis.endpoints, want) << beginFirst;
    }
}

// Every ordered comparison with NaN is false, so a search for the insert position might never
// settle. The test asks only that the call returns and that all three endpoints are kept, not
// where the NaN one lands.
TEST(Visibility, NaNAngleInsertEnds) {
    Visibility vis;
    EndPoint a(0, 0), b(0, 0), c(0, 0);
    a.angle = 0;
    b.angle = 1;
    c.angle = std::nan("");
    vis.sortedEndPointInsert(&a);
    vis.sortedEndPointInsert(&b);
    vis.sortedEndPointInsert(&c);
    EXPECT_EQ(vis.endpoints.size(), 3u);
}

TEST(Visibility, CompareOrdersByAngleThenBegin) {
    EndPoint a(0, 0), b(0, 0);
    a.angle = 1;
    b.angle = 2;
    // The result is a three-way order: -1 puts the first argument earlier, 1 later, and 0 is a tie
    // in both angle and begin flag.
    EXPECT_EQ(Visibility::_endpoint_compare(a, b), -1);
    EXPECT_EQ(Visibility::_endpoint_compare(b, a), 1);
    b.angle = 1;
    EXPECT_EQ(Visibility::_endpoint_compare(a, b), 0);
    a.begin = true;
    EXPECT_EQ(Visibility::_endpoint_compare(a, b), -1);
    EXPECT_EQ(Visibility::_endpoint_compare(b, a), 1);
}

TEST(Visibility, LoadMapEmptiesTheWalls) {
    Visibility vis;
    vis.loadEdgeOfMap(100, 10);
    ASSERT_EQ(vis.segments.size(), 4u);
    // The walls from the edge call must vanish and the arguments given here must add none, so a
    // load starts from empty lists. Both loaders above rely on this.
    vis.loadMap(5, 1, {{1, 2, 3}}, {});
    EXPECT_TRUE(vis.segments.empty());
    EXPECT_TRUE(vis.endpoints.empty());
}

TEST(Visibility, EdgeOfMapWalls) {
    Visibility vis;
    vis.loadEdgeOfMap(100, 10);
    // A map of size 100 with margin 10 gives a square from 10 to 100 - 10 = 90, its walls running
    // head to tail.
    const Wall want[] = {{10, 10, 10, 90}, {10, 90, 90, 90}, {90, 90, 90, 10}, {90, 10, 10, 10}};
    ASSERT_EQ(vis.segments.size(), 4u);
    ASSERT_EQ(vis.endpoints.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(::testing::Message() << "segment " << i);
        const Segment& s = *vis.segments[i];
        EXPECT_EQ(s.p1->x, want[i].x1);
        EXPECT_EQ(s.p1->y, want[i].y1);
        EXPECT_EQ(s.p2->x, want[i].x2);
        EXPECT_EQ(s.p2->y, want[i].y2);
        EXPECT_TRUE(s.p1->visualize);
        EXPECT_FALSE(s.p2->visualize);
        EXPECT_EQ(s.p1->segment, &s);
        EXPECT_EQ(s.p2->segment, &s);
        // Endpoints are stored in pairs in the order of adding, p1 then p2, with no sorting at
        // this stage.
        EXPECT_EQ(vis.endpoints[2 * i], s.p1);
        EXPECT_EQ(vis.endpoints[2 * i + 1], s.p2);
    }
}

TEST(Visibility, LightLocationSetsDistancesAnglesAndBegins) {
    Visibility vis;
    vis.addSegment(2, 0, 0, 2);
    vis.setLightLocation(0, 0);
    const Segment& s = *vis.segments[0];
    EXPECT_DOUBLE_EQ(s.d, 2);
    EXPECT_DOUBLE_EQ(s.p1->angle, 0);
    EXPECT_DOUBLE_EQ(s.p2->angle, kPi / 2);
    EXPECT_TRUE(s.p1->begin);
    EXPECT_FALSE(s.p2->begin);
    // From (2, 2) the end (2, 0) lies at -π/2 and (0, 2) at π. The short way round now runs from
    // p2 over the seam to p1, so the begin flags swap.
    vis.setLightLocation(2, 2);  // now seen from the other side
    EXPECT_FALSE(s.p1->begin);
    EXPECT_TRUE(s.p2->begin);
}

TEST(Visibility, LineIntersection) {
    Visibility vis;
    Point out;
    // The two diagonals of a 2 by 2 square cross at (1, 1).
    vis.lineIntersection(0, 0, 2, 2, 0, 2, 2, 0, out);
    EXPECT_DOUBLE_EQ(out.x, 1);
    EXPECT_DOUBLE_EQ(out.y, 1);
    vis.lineIntersection(0, 0, 1, 0, 0, 1, 1, 1, out);  // parallel: the formula divides by zero
    EXPECT_FALSE(std::isfinite(out.x));
}

// Walls along a ray from the centre, and walls of no length, make a span whose corner
// lies on a line parallel to its ray. Those spans are dropped; what is emitted stays
// finite and still closes round the centre.
TEST(Visibility, DegenerateWallsEmitNoInfiniteOrNaNCorners) {
    struct Case {
        const char* name;
        std::vector<Wall> walls;
    };
    const std::vector<Case> cases = {
        {"wall pointing at the centre", withWalls(kBox, {{0.2, 0, 0.8, 0}})},
        {"wall pointing away", withWalls(kBox, {{0.8, 0, 0.2, 0}})},
        {"zero-length wall", withWalls(kBox, {{0.5, 0.5, 0.5, 0.5}})},
        {"diagonal radial wall", withWalls(kBox, {{-0.3, -0.3, -0.6, -0.6}})},
    };
    const Point c(0, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Visibility vis;
        RendererWalls walls;
        walls.load(vis, c, k.walls);
        const std::vector<Span> spans = sweep(vis);
        ASSERT_FALSE(spans.empty());
        double turned = 0;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const Span& s = spans[i];
            EXPECT_TRUE(std::isfinite(s.bx) && std::isfinite(s.by) && std::isfinite(s.ex) &&
                        std::isfinite(s.ey))
                << s;
            const Span& next = spans[(i + 1) % spans.size()];
            // Each span must begin at the angle where the one before ended, and the last one joins
            // the first. Rounding can put the next start slightly behind, which ccw reports as
            // nearly 2π, so both extremes count as no gap.
            const double gap = ccw(angleOf(s.ex, s.ey, c), angleOf(next.bx, next.by, c));
            EXPECT_TRUE(gap < 1e-9 || gap > 2 * kPi - 1e-9) << s << " then " << next;
            // Touching spans could still go round twice or fold back; a sum of exactly one turn
            // rules that out.
            turned += ccw(angleOf(s.bx, s.by, c), angleOf(s.ex, s.ey, c));
        }
        EXPECT_NEAR(turned, 2 * kPi, 1e-9) << "the spans cover the full turn once";
    }
}

// Walls along rays from off-origin centres: rounding makes them almost, not exactly,
// parallel to the rays, and the corners of their spans could land anywhere on their lines.
// Every corner must stay on the room's walls or inside.
TEST(Visibility, RadialWallsKeepEveryCornerInsideTheRoom) {
    // A fixed seed repeats the same scenes on each run, so a reported scene number can be found
    // again.
    runtime::setRandomSeed(5);
    const auto rnd = [](double lo, double hi) { return lo + runtime::random() * (hi - lo); };
    int spans = 0;
    for (int scene = 0; scene < 500; ++scene) {
        const Point c(rnd(-0.45, 0.45), rnd(-0.45, 0.45));
        const double a = rnd(-kPi, kPi), t1 = rnd(0.05, 0.4), t2 = t1 + rnd(0.05, 0.4);
        // Both ends use the same angle a from the centre, at distances t1 and t2, so the wall
        // points along a ray up to rounding. A second wall of no length is added at a random spot.
        std::vector<Wall> walls = withWalls(kBox, {{c.x + t1 * std::cos(a), c.y + t1 * std::sin(a),
                                                    c.x + t2 * std::cos(a), c.y + t2 * std::sin(a)}});
        const double px = rnd(-0.9, 0.9), py = rnd(-0.9, 0.9);
        walls.push_back({px, py, px, py});
        Visibility vis;
        RendererWalls layout;
        layout.load(vis, c, walls);
        for (const Span& s : sweep(vis)) {
            ++spans;
            for (double v : {s.bx, s.by, s.ex, s.ey})
                ASSERT_LE(std::fabs(v), 1 + 1e-9) << "scene " << scene << " " << s;
        }
    }
    // Over 500 scenes this asks for more than four spans on average, so the bounds check cannot
    // pass just because little was reported.
    EXPECT_GT(spans, 2000);
}

// Non-crossing walls scattered in a room: every emitted span lies where a ray from the
// centre first meets a wall.
TEST(Visibility, SpansMatchBruteForceRayCasts) {
    runtime::setRandomSeed(7);
    const auto rnd = [](double lo, double hi) { return lo + runtime::random() * (hi - lo); };
    for (int scene = 0; scene < 20; ++scene) {
        SCOPED_TRACE(scene);
        std::vector<Wall> walls = {
            {-10, -10, 10, -10}, {10, -10, 10, 10}, {10, 10, -10, 10}, {-10, 10, -10, -10}};
        // One short wall per cell of a 5x5 grid, keeping clear of the centre's cell.
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                if (i == 2 && j == 2) continue;
                // Cells are 4 wide and walls stay 0.2 inside their edges. Walls of neighbouring
                // cells are thus at least 0.4 apart and cannot cross each other or the room. The
                // skipped cell covers -2 to 2, which holds the centre drawn below.
                const double x0 = -10 + 4 * i + 0.2, y0 = -10 + 4 * j + 0.2;
                walls.push_back({rnd(x0, x0 + 3.6), rnd(y0, y0 + 3.6), rnd(x0, x0 + 3.6), rnd(y0, y0 + 3.6)});
            }
        const Point c(rnd(-1.5, 1.5), rnd(-1.5, 1.5));
        Visibility vis;
        RendererWalls layout;
        layout.load(vis, c, walls);
        const std::vector<Span> spans = sweep(vis);
        // Without this an empty sweep would skip the loop and pass.
        ASSERT_FALSE(spans.empty());
        for (const Span& s : spans) {
            const double a1 = angleOf(s.bx, s.by, c);
            const double width = ccw(a1, angleOf(s.ex, s.ey, c));
            // Samples stay away from the two ends, where the ray grazes a corner and rounding
            // decides which wall it meets first.
            for (double f : {0.1, 0.5, 0.9}) {
                SCOPED_TRACE(::testing::Message() << "f " << f);
                const double a = a1 + width * f;
                // Where the ray meets the span's own line.
                const double dx = std::cos(a), dy = std::sin(a);
                const double ex = s.ex - s.bx, ey = s.ey - s.by;
                const double den = dx * ey - dy * ex;
                // A ray almost parallel to the span has no well-defined meeting point, so that
                // sample is skipped.
                if (std::fabs(den) < 1e-12) continue;
                const double t = ((s.bx - c.x) * ey - (s.by - c.y) * ex) / den;
                // A shorter cast means the span hides behind some wall; a longer one means it
                // floats in front of what is really there.
                EXPECT_NEAR(t, castRay(c, a, walls), 1e-6) << s << " at angle " << a;
            }
        }
    }
}

TEST(Visibility, PointHelpers) {
    const Point p(0, 0), q(10, -20);
    const Point m = Visibility::interpolate(p, q, 0.25);
    EXPECT_DOUBLE_EQ(m.x, 2.5);
    EXPECT_DOUBLE_EQ(m.y, -5);
    Point out;
    // The result is written into the caller's point, and that same point is returned, not a copy.
    EXPECT_EQ(&Visibility::interpolateTo(p, q, 1, out), &out);
    EXPECT_DOUBLE_EQ(out.x, 10);

    EndPoint a(0, 0), b(1, 0);
    Segment s;
    s.p1 = &a;
    s.p2 = &b;
    // Along the direction from (0, 0) to (1, 0) the side of negative y counts as left, as on a
    // screen where y grows downwards. The test is strict, so a point on the line, even beyond the
    // segment's end, is not left.
    EXPECT_TRUE(Visibility::leftOf(s, Point(0.5, -1)));
    EXPECT_FALSE(Visibility::leftOf(s, Point(0.5, 1)));
    EXPECT_FALSE(Visibility::leftOf(s, Point(2, 0))) << "on the line is not left";
}

// An endpoint on the same ray from the centre as another endpoint closes a span where it
// opened; such a span (centre, P, P) has no width and is not reported.
TEST(Visibility, NoSpanOfZeroWidth) {
    struct Case {
        const char* name;
        Point center;
        std::vector<Wall> walls;
    };
    // The scenes put two or more endpoints on one ray in different ways. The wall towards the
    // corner lines up four of them at π/4: its own two ends and the two that meet at (1, 1).
    const std::vector<Case> cases = {
        {"radial wall towards a box side", {0, 0}, withWalls(kBox, {{0.2, 0, 0.8, 0}})},
        {"radial wall towards a box corner", {0, 0}, withWalls(kBox, {{0.3, 0.3, 0.6, 0.6}})},
        {"radial wall off the origin", {0.25, -0.5}, withWalls(kBox, {{0.25, -0.3, 0.25, 0.4}})},
        {"wall end in line with a corner", {0, 0}, withWalls(kBox, {{0.5, 0.5, 0.5, -0.2}})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Both loading routes are tried, as they may insert endpoints at equal angles in a
        // different order.
        for (int layout = 0; layout < 2; ++layout) {
            Visibility vis;
            RendererWalls walls;
            if (layout == 0)
                walls.load(vis, k.center, k.walls);
            else
                loadWithAddSegment(vis, k.center, k.walls);
            const std::vector<Span> spans = sweep(vis);
            ASSERT_FALSE(spans.empty());
            for (const Span& s : spans)
                EXPECT_GT(std::hypot(s.ex - s.bx, s.ey - s.by), 1e-9) << s;
        }
    }
}

}  // namespace visibility_test
