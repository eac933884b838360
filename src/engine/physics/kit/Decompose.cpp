/*
 * Splits an outline into convex counter-clockwise pieces of limited vertex count. The outline is
 * first cleaned and turned counter-clockwise, which the later tests rely on. A convex outline is
 * returned whole or cut into a fan; a concave one is cut into triangles that are then merged
 * greedily. Triangles and merged polygons are lists of indices into the cleaned points, so shared
 * edges are found by comparing integers, and coordinates are filled in only at the end.
 */
#include "engine/physics/kit/Decompose.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::engine::physics::kit {

using geom::Vec2;

namespace {

// Twice the signed area of triangle o, a, b: positive for a left turn, zero on a line. For (0,0),
// (1,0), (0,1) it is 1.
double cross(const Vec2& o, const Vec2& a, const Vec2& b) { return (a - o).cross(b - o); }

// Drops repeated points (within a tolerance relative to the outline's size) and points on
// a straight line between their neighbours.
std::vector<Vec2> cleaned(const std::vector<Vec2>& in) {
    double extent = 0;
    for (const Vec2& p : in) extent = std::max({extent, std::abs(p.x), std::abs(p.y)});
    // The extent is the largest absolute coordinate, so distance from the origin widens the
    // tolerance too. A largest coordinate of 500 gives 5e-7; below 1 the tolerance stays at 1e-9.
    const double eps = std::max(extent, 1.0) * 1e-9;
    std::vector<Vec2> pts;
    for (const Vec2& p : in) {
        // One NaN or infinite coordinate rejects the whole outline, and convexDecomposition then
        // returns no pieces.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
        if (!pts.empty() && Vec2::dsq(pts.back(), p) <= eps * eps) continue;
        pts.push_back(p);
    }
    while (pts.size() > 1 && Vec2::dsq(pts.front(), pts.back()) <= eps * eps) pts.pop_back();
    // Dropping a point gives its neighbours a new corner to judge, and the loop steps over the
    // point that slides into slot i, so passes repeat until one removes nothing. A fully straight
    // outline ends with two points.
    bool removed = true;
    while (removed && pts.size() >= 3) {
        removed = false;
        for (std::size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
            const Vec2& a = pts[(i + pts.size() - 1) % pts.size()];
            const Vec2& b = pts[i];
            const Vec2& c = pts[(i + 1) % pts.size()];
            const double len = std::sqrt(Vec2::dsq(a, c));
            // The cross product is the length of a–c times the distance of b from that line, so
            // for lengths of 1 and more this tests whether b lies within eps of it.
            if (std::abs(cross(a, b, c)) <= eps * std::max(len, 1.0)) {
                pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
            }
        }
    }
    return pts;
}

// Needs a, b, c counter-clockwise. Points on the border count as inside, so a vertex touching a
// candidate ear's edge blocks that ear.
bool pointInTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon into triangles of vertex indices.
std::vector<std::vector<int>> triangulate(const std::vector<Vec2>& pts) {
    std::vector<int> idx(pts.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
    std::vector<std::vector<int>> tris;
    std::size_t guard = 0;
    // Each pass clips one vertex or leaves the loop. A simple pentagon takes two clips, and the
    // triangle left over is added after the loop.
    while (idx.size() > 3 && guard < pts.size() * pts.size() + 8) {
        ++guard;
        bool clipped = false;
        for (std::size_t i = 0; i < idx.size(); ++i) {
            const int ia = idx[(i + idx.size() - 1) % idx.size()];
            const int ib = idx[i];
            const int ic = idx[(i + 1) % idx.size()];
            const Vec2 &a = pts[ia], &b = pts[ib], &c = pts[ic];
            if (cross(a, b, c) <= 0) continue;  // reflex or flat: not an ear
            bool empty = true;
            for (int j : idx) {
                if (j == ia || j == ib || j == ic) continue;
                if (pointInTriangle(pts[j], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            tris.push_back({ia, ib, ic});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // self-intersecting outline: keep what was found
    }
    // After an early break more than three indices remain, so nothing is added for the unclipped
    // rest.
    if (idx.size() == 3 && cross(pts[idx[0]], pts[idx[1]], pts[idx[2]]) > 0) tris.push_back(idx);
    return tris;
}

// Straight corners pass; the final cleaning in convexDecomposition removes them.
bool convexIndices(const std::vector<Vec2>& pts, const std::vector<int>& poly) {
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i)
        if (cross(pts[poly[i]], pts[poly[(i + 1) % n]], pts[poly[(i + 2) % n]]) < 0) return false;
    return true;
}

// Joins p and q along their shared edge (a, b): a→b in p, b→a in q. Empty when they share none.
std::vector<int> joined(const std::vector<int>& p, const std::vector<int>& q) {
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int a = p[i], b = p[(i + 1) % p.size()];
        for (std::size_t j = 0; j < q.size(); ++j) {
            // Both polygons run counter-clockwise, so a shared edge appears in opposite
            // directions.
            if (q[j] != b || q[(j + 1) % q.size()] != a) continue;
            std::vector<int> out;
            // p from b round to a, then q's vertices strictly between a and b.
            for (std::size_t k = 0; k < p.size(); ++k) out.push_back(p[(i + 1 + k) % p.size()]);
            // Starts at 2 because q's b and a are already in from p. Joining {0, 1, 2} and {0, 2,
            // 3} over edge 2→0 gives {0, 1, 2, 3}.
            for (std::size_t k = 2; k < q.size(); ++k) out.push_back(q[(j + k) % q.size()]);
            return out;
        }
    }
    return {};
}

}  // namespace

// Twice the area, positive when counter-clockwise: the unit square gives 2, and an empty list 0.
double signedArea2(const std::vector<Vec2>& poly) {
    double a = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) a += poly[i].cross(poly[(i + 1) % poly.size()]);
    return a;
}

bool isConvexCCW(const std::vector<Vec2>& poly) {
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i)
        if (cross(poly[i], poly[(i + 1) % n], poly[(i + 2) % n]) < 0) return false;
    return true;
}

std::vector<std::vector<Vec2>> convexDecomposition(const std::vector<Vec2>& outline) {
    std::vector<Vec2> pts = cleaned(outline);
    if (pts.size() < 3) return {};
    if (signedArea2(pts) < 0) std::reverse(pts.begin(), pts.end());
    // Only an area of zero is left to catch here, such as an outline whose loops cancel out.
    if (signedArea2(pts) <= 0) return {};

    std::vector<std::vector<Vec2>> out;
    if (isConvexCCW(pts)) {
        if (static_cast<int>(pts.size()) <= kMaxPieceVertices) return {pts};
        // A fan of pieces around vertex 0, each sharing an edge with the next.
        for (std::size_t start = 1; start + 1 < pts.size(); start += kMaxPieceVertices - 2) {
            // Each piece holds vertex 0 and a run of the outline, and the stride of limit − 2
            // makes the last vertex of one run the first of the next. Were the limit 8, ten points
            // would give 0–7 and then 0, 7, 8, 9.
            std::vector<Vec2> piece{pts[0]};
            for (std::size_t k = start; k < pts.size() && piece.size() < kMaxPieceVertices; ++k) piece.push_back(pts[k]);
            if (piece.size() >= 3) out.push_back(std::move(piece));
        }
        return out;
    }
    // Concave: triangles, then neighbours merged while the union stays convex and small
    // enough (Hertel–Mehlhorn).
    std::vector<std::vector<int>> polys = triangulate(pts);
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < polys.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < polys.size() && !merged; ++j) {
                // The two shared vertices are counted in both polygons, hence − 2: two triangles
                // make a quadrilateral.
                if (polys[i].size() + polys[j].size() - 2 > kMaxPieceVertices) continue;
                std::vector<int> u = joined(polys[i], polys[j]);
                if (u.empty() || !convexIndices(pts, u)) continue;
                polys[i] = std::move(u);
                // As j > i, erasing j leaves slot i in place. The scan then restarts, since the
                // grown polygon may now fit others; each merge removes a polygon, so this ends.
                polys.erase(polys.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
        }
    }
    for (const auto& poly : polys) {
        std::vector<Vec2> piece;
        for (int k : poly) piece.push_back(pts[k]);
        // Merging can leave straight corners, so each piece is cleaned again and dropped if fewer
        // than three points remain.
        out.push_back(cleaned(piece));
        if (out.back().size() < 3) out.pop_back();
    }
    return out;
}

}  // namespace tarnwick::engine::physics::kit
