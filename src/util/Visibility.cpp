#include "util/Visibility.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/Assert.h"

namespace tarnwick::util {

namespace {
constexpr double kShrink = 0.01;     // end shrink of the occlusion test
constexpr double kOpenSky = 1000.0;  // distance of the open-sky span's corners
constexpr std::size_t kWallCapacity = 128;

// Sine of the angle below which a wall's line counts as running along a ray. Rounding
// of the ray directions is ~1e-16; at this angle it moves a corner by ~1e-7 of the distance.
constexpr double kParallelSine = 1e-9;

bool finite(const Point& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y); }

// Whether the line p–q runs along the unit direction dir (or p–q has no length).
bool parallel(const Point& p, const Point& q, const Point& dir) noexcept {
    const double wx = q.x - p.x, wy = q.y - p.y;
    const double cross = wx * dir.y - wy * dir.x;
    return !(std::fabs(cross) > kParallelSine * std::hypot(wx, wy));
}
}  // namespace

Point Visibility::toPoint{0.0, 0.0};

Visibility::Visibility() {
    segments.reserve(kWallCapacity);
    endpoints.reserve(2 * kWallCapacity);
    open.reserve(kWallCapacity);
}

// --- Walls -----------------------------------------------------------------------------

Segment& Visibility::newSegment() {
    if (usedSegments_ == ownedSegments_.size()) ownedSegments_.emplace_back();
    Segment& s = ownedSegments_[usedSegments_++];
    s = Segment{};
    return s;
}

EndPoint& Visibility::newEndPoint(double x, double y) {
    if (usedEndPoints_ == ownedEndPoints_.size()) ownedEndPoints_.emplace_back();
    EndPoint& p = ownedEndPoints_[usedEndPoints_++];
    p = EndPoint(x, y);
    return p;
}

void Visibility::loadEdgeOfMap(int size, int margin) {
    const double m = margin;
    const double s = static_cast<double>(size) - margin;
    addSegment(m, m, m, s);
    addSegment(m, s, s, s);
    addSegment(s, s, s, m);
    addSegment(s, m, m, m);
}

void Visibility::loadMap(int /*size*/, int /*margin*/, const std::vector<Block>& /*blocks*/,
                         const std::vector<Segment*>& /*walls*/) {
    endpoints.clear();
    segments.clear();
    usedSegments_ = 0;
    usedEndPoints_ = 0;
}

void Visibility::addSegment(double x1, double y1, double x2, double y2) {
    EndPoint& p1 = newEndPoint(x1, y1);
    EndPoint& p2 = newEndPoint(x2, y2);
    Segment& segment = newSegment();
    p1.visualize = true;
    p2.visualize = false;
    p1.segment = &segment;
    p2.segment = &segment;
    segment.p1 = &p1;
    segment.p2 = &p2;
    segment.d = 0.0;
    segments.push_back(&segment);
    endpoints.push_back(&p1);
    endpoints.push_back(&p2);
}

// --- Placement -------------------------------------------------------------------------

void Visibility::orientSegment(Segment& segment, const Point& c) noexcept {
    EndPoint& p1 = *segment.p1;
    EndPoint& p2 = *segment.p2;
    const double mx = 0.5 * (p1.x + p2.x) - c.x;
    const double my = 0.5 * (p1.y + p2.y) - c.y;
    segment.d = mx * mx + my * my;
    p1.angle = std::atan2(p1.y - c.y, p1.x - c.x);
    p2.angle = std::atan2(p2.y - c.y, p2.x - c.x);
    double dAngle = p2.angle - p1.angle;
    if (dAngle <= -std::numbers::pi) dAngle += 2.0 * std::numbers::pi;
    if (dAngle > std::numbers::pi) dAngle -= 2.0 * std::numbers::pi;
    p1.begin = dAngle > 0.0;
    p2.begin = !p1.begin;
}

void Visibility::setLightLocation(double x, double y) {
    center = Point(x, y);
    for (Segment* segment : segments) orientSegment(*segment, center);
}

void Visibility::sortedEndPointInsert(EndPoint* p) {
    QUENDREL_ASSERT(p, "sortedEndPointInsert: null endpoint");
    const auto insertAt = [&](int at) { endpoints.insert(endpoints.begin() + at, p); };
    if (endpoints.empty()) {
        endpoints.push_back(p);
        return;
    }
    int lo = 0;
    int hi = static_cast<int>(endpoints.size()) - 1;
    for (;;) {
        const int mid = (lo + hi) / 2;
        const EndPoint& m = *endpoints[static_cast<std::size_t>(mid)];
        double key = m.angle - p->angle;
        if (key == 0.0) {
            key = (p->begin ? 1 : 0) - (m.begin ? 1 : 0);
            if (key == 0.0) return insertAt(mid);
        }
        if (key < 0.0) {
            lo = mid + 1;
            if (lo > hi) return insertAt(lo);
        } else if (key > 0.0) {
            hi = mid - 1;
            if (lo > hi) return insertAt(mid);
        } else {
            // A NaN angle (a wall at a NaN position) has no place in the order; without this
            // the search would never end.
            return insertAt(mid);
        }
    }
}

// --- Sweep -----------------------------------------------------------------------------

bool Visibility::leftOf(const Segment& s, const Point& p) noexcept {
    const double cross = (s.p2->x - s.p1->x) * (p.y - s.p1->y) - (s.p2->y - s.p1->y) * (p.x - s.p1->x);
    return cross < 0.0;
}

Point Visibility::interpolate(const Point& p, const Point& q, double f) noexcept {
    return {p.x * (1.0 - f) + q.x * f, p.y * (1.0 - f) + q.y * f};
}

Point& Visibility::interpolateTo(const Point& p, const Point& q, double f, Point& out) noexcept {
    out = interpolate(p, q, f);
    return out;
}

int Visibility::_endpoint_compare(const EndPoint& a, const EndPoint& b) noexcept {
    if (a.angle > b.angle) return 1;
    if (a.angle < b.angle) return -1;
    if (!a.begin && b.begin) return 1;
    if (a.begin && !b.begin) return -1;
    return 0;
}

bool Visibility::_segment_in_front_of(const Segment& a, const Segment& b,
                                      const Point& relativeTo) const noexcept {
    const bool a1 = leftOf(a, interpolate(*b.p1, *b.p2, kShrink));
    const bool a2 = leftOf(a, interpolate(*b.p2, *b.p1, kShrink));
    const bool a3 = leftOf(a, relativeTo);
    const bool b1 = leftOf(b, interpolate(*a.p1, *a.p2, kShrink));
    const bool b2 = leftOf(b, interpolate(*a.p2, *a.p1, kShrink));
    const bool b3 = leftOf(b, relativeTo);
    if (b1 == b2 && b2 != b3) return true;
    return a1 == a2 && a2 == a3;
}

void Visibility::sweep(double maxAngle, double range, EmitFn emit) {
    open.clear();
    double beginAngle = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        for (EndPoint* p : endpoints) {
            if (pass == 1 && p->angle > maxAngle) break;
            Segment* const old = open.empty() ? nullptr : open.front();
            if (p->begin) {
                std::size_t i = 0;
                while (i < open.size() && _segment_in_front_of(*p->segment, *open[i], center)) ++i;
                open.insert(open.begin() + static_cast<std::ptrdiff_t>(i), p->segment);
            } else {
                auto it = std::find(open.begin(), open.end(), p->segment);
                if (it != open.end()) open.erase(it);
            }
            Segment* const now = open.empty() ? nullptr : open.front();
            if (now != old) {
                if (pass == 1) addTriangle(beginAngle, p->angle, old, range, emit);
                beginAngle = p->angle;
            }
        }
    }
}

void Visibility::addTriangle(double angle1, double angle2, const Segment* segment, double /*range*/,
                             EmitFn emit) const {
    const Point& c = center;
    Point q3, q4;
    if (segment) {
        q3 = *segment->p1;
        q4 = *segment->p2;
    } else {
        q3 = {c.x + kOpenSky * std::cos(angle1), c.y + kOpenSky * std::sin(angle1)};
        q4 = {c.x + kOpenSky * std::cos(angle2), c.y + kOpenSky * std::sin(angle2)};
    }
    const Point r1(std::cos(angle1), std::sin(angle1));
    const Point r2(std::cos(angle2), std::sin(angle2));
    // A wall whose line runs along a ray (a wall pointing at the centre, a wall of no
    // length) meets it nowhere or everywhere: the corner would be infinite, NaN, or, when
    // rounding makes the lines almost parallel, anywhere on the line. Such a span has no
    // width; it is dropped rather than spoiling the polygon.
    if (parallel(q3, q4, r1) || parallel(q3, q4, r2)) return;
    // Two endpoints on one ray (a radial wall's ends, a corner another wall's end lines up
    // with) close a span where it opened: both corners are the same point.
    if (!(std::fabs(r1.x * r2.y - r1.y * r2.x) > kParallelSine) && r1.x * r2.x + r1.y * r2.y > 0.0) return;
    Point begin, end;
    lineIntersection(q3.x, q3.y, q4.x, q4.y, c.x, c.y, c.x + r1.x, c.y + r1.y, begin);
    lineIntersection(q3.x, q3.y, q4.x, q4.y, c.x, c.y, c.x + r2.x, c.y + r2.y, end);
    if (!finite(begin) || !finite(end)) return;
    emit(begin.x, begin.y, end.x, end.y);
}

void Visibility::lineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                  double y4, Point& out) const noexcept {
    const double s =
        ((x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3)) / ((y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1));
    out = Point(x1 + s * (x2 - x1), y1 + s * (y2 - y1));
}

}  // namespace tarnwick::util
