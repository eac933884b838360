// Wall shapes in the map's wall frame and their merging.
#include <array>
#include <random>

#include "engine/physics/kit/Kit.h"
#include "TiledFixture.h"

namespace tiled_test {
namespace {

using TEC = TiledEntityCreator;
using V = std::vector<geom::Vec2>;

const Value& wallMap() {
    // Parsed once and kept for the whole run, so the returned reference stays valid. With 32-pixel
    // tiles, 32 pixels make one unit in the expected shapes.
    static const Value map = parse(R"({"tilewidth": 32, "tileheight": 32})");
    return map;
}

// Puts the objects, a JSON array as text, into the collision group of tile "0" of a small tileset.
// The three flags are the tile's flips, which addWallShapes has to apply to the shape.
TileDefinition wallTile(const char* objects, bool h = false, bool v = false, bool d = false) {
    TileDefinition t;
    t.tileset = parse(std::string(R"({"firstgid": 1, "tiles": {"0": {"objectgroup": {"objects": )") + objects + "}}}}");
    t.flippedHorizontally = h;
    t.flippedVertically = v;
    t.flippedDiagonally = d;
    return t;
}

const char* kFullBox = R"([{"x": 0, "y": 0, "width": 32, "height": 32}])";

// Adds the cells in the order given. That order matters to the merging tests, since the polygon
// that comes first is the one that grows.
std::vector<WallPolygon> shapesAt(std::initializer_list<std::pair<int, int>> cells, const char* objects = kFullBox) {
    std::vector<WallPolygon> shapes;
    for (auto [c, r] : cells) TEC::addWallShapes(wallMap(), wallTile(objects), c, r, shapes);
    return shapes;
}

// Compares exactly and in order: the same polygon started from another corner, or wound the other
// way, counts as different. This pins down the vertex order as well as the outline.
bool same(const V& got, const V& want) {
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i].x != want[i].x || got[i].y != want[i].y) return false;
    return true;
}

std::string text(const V& v) {
    std::string s;
    for (const auto& p : v) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

// In the wall frame x runs backwards: column c covers x from -(c+1) to -c, and row r covers y from
// r to r+1. The off-centre box at column 1, row 2 is 16 by 32 pixels, so 0.5 by 1 units, and sits
// around the cell's centre (-1.5, 2.5) whatever its own x and y say. A polygon keeps its points:
// (32,0) becomes (-1,0), a horizontal flip takes x to 32-x first, and a diagonal flip swaps x and
// y.
TEST(TiledWalls, ShapesSitInTheWallFrame) {
    struct Case {
        const char* name;
        const char* objects;
        bool h, v, d;
        int column, row;
        V want;
    } cases[] = {
        {"box", kFullBox, false, false, false, 0, 0, {{-1, 0}, {0, 0}, {0, 1}, {-1, 1}}},
        {"off-centre box stays centred", R"([{"x": 20, "y": 4, "width": 16, "height": 32}])", false, false, false, 1, 2,
         {{-1.75, 2}, {-1.25, 2}, {-1.25, 3}, {-1.75, 3}}},
        {"ellipse becomes a box", R"([{"ellipse": true, "width": 32, "height": 32}])", false, false, false, 0, 0,
         {{-1, 0}, {0, 0}, {0, 1}, {-1, 1}}},
        {"triangle", R"([{"x": 0, "y": 0, "polygon": [{"x":0,"y":0},{"x":32,"y":0},{"x":0,"y":32}]}])", false, false,
         false, 0, 0, {{0, 0}, {-1, 0}, {0, 1}}},
        {"triangle flipped horizontally", R"([{"x": 0, "y": 0, "polygon": [{"x":0,"y":0},{"x":32,"y":0},{"x":0,"y":32}]}])",
         true, false, false, 0, 0, {{-1, 0}, {0, 0}, {-1, 1}}},
        {"triangle flipped diagonally", R"([{"x": 0, "y": 0, "polygon": [{"x":0,"y":0},{"x":32,"y":0},{"x":0,"y":32}]}])",
         false, false, true, 0, 0, {{0, 0}, {0, 1}, {-1, 0}}},
        {"point adds nothing", R"([{"point": true, "x": 3, "y": 3}])", false, false, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<WallPolygon> shapes;
        TEC::addWallShapes(wallMap(), wallTile(c.objects, c.h, c.v, c.d), c.column, c.row, shapes);
        if (c.want.empty()) {
            EXPECT_TRUE(shapes.empty()) << c.name;
            continue;
        }
        // Stops the test here on a wrong count, since the next line reads shapes[0].
        ASSERT_EQ(shapes.size(), 1u) << c.name;
        EXPECT_TRUE(same(shapes[0].vertices, c.want)) << c.name << ": " << text(shapes[0].vertices);
    }
}

// Two quadrilaterals join only where a whole edge of one is a whole edge of the other. In the
// third case the first two boxes become a strip two units wide, and the box below then matches
// only half of the strip's lower edge, so it stays by itself.
TEST(TiledWalls, MergingJoinsQuadrilateralsAlongWholeEdges) {
    struct Case {
        const char* name;
        std::vector<WallPolygon> shapes;
        std::vector<V> want;
    } cases[] = {
        {"three in a row", shapesAt({{0, 0}, {1, 0}, {2, 0}}), {{{0, 0}, {0, 1}, {-3, 1}, {-3, 0}}}},
        {"two stacked", shapesAt({{0, 0}, {0, 1}}), {{{-1, 0}, {0, 0}, {0, 2}, {-1, 2}}}},
        {"the row first, then the one below stays",
         shapesAt({{0, 0}, {1, 0}, {0, 1}}),
         {{{0, 0}, {0, 1}, {-2, 1}, {-2, 0}}, {{-1, 1}, {0, 1}, {0, 2}, {-1, 2}}}},
        {"different heights touch along part of an edge",
         {WallPolygon{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, WallPolygon{{{1, 0}, {2, 0}, {2, 2}, {1, 2}}}},
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1, 0}, {2, 0}, {2, 2}, {1, 2}}}},
        // The triangle's shared edge is its edge 1: the edge opposite it would be edge 3.
        {"a triangle is not joined",
         {WallPolygon{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, WallPolygon{{{2, 1}, {1, 1}, {1, 0}}}},
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{2, 1}, {1, 1}, {1, 0}}}},
        {"a pentagon is never extended",
         {WallPolygon{{{0, 0}, {1, 0}, {1, 1}, {0.5, 1.5}, {0, 1}}}, WallPolygon{{{1, 0}, {2, 0}, {2, 1}, {1, 1}}}},
         {{{0, 0}, {1, 0}, {1, 1}, {0.5, 1.5}, {0, 1}}, {{1, 0}, {2, 0}, {2, 1}, {1, 1}}}},
    };
    for (Case& c : cases) {
        TEC::mergeWallShapes(c.shapes);
        ASSERT_EQ(c.shapes.size(), c.want.size()) << c.name;
        for (std::size_t i = 0; i < c.want.size(); ++i)
            EXPECT_TRUE(same(c.shapes[i].vertices, c.want[i])) << c.name << " " << i << ": " << text(c.shapes[i].vertices);
    }
}

// The merge as first written: each quadrilateral takes in every later one sharing an edge with
// it, erasing each from the list as it goes. The loader's faster walk must join the same shapes
// into the same polygons, in the same order.
void mergeByErasing(std::vector<WallPolygon>& shapes) {
    // The bounding box as least x, least y, greatest x, greatest y. It starts from the first
    // vertex, so the polygon must have one.
    auto boxOf = [](const WallPolygon& p) {
        std::array<double, 4> b{p.vertices[0].x, p.vertices[0].y, p.vertices[0].x, p.vertices[0].y};
        for (const geom::Vec2& v : p.vertices) {
            b[0] = std::min(b[0], v.x);
            b[1] = std::min(b[1], v.y);
            b[2] = std::max(b[2], v.x);
            b[3] = std::max(b[3], v.y);
        }
        return b;
    };
    // Only edges parallel to an axis can be joined; a slanted edge is passed over even when both
    // shapes share it.
    auto aligned = [](const geom::Vec2& a, const geom::Vec2& b) { return a.x == b.x || a.y == b.y; };
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (shapes[i].edgeCount() != 4) continue;
        std::size_t j = i + 1;
        // One pass over the later shapes: a shape already passed is not tried again after
        // shapes[i] has grown, so the outcome depends on the list's order.
        while (j < shapes.size()) {
            // Both references are taken afresh on each turn, because a join overwrites shapes[i]
            // and moves the elements behind j.
            WallPolygon& a = shapes[i];
            const WallPolygon& b = shapes[j];
            const auto ba = boxOf(a), bb = boxOf(b);
            bool merged = false;
            // The comparisons are strict so that boxes which merely touch still count as
            // neighbours: with x 0..1 and 1..2, neither 1 < 1 nor 2 < 0 holds, and the edges get
            // compared.
            const bool apart = ba[2] < bb[0] || bb[2] < ba[0] || ba[3] < bb[1] || bb[3] < ba[1];
            if (b.edgeCount() == 4 && !apart)
                for (std::size_t k = 0; k < 4 && !merged; ++k) {
                    const geom::Vec2 &a0 = a.vertices[k], &a1 = a.vertices[(k + 1) % 4];
                    if (!aligned(a0, a1)) continue;
                    for (std::size_t l = 0; l < 4; ++l) {
                        const geom::Vec2 &b0 = b.vertices[l], &b1 = b.vertices[(l + 1) % 4];
                        if (!aligned(b0, b1)) continue;
                        // Polygons wound the same way run along their common edge in opposite
                        // directions, so a's end must equal b's start and a's start b's end,
                        // exactly.
                        if (a1.x == b0.x && a1.y == b0.y && a0.x == b1.x && a0.y == b1.y) {
                            // Keeps the two corners of each shape that are off the shared edge.
                            // For the boxes at columns 0 and 1, k is 3 and l is 1: a gives (0,0)
                            // and (0,1), b gives (-2,1) and (-2,0), a strip from -2 to 0. The new
                            // polygon is complete before it replaces the one a refers to.
                            shapes[i] = WallPolygon{{a.vertices[(k + 2) % 4], a.vertices[(k + 3) % 4],
                                                     b.vertices[(l + 2) % 4], b.vertices[(l + 3) % 4]}};
                            // From here on b no longer names the joined shape, so both edge loops
                            // must end without reading it again.
                            shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(j));
                            merged = true;
                            break;
                        }
                    }
                }
            // After a join j stays put, because the erase has moved the next shape into its place.
            if (!merged) ++j;
        }
    }
}

// Random walls of full boxes, half boxes, flipped ones and triangles over a small grid (cells
// met twice give shapes on top of each other), as the loader adds them tile by tile.
TEST(TiledWalls, MergingLargeWallsJoinsAsTheErasingWalkDid) {
    const char* objects[] = {
        kFullBox,
        R"([{"x": 0, "y": 0, "width": 32, "height": 16}])",
        R"([{"x": 0, "y": 0, "width": 16, "height": 32}])",
        R"([{"x": 0, "y": 0, "polygon": [{"x": 0, "y": 0}, {"x": 32, "y": 0}, {"x": 32, "y": 32}]}])",
    };
    // The fixed seed gives a build the same walls on every run, so a failing round can be
    // repeated.
    std::mt19937 random(80);
    std::size_t joins = 0;
    for (int round = 0; round < 12; ++round) {
        std::vector<WallPolygon> shapes;
        // The grid's side grows from 4 to 26. As many tiles as cells are dropped at random, so
        // some cells stay empty while others hold several shapes.
        const int side = 4 + round * 2;
        for (int t = 0; t < side * side; ++t) {
            const int kind = static_cast<int>(random() % 10);
            // Kinds 0 to 6 all pick the full box, and 7, 8 and 9 the half boxes and the triangle:
            // seven tiles in ten are full, which leaves plenty of edges to join.
            const char* o = objects[kind < 6 ? 0 : kind - 6];
            TEC::addWallShapes(wallMap(), wallTile(o, random() % 4 == 0, random() % 4 == 0, random() % 5 == 0),
                               static_cast<int>(random() % side), static_cast<int>(random() % side), shapes);
        }
        std::vector<WallPolygon> want = shapes;
        mergeByErasing(want);
        // Each join takes exactly one shape off the list, so the drop in size is the number of
        // joins.
        joins += shapes.size() - want.size();
        TEC::mergeWallShapes(shapes);
        ASSERT_EQ(shapes.size(), want.size()) << "round " << round;
        for (std::size_t i = 0; i < want.size(); ++i)
            ASSERT_TRUE(same(shapes[i].vertices, want[i].vertices))
                << "round " << round << " shape " << i << ": " << text(shapes[i].vertices) << " in place of "
                << text(want[i].vertices);
    }
    // Without joins both walks would return their input and agree trivially; this shows the
    // comparison had something to compare.
    EXPECT_GT(joins, 500u) << "the walls join";
}

using TiledWallMap = TiledFixture;

// Data value 1 is tile 0 of the tileset, as firstgid is 1, and 0 is an empty cell. The map is thus
// a full top row with one wall below its middle, whose edge matches only a third of the strip's,
// which leaves two shapes.
TEST_F(TiledWallMap, WallTilesBecomeOneColliderEntity) {
    const std::string tileset =
        R"({"firstgid": 1, "name": "walls", "tileproperties": {"0": {"entityDefinition": "wall"}},
            "tiles": {"0": {"objectgroup": {"objects": [{"x": 0, "y": 0, "width": 32, "height": 32}]}}}})";
    const std::string layer =
        R"({"type": "tilelayer", "visible": true, "width": 3, "height": 2, "data": [1, 1, 1, 0, 1, 0]})";
    auto map = loadJson(mapJson(3, 2, 32, 32, layer, tileset));
    ASSERT_TRUE(map);
    ASSERT_TRUE(map->combinedWallCollider);
    EXPECT_TRUE(map->combinedWallCollider->alive);
    auto* collider = map->combinedWallCollider->get<ColliderComponent>();
    ASSERT_TRUE(collider);
    EXPECT_EQ(collider->shapes.size(), 2u);  // the row strip and the tile below its middle
    // The kit polygons are the wall-frame polygons themselves: the body's half turn brings
    // (-3..0, 0..1) to the top row of the world, x 0..3, y -1..0.
    for (const geom::Vec2& v : static_cast<const tarnwick::engine::physics::kit::Polygon&>(*collider->shapes[0]).outline()) {
        EXPECT_TRUE(v.x >= -3 && v.x <= 0 && v.y >= 0 && v.y <= 1) << v.toString();
    }
    // Wall tiles keep only their sprite and transform.
    Entity* tile = map->get(0, 0)->children()[0].get();
    EXPECT_TRUE(tile->has<SpriteComponent>());
    EXPECT_FALSE(tile->has<ColliderComponent>());
    EXPECT_FALSE(tile->has<RigidBodyComponent>());
}

}  // namespace
}  // namespace tiled_test
