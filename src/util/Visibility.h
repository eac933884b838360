// The region a point light (or an eye) at `center` sees among line-segment walls.
//
// A ray sweeps round the centre over the walls' endpoints in angle order, keeping the walls
// it crosses in `open`, nearest first. Each time the nearest wall changes, the visible piece
// of the previous nearest wall is reported as the two far corners of a triangle whose third
// corner is the centre; together the triangles, in increasing angle, form the visibility
// polygon. A first pass only builds the state, so the span that crosses the ±π seam is
// reported too.
//
// One view: `loadMap` empties the walls; add walls and give every endpoint its `angle` and
// `begin` for the current centre (either `addSegment` + `setLightLocation` + a sort, or
// filling your own `Segment`/`EndPoint` objects, `orientSegment` and `sortedEndPointInsert`);
// then `sweep`. `sweep` does not sort: `endpoints` must already be in `_endpoint_compare`
// order.
//
// Walls and endpoints are referenced, not owned: objects the caller appends stay the
// caller's. Those `addSegment` creates belong to the Visibility and are recycled by the
// next `loadMap`, so pointers to them are good until then.
#pragma once

#include <concepts>
#include <cstddef>
#include <deque>
#include <memory>
#include <type_traits>
#include <vector>

namespace tarnwick::util {

struct Point {
    double x = 0.0;
    double y = 0.0;
    constexpr Point() noexcept = default;
    constexpr Point(double x_, double y_) noexcept : x(x_), y(y_) {}
};

struct Segment;

// One end of a wall.
struct EndPoint : Point {
    bool begin = false;          // the sweep meets this end first: the wall starts here
    Segment* segment = nullptr;  // the wall this end belongs to
    double angle = 0.0;          // direction of this end seen from the centre, in (−π, π]
    bool visualize = false;      // display flag; the sweep ignores it
    constexpr EndPoint() noexcept = default;
    constexpr EndPoint(double x_, double y_) noexcept : Point(x_, y_) {}
};

// A wall.
struct Segment {
    EndPoint* p1 = nullptr;
    EndPoint* p2 = nullptr;
    double d = 0.0;  // squared distance from the centre to the midpoint; informational
};

// A round obstacle; accepted by `loadMap` and not used.
struct Block {
    double x = 0.0;
    double y = 0.0;
    double r = 0.0;
};

// A non-owning reference to a callable taking (beginX, beginY, endX, endY). It must not
// outlive the callable; passing a lambda straight into `sweep` is the intended use. Costs
// no allocation.
class EmitFn {
public:
    template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, EmitFn> &&
             std::invocable<std::remove_reference_t<F>&, double, double, double, double>) EmitFn(F&& f)
    noexcept  // NOLINT: implicit by design
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* o, double bx, double by, double ex, double ey) {
              (*static_cast<std::remove_reference_t<F>*>(o))(bx, by, ex, ey);
          }) {}
    void operator()(double bx, double by, double ex, double ey) const { call_(object_, bx, by, ex, ey); }

private:
    void* object_;
    void (*call_)(void*, double, double, double, double);
};

class Visibility {
public:
    Visibility();
    Visibility(const Visibility&) = delete;
    Visibility& operator=(const Visibility&) = delete;

    // Four walls round the square of side `size` inset by `margin`.
    void loadEdgeOfMap(int size, int margin);
    // Empties `endpoints`, then `segments`. The arguments are not used.
    void loadMap(int size, int margin, const std::vector<Block>& blocks = {},
                 const std::vector<Segment*>& walls = {});
    // Adds a wall (x1, y1)–(x2, y2); its endpoints are appended to `endpoints` unsorted.
    void addSegment(double x1, double y1, double x2, double y2);
    // Sets `center` and recomputes every wall's `d` and its ends' `angle` and `begin`.
    // Does not reorder `endpoints`.
    void setLightLocation(double x, double y);
    // The placement of one wall for a centre: `d`, both ends' `angle`, and `begin` on the
    // end from which the wall runs towards increasing angle.
    static void orientSegment(Segment& segment, const Point& center) noexcept;
    // Inserts p keeping `endpoints` in `_endpoint_compare` order. An endpoint that ties
    // with an existing one in angle and `begin` goes before the one the search lands on.
    void sortedEndPointInsert(EndPoint* p);

    // Reports the visibility polygon through emit(beginX, beginY, endX, endY), once per span,
    // in increasing angle. Spans that close at an angle above maxAngle are not reported.
    // `range` is handed on to `addTriangle`, which does not use it. Spans whose corners
    // are undefined (on a wall lying along one of the span's rays, or a wall of zero
    // length; such spans have no width) are skipped.
    void sweep(double maxAngle, double range, EmitFn emit);
    void sweep(EmitFn emit) { sweep(999.0, 0.0, emit); }

    // Whether wall a hides wall b as seen from relativeTo (ends shrunk by 1% so shared
    // corners do not count).
    bool _segment_in_front_of(const Segment& a, const Segment& b, const Point& relativeTo) const noexcept;
    // Reports the piece of `segment` between the rays at angle1 and angle2 from the centre;
    // with no segment, the open sky at distance 1000. Emits nothing when the wall's line
    // runs along one of the two rays (to within rounding): that corner is undefined; nor
    // when the two rays coincide: the span has no width.
    void addTriangle(double angle1, double angle2, const Segment* segment, double range, EmitFn emit) const;
    // The intersection of the line (x1, y1)–(x2, y2) with the line (x3, y3)–(x4, y4), written
    // into out. Parallel lines give infinite or NaN coordinates.
    void lineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                          double y4, Point& out) const noexcept;

    // The cross product sign test: p lies strictly on the negative side of s.
    static bool leftOf(const Segment& s, const Point& p) noexcept;
    static Point interpolate(const Point& p, const Point& q, double f) noexcept;
    static Point& interpolateTo(const Point& p, const Point& q, double f, Point& out) noexcept;
    // Ascending angle; at equal angles `begin` ends first. 1, −1 or 0.
    static int _endpoint_compare(const EndPoint& a, const EndPoint& b) noexcept;

    std::vector<Segment*> segments;    // the walls
    std::vector<EndPoint*> endpoints;  // both ends of every wall, in sweep order
    Point center;                      // the light position
    std::vector<Segment*> open;        // during a sweep: walls the ray crosses, nearest first

    static Point toPoint;  // kept for by-name access; unused here

private:
    Segment& newSegment();
    EndPoint& newEndPoint(double x, double y);

    // Storage of the walls `addSegment` creates; recycled by `loadMap`. Deques keep the
    // addresses stable as they grow.
    std::deque<Segment> ownedSegments_;
    std::deque<EndPoint> ownedEndPoints_;
    std::size_t usedSegments_ = 0;
    std::size_t usedEndPoints_ = 0;
};

}  // namespace tarnwick::util
