// Wall tiles: their collision shapes in one frame for the whole map, merged where two
// quadrilaterals share a whole horizontal or vertical edge, on one collider entity.
//
// The geometry is our own and exact: merging compares edge end points with ==, so vertex
// order and the arithmetic that makes the vertices must not change between tiles. Quarter
// turns use exact sines and cosines for that reason.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "runtime/Content.h"
#include "engine/tiled/TiledEntityCreator.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::tiled {

using runtime::Value;
using geom::Vec2;
namespace m = runtime::content;

namespace {

WallPolygon box(double w, double h) {
    const double hw = w * 0.5, hh = h * 0.5;
    return {{{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}}};
}

// Rotation by r, exact for the quarter turns that diagonal flips give.
void rotate(WallPolygon& p, double r) {
    if (r == 0) return;
    double c = std::cos(r);
    double s = std::sin(r);
    if (r == std::numbers::pi / 2 || r == -std::numbers::pi / 2) {
        c = 0;
        s = r > 0 ? 1 : -1;
    }
    for (Vec2& v : p.vertices) v = {v.x * c - v.y * s, v.x * s + v.y * c};
}

bool axisAligned(const Vec2& a, const Vec2& b) { return a.x == b.x || a.y == b.y; }

struct Bounds {
    double minX, minY, maxX, maxY;
};
Bounds boundsOf(const WallPolygon& p) {
    Bounds b{p.vertices[0].x, p.vertices[0].y, p.vertices[0].x, p.vertices[0].y};
    for (const Vec2& v : p.vertices) {
        b.minX = std::min(b.minX, v.x);
        b.maxX = std::max(b.maxX, v.x);
        b.minY = std::min(b.minY, v.y);
        b.maxY = std::max(b.maxY, v.y);
    }
    return b;
}
// Shapes whose boxes are apart share no vertex, so no edge: a quick reject only.
bool apart(const Bounds& a, const Bounds& b) {
    return a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY;
}

}  // namespace

void TiledEntityCreator::addWallShapes(const Value& map, const TileDefinition& tile, int column, int row,
                                       std::vector<WallPolygon>& wallShapes) {
    if (tile.tileset.isNull()) return;
    const Value objects = m::get(m::get(m::get(m::get(tile.tileset, "tiles"), std::to_string(tile.id)), "objectgroup"),
                                 "objects");
    if (objects.isNull()) return;
    const double tw = runtime::toNumber(m::get(map, "tilewidth"));
    const double th = runtime::toNumber(m::get(map, "tileheight"));
    // The cell centre, rows by the tile height, in units of one tile width.
    const double cx = (tw * column + tw * 0.5) / tw;
    const double cy = -(th * row + th * 0.5) / tw;
    for (int i = 0; i < m::length(objects); ++i) {
        const Value o = m::at(objects, i);
        const Value polygon = m::get(o, "polygon");
        WallPolygon shape;
        if (m::length(polygon) > 0) {
            const double offX = tw * 0.5 - runtime::toNumber(m::get(o, "x"));
            const double offY = th * 0.5 - runtime::toNumber(m::get(o, "y"));
            for (int k = 0; k < m::length(polygon); ++k) {
                const Value p = m::at(polygon, k);
                shape.vertices.push_back(
                    {(offX - runtime::toNumber(m::get(p, "x"))) / tw, -((offY - runtime::toNumber(m::get(p, "y"))) / th)});
            }
        } else if (runtime::toNumber(m::get(o, "width")) > 0 && runtime::toNumber(m::get(o, "height")) > 0) {
            shape = box(runtime::toNumber(m::get(o, "width")) / tw, runtime::toNumber(m::get(o, "height")) / th);
        } else {
            continue;
        }
        double sx = tile.flippedHorizontally ? -1 : 1;
        double sy = tile.flippedVertically ? -1 : 1;
        double r = 0;
        if (tile.flippedDiagonally) {
            r = sx * sy * std::numbers::pi / 2;
            const double oldSx = sx;
            sx = sy;
            sy = -oldSx;
        }
        rotate(shape, r);
        for (Vec2& v : shape.vertices) v = {v.x * sx, v.y * sy};
        for (Vec2& v : shape.vertices) v = {v.x - cx, v.y - cy};
        wallShapes.push_back(std::move(shape));
    }
}

// Each quadrilateral in turn takes in every later one that shares an edge with it, in order,
// the joined shape going on from where it stood. The later shapes live in a list linked by
// index (a joined one is unlinked, not erased) with their boxes at hand, and the survivors
// are moved together once at the end, in their order.
void TiledEntityCreator::mergeWallShapes(std::vector<WallPolygon>& shapes) {
    const std::size_t n = shapes.size();
    if (n < 2) return;
    std::vector<Bounds> bounds(n);
    std::vector<std::size_t> next(n);
    std::vector<bool> quad(n), gone(n, false);
    for (std::size_t k = 0; k < n; ++k) {
        quad[k] = shapes[k].edgeCount() == 4;
        if (quad[k]) bounds[k] = boundsOf(shapes[k]);
        next[k] = k + 1;
    }
    for (std::size_t i = 0; i < n; i = next[i]) {
        if (!quad[i]) continue;
        std::size_t before = i;
        for (std::size_t j = next[i]; j < n;) {
            WallPolygon& a = shapes[i];
            const WallPolygon& b = shapes[j];
            bool merged = false;
            // Only two quadrilaterals have opposite edges to join.
            if (quad[j] && !apart(bounds[i], bounds[j])) {
                for (std::size_t k = 0; k < 4 && !merged; ++k) {
                    const Vec2& a0 = a.vertices[k];
                    const Vec2& a1 = a.vertices[(k + 1) % 4];
                    if (!axisAligned(a0, a1)) continue;
                    for (std::size_t l = 0; l < 4; ++l) {
                        const Vec2& b0 = b.vertices[l];
                        const Vec2& b1 = b.vertices[(l + 1) % 4];
                        if (!axisAligned(b0, b1)) continue;
                        if (a1.x == b0.x && a1.y == b0.y && a0.x == b1.x && a0.y == b1.y) {
                            WallPolygon joined{{a.vertices[(k + 2) % 4], a.vertices[(k + 3) % 4],
                                                b.vertices[(l + 2) % 4], b.vertices[(l + 3) % 4]}};
                            shapes[i] = std::move(joined);
                            bounds[i] = boundsOf(shapes[i]);
                            merged = true;
                            break;
                        }
                    }
                }
            }
            if (merged) {
                gone[j] = true;
                next[before] = next[j];
            } else {
                before = j;
            }
            j = next[j];
        }
    }
    std::size_t kept = 0;
    for (std::size_t k = 0; k < n; ++k)
        if (!gone[k]) {
            if (kept != k) shapes[kept] = std::move(shapes[k]);
            ++kept;
        }
    shapes.resize(kept);
}

TiledEntityCreator::EntityRef TiledEntityCreator::combineWalls(std::vector<WallPolygon>& shapes,
                                                               const Value& definitions) {
    mergeWallShapes(shapes);
    auto transform = runtime::newRecord();
    auto t = runtime::newRecord();
    t->set("c", Value(runtime::ClassValue::of(core::TransformComponent::staticClass())));
    t->set("d", Value(transform));
    auto def = runtime::newRecord();
    def->set("extend", m::get(definitions, "wall"));
    def->set("components", Value(runtime::newArray({Value(t)})));
    EntityRef entity = ecs::core::Entity::create(Value(def), nullptr, true);
    auto* collider = entity->get<physics::ColliderComponent>();
    if (!collider) {
        TRACE("WARNING: The \"wall\" entity definition has no ColliderComponent; " + std::to_string(shapes.size()) +
              " wall shapes are dropped");
        return entity;
    }
    // The wall frame's vertices are kit vectors: the collider takes them as they are.
    for (const WallPolygon& p : shapes) collider->addPolygon(p.vertices, physics::ColliderComponent::Points::Kit);
    return entity;
}

}  // namespace tarnwick::engine::tiled
