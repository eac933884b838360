// Splitting polygon outlines into the convex pieces Box2D can simulate.
#pragma once

#include <vector>

#include "geom/Vec2.h"

namespace tarnwick::engine::physics::kit {

// Box2D's largest polygon.
inline constexpr int kMaxPieceVertices = 8;

// The outline (either winding, concave allowed, not self-intersecting) as convex pieces of at
// most kMaxPieceVertices counter-clockwise vertices that tile it. Repeated and collinear
// points are dropped; a degenerate outline (under 3 points or no area) gives no piece.
std::vector<std::vector<geom::Vec2>> convexDecomposition(const std::vector<geom::Vec2>& outline);

// Twice the signed area (positive counter-clockwise).
double signedArea2(const std::vector<geom::Vec2>& poly);
bool isConvexCCW(const std::vector<geom::Vec2>& poly);

}  // namespace tarnwick::engine::physics::kit
