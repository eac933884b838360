// Gid decoding, the layer filter, layer numbers, tile collision data, overrides, the cell grid.
#include <cmath>

#include "TiledFixture.h"

namespace tiled_test {
namespace {

using TEC = TiledEntityCreator;

// The values lie on both sides of 2^31, where a conversion through a signed 32-bit integer would
// overflow. 3221225473 is 2^31 + 2^30 + 1, two flip flags over gid 1, and 4294967295 has all 32
// bits set.
TEST(TiledGid, FromFloatAndToFloatRoundTripEveryGidExactly) {
    for (double v : {0.0, 1.0, 3.0, 65.0, 2147483647.0, 2147483648.0, 3221225473.0, 4294967295.0}) {
        const std::int64_t g = TEC::fromFloat(v);
        // The high word has to stay zero. If the low word were sign-extended, 2147483648 would
        // give -1 here although its low 32 bits would still compare equal.
        EXPECT_EQ(g >> 32, 0) << v;
        EXPECT_EQ(static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(v)) << v;
    }
    // The low word reads back signed: the flag bits alone give a negative number.
    EXPECT_EQ(TEC::toFloat(TEC::fromFloat(2147483648.0)), -2147483648.0);
    // CLEAR_FLAGS must leave a gid without flags as it is, so masking 3 gives 3 again.
    EXPECT_EQ(TEC::toFloat(TEC::fromFloat(3.0) & TEC::CLEAR_FLAGS), 3.0);
    EXPECT_EQ(TEC::toFloat(TEC::fromFloat(-1.0)), -1.0);
}

// A gid carries its flips in the top three bits: 2^31 horizontal, 2^30 vertical, 2^29 diagonal.
// What remains, minus the firstgid of its tileset, is the tile id. Gid 70 is in reach of both
// tilesets and goes to "b" as 70 - 65 = 5, while 64 is below 65 and falls to "a" as 63. The list
// is unsorted and one entry has no firstgid, so neither may upset the search. Gid 0 is an empty
// cell: id 0 and no tileset.
TEST(TiledGid, DecodesTileNumberTilesetAndFlips) {
    registerStandIns();
    const Value tilesets = parse(R"([{"firstgid": 65, "name": "b"}, {"name": "nofirst"}, {"firstgid": 1, "name": "a"}])");
    struct Case {
        double gid;
        int id;
        const char* sheet;  // null: no tileset
        bool h, v, d;
    } cases[] = {
        {70, 5, "b", false, false, false},
        {64, 63, "a", false, false, false},
        {0, 0, nullptr, false, false, false},
        {2147483648.0 + 1, 0, "a", true, false, false},
        {2147483648.0 + 1073741824.0 + 1, 0, "a", true, true, false},
        {536870912.0 + 1, 0, "a", false, false, true},
        {2147483648.0 + 536870912.0 + 3, 2, "a", true, false, true},
        {4294967295.0, 536870911 - 65, "b", true, true, true},
    };
    for (const Case& c : cases) {
        const auto t = TEC::parseTileDefinition(c.gid, tilesets);
        EXPECT_EQ(t.id, c.id) << c.gid;
        if (c.sheet)
            EXPECT_EQ(runtime::toString(runtime::getField(t.tileset, "name")), c.sheet) << c.gid;
        else
            EXPECT_TRUE(t.tileset.isNull()) << c.gid;
        EXPECT_EQ(t.flippedHorizontally, c.h) << c.gid;
        EXPECT_EQ(t.flippedVertically, c.v) << c.gid;
        EXPECT_EQ(t.flippedDiagonally, c.d) << c.gid;
    }
}

// A name in the forced list wins even over "visible": false, and a layer that doesn't mention
// "visible" counts as hidden. "levelState" can reject a visible layer, but just when tags are
// passed: state "B" is refused for tags {"A"} and drawn for null tags. A layer without
// "levelState" is drawn whatever the tags are.
TEST(TiledLayers, LayerShouldBeDrawnFollowsForcedVisibleAndLevelState) {
    const Tags tagsA{"A"};
    const Tags forced{"hidden"};
    struct Case {
        const char* layer;
        const Tags* tags;
        const Tags* forced;
        bool drawn;
    } cases[] = {
        {R"({"name": "hidden", "visible": false})", nullptr, &forced, true},
        {R"({"name": "hidden", "visible": false})", nullptr, nullptr, false},
        {R"({"name": "x"})", nullptr, nullptr, false},
        {R"({"name": "x", "visible": true, "properties": {"levelState": "B"}})", &tagsA, nullptr, false},
        {R"({"name": "x", "visible": true, "properties": {"levelState": "B"}})", nullptr, nullptr, true},
        {R"({"name": "x", "visible": true, "properties": {"levelState": "A"}})", &tagsA, nullptr, true},
        {R"({"name": "x", "visible": true, "properties": {"layer": "2"}})", &tagsA, nullptr, true},
        {R"({"name": "x", "visible": true})", &tagsA, nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TEC::layerShouldBeDrawn(parse(c.layer), c.tags, c.forced), c.drawn) << c.layer;
}

// Text is read as leading spaces, a sign and digits up to the first other character, so "12abc"
// gives 12 and "abc" gives 0. A JSON number is cut towards zero, 4.9 to 4, and a missing
// "properties" or "layer" gives 0.
TEST(TiledLayers, GetLayerNumberReadsLikeAtoi) {
    struct Case {
        const char* layer;
        int n;
    } cases[] = {
        {R"({})", 0},
        {R"({"properties": {}})", 0},
        {R"({"properties": {"layer": "12abc"}})", 12},
        {R"({"properties": {"layer": "abc"}})", 0},
        {R"({"properties": {"layer": "  -3"}})", -3},
        {R"({"properties": {"layer": 4.9}})", 4},
        {R"({"properties": {"layer": 7}})", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(TEC::getLayerNumber(parse(c.layer)), c.n) << c.layer;
}

// Puts the objects on tile 0 of a small tileset, runs the collision step and returns the "d"
// record of the collider entry. The id of the TileDefinition is left at its default, which has to
// select tile "0", the one entry that has shapes.
Value colliderParams(const char* objects, bool flipX = false) {
    const Value tileset = parse(std::string(R"({"firstgid": 1, "tiles": {"0": {"objectgroup": {"objects": )") +
                                objects + "}}}}");
    TileDefinition t;
    t.tileset = tileset;
    t.flippedHorizontally = flipX;
    Value def = parse(R"({"components": []})");
    // With tiles of 128 x 128 pixels, a length of 64 comes back as 0.5.
    TEC::addTileCollisionDataToDefinition(def, t, 128, 128);
    auto* comps = runtime::getField(def, "components").as<runtime::Array>();
    // These are EXPECT checks because gtest's ASSERT macros return without a value, which a
    // function returning a Value can't do.
    EXPECT_EQ(comps->length(), 2);
    // The order is part of the check: rigid body first, collider second. The return below relies
    // on it by reading index 1.
    EXPECT_EQ(&runtime::getField(comps->get(0), "c").as<runtime::ClassValue>()->cls, &RigidBodyComponent::staticClass());
    EXPECT_EQ(&runtime::getField(comps->get(1), "c").as<runtime::ClassValue>()->cls, &ColliderComponent::staticClass());
    return runtime::getField(comps->get(1), "d");
}

// The results are compared as JSON text, so the key order counts as well: an ellipse writes its
// radius first, a box its width. The ellipse's radius is half its width in tiles, 64 / 128 / 2 =
// 0.25. Polygon points are taken from the tile centre with both axes turned round, 0.5 - x / 128
// and 0.5 - y / 128, so (128, 0) becomes (-0.5, 0.5).
TEST(TiledCollision, ShapesBecomeColliderParameters) {
    registerStandIns();
    // An ellipse 64 wide on 128-pixel tiles.
    EXPECT_EQ(runtime::json::stringify(colliderParams(R"([{"ellipse": true, "width": 64, "height": 64}])")),
              R"({"flipX":false,"flipY":false,"flipXY":false,"radius":0.25,"width":0,"height":0,"vertices":null})");
    // A rectangle then a polygon: sizes reset, one polygon.
    EXPECT_EQ(runtime::json::stringify(colliderParams(
                  R"([{"width": 64, "height": 32}, {"x": 0, "y": 0, "polygon": [{"x":0,"y":0},{"x":128,"y":0},{"x":128,"y":128},{"x":0,"y":128}]}])")),
              R"({"flipX":false,"flipY":false,"flipXY":false,"width":0,"height":0,"radius":0,)"
              R"("vertices":[[{"x":0.5,"y":0.5},{"x":-0.5,"y":0.5},{"x":-0.5,"y":-0.5},{"x":0.5,"y":-0.5}]]})");
    // A polygon then an ellipse: the polygons go.
    EXPECT_TRUE(runtime::getField(colliderParams(R"([{"polygon": [{"x":0,"y":0},{"x":1,"y":0},{"x":0,"y":1}]}, {"ellipse": true, "width": 128}])"),
                                  "vertices")
                    .isNull());
    // A box ignores its position; a point adds nothing but the flags.
    EXPECT_EQ(runtime::json::stringify(colliderParams(R"([{"x": 90, "y": 5, "width": 128, "height": 64}])", true)),
              R"({"flipX":true,"flipY":false,"flipXY":false,"width":1,"height":0.5,"radius":0,"vertices":null})");
    EXPECT_EQ(runtime::json::stringify(colliderParams(R"([{"point": true, "x": 3}])")),
              R"({"flipX":false,"flipY":false,"flipXY":false})");
    // An empty object list still adds the body and the collider, as the helper checks, but the
    // collider has no size.
    EXPECT_EQ(runtime::json::stringify(colliderParams(R"([])")), R"({"flipX":false,"flipY":false,"flipXY":false})");
}

// Here the tile has no objectgroup at all, and then no body and no collider may be added, unlike
// the empty list above.
TEST(TiledCollision, ATileWithoutShapesAddsNothing) {
    Value def = parse(R"({"components": []})");
    TileDefinition t;
    t.tileset = parse(R"({"firstgid": 1, "tiles": {"1": {}}})");
    TEC::addTileCollisionDataToDefinition(def, t, 32, 32);
    EXPECT_EQ(runtime::json::stringify(def), R"({"components":[]})");
}

// Each key names a component class and its text is a script for that component's data. A component
// already in the list keeps its data and takes the new keys, so x stays 1 beside y 2; one that is
// absent is appended.
TEST(TiledOverrides, ScriptsMergeIntoOrAddComponents) {
    registerStandIns();
    // Builds a component entry by hand, since JSON text can't hold the class value that belongs
    // under "c".
    auto entryOf = [](const runtime::Class& c, const char* d) {
        auto r = runtime::newRecord();
        r->set("c", Value(runtime::ClassValue::of(c)));
        r->set("d", parse(d));
        return Value(r);
    };
    Value def = parse(R"({"components": []})");
    runtime::getField(def, "components").as<runtime::Array>()->push(entryOf(TransformComponent::staticClass(), R"({"x": 1})"));
    runtime::trace::Capture capture;
    TEC::addComponentOverridesToDefinition(
        def, parse(R"({"TransformComponent": "{y: 2}", "NotAComponent": "{{{", "ItemComponent": "{lootable: true}",
                      "SpriteComponent": "{name: "})"));
    auto* comps = runtime::getField(def, "components").as<runtime::Array>();
    ASSERT_EQ(comps->length(), 2);
    EXPECT_EQ(runtime::json::stringify(runtime::getField(comps->get(0), "d")), R"({"x":1,"y":2})");
    EXPECT_EQ(&runtime::getField(comps->get(1), "c").as<runtime::ClassValue>()->cls, &ItemComponent::staticClass());
    EXPECT_EQ(runtime::json::stringify(runtime::getField(comps->get(1), "d")), R"({"lootable":true})");
    // One line for two broken scripts: "NotAComponent" is passed over without a word about its
    // "{{{", while the bad script of SpriteComponent is reported and its component isn't added.
    ASSERT_EQ(capture.lines().size(), 1u) << capture.text();
    EXPECT_TRUE(capture.contains("WARNING: Could not parse properties: {name: . Reason: ")) << capture.text();
}

TEST(TiledTileMap, GetAndSetStayInsideTheMap) {
    auto map = runtime::make<TileMap>(3, 2);
    auto e = Entity::construct();
    map->set(2, 1, e.get());
    EXPECT_EQ(map->entities.size(), 6u);
    EXPECT_EQ(map->get(2, 1), e.get());
    EXPECT_EQ(map->get(0, 1), nullptr);
    // Each axis needs its own bounds check. Cells are stored row by row, so x = 3 in row 0 of a
    // map 3 wide would otherwise land on index 3, which is cell (0, 1).
    EXPECT_EQ(map->get(3, 0), nullptr);
    EXPECT_EQ(map->get(0, -1), nullptr);
    // Writes outside the map are dropped; they must not make the vector grow past its 3 x 2 cells.
    map->set(3, 0, e.get());
    map->set(0, -1, e.get());
    EXPECT_EQ(map->entities.size(), 6u);
}

// In "a.b/c.d.png" the folder and the file name have dots of their own, so cutting at the first
// one would break the path.
TEST(TiledSystem, HeightmapPathCutsAtTheLastDot) {
    TileMapSystem s;
    EXPECT_EQ(s.getHeightmapPath("tiles/floor.png"), "tiles/floor_height.png");
    EXPECT_EQ(s.getHeightmapPath("a.b/c.d.png"), "a.b/c.d_height.png");
    EXPECT_EQ(s.getSystemPriority(), 17);
}

}  // namespace
}  // namespace tiled_test
