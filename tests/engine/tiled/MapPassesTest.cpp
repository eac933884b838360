// The tile, object and image passes, through loadMap on small written maps.
#include <cmath>
#include <numbers>

#include "TiledFixture.h"

namespace tiled_test {
namespace {

// The keys under "tileproperties" and "tiles" are tile ids, one less than the gids in the layers,
// as firstgid is 1. Gid 1 therefore has a full-tile collision box, gid 2 extends "prop", and gid 3
// names a definition that doesn't exist.
const char* kTileset =
    R"({"firstgid": 1, "name": "tiles", "image": "tiles.png", "tilewidth": 32, "tileheight": 32,
        "tileproperties": {"1": {"entityDefinition": "prop", "TransformComponent": "{rotation: 1}"},
                           "2": {"entityDefinition": "missing", "TransformComponent": "{rotation: 2}"}},
        "tiles": {"0": {"objectgroup": {"objects": [{"x": 0, "y": 0, "width": 32, "height": 32}]}}}})";

// The data runs row by row and should have w * h gids. The extra text goes in just before the
// closing brace, so it must start with its own comma.
std::string tileLayer(const std::string& data, const std::string& extra = "", int w = 2, int h = 2) {
    return R"({"type": "tilelayer", "name": "t", "visible": true, "opacity": 1, "width": )" + std::to_string(w) +
           ", \"height\": " + std::to_string(h) + ", \"data\": [" + data + "]" + extra + "}";
}

using TiledPasses = TiledFixture;

// The maps have no layers, yet each cell still gets an entity. One unit is one tile width on both
// axes, and y falls as rows go down.
TEST_F(TiledPasses, CellsSitAtTileCentresRowByTheTileHeight) {
    // Square tiles: (column + 0.5, -(row + 0.5)).
    auto square = loadJson(mapJson(2, 2, 32, 32, "", kTileset));
    ASSERT_TRUE(square);
    ASSERT_EQ(square->entities.size(), 4u);
    const double want[4][2] = {{0.5, -0.5}, {1.5, -0.5}, {0.5, -1.5}, {1.5, -1.5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tf(square->entities[i].get())._localPosition.x, want[i][0]);
        EXPECT_EQ(tf(square->entities[i].get())._localPosition.y, want[i][1]);
        EXPECT_TRUE(square->entities[i]->alive);
    }
    EXPECT_FALSE(square->combinedWallCollider);
    // A load adds to what the engine already holds, so the first map is cleared away before the
    // next.
    engine->removeAllEntities();
    // 64 wide, 32 high: one unit per tile width, so rows are half a unit apart.
    auto wide = loadJson(mapJson(2, 2, 64, 32, "", kTileset));
    ASSERT_TRUE(wide);
    EXPECT_EQ(tf(wide->get(1, 1))._localPosition.x, 1.5);
    // Row 1 has its centre 1.5 tiles down: 1.5 * 32 / 64 = 0.75.
    EXPECT_EQ(tf(wide->get(1, 1))._localPosition.y, -0.75);
    EXPECT_EQ(tf(wide->get(0, 0))._localPosition.y, -0.25);
}

// The data "1, 0, 2, 3" puts gid 1 at (0, 0), nothing at (1, 0), gid 2 at (0, 1) and gid 3 at (1,
// 1). The further layers stack more tiles on cell (0, 0), except the hidden fourth one.
TEST_F(TiledPasses, TilesGetSpritesZOrderCollisionOverridesAndDefinitions) {
    const std::string layers = tileLayer("1, 0, 2, 3") + "," + tileLayer("1, 0, 0, 0") + "," +
                               tileLayer("1, 0, 0, 0", R"(, "properties": {"layer": "3"})") + "," +
                               R"({"type": "tilelayer", "visible": false, "width": 2, "height": 2, "data": [1, 0, 0, 0]})" + "," + tileLayer("1, 0, 0, 0");
    auto map = loadJson(mapJson(2, 2, 32, 32, layers, kTileset));
    ASSERT_TRUE(map);
    Entity* cell0 = map->get(0, 0);
    ASSERT_EQ(cell0->children().size(), 4u);  // layers 1, 2, 3 and 5
    // The z index isn't simply the layer's position in the file: the layer with its own number and
    // the one that follows the hidden layer both give 0.
    const int zs[] = {1, 2, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tf(cell0->children()[i].get()).zIndex, zs[i]) << i;
    EXPECT_EQ(cell0->children()[2]->get<SpriteComponent>()->layer, 3);
    // Tile 0 (gid 1): sprite frame "0", a rigid body and a box collider; at its cell.
    Entity* plain = cell0->children()[0].get();
    EXPECT_EQ(plain->get<SpriteComponent>()->get_name(), "0");
    EXPECT_EQ(plain->get<SpriteComponent>()->sheet, "tiles");
    EXPECT_TRUE(plain->has<RigidBodyComponent>());
    // The box is 32 pixels on 32-pixel tiles, hence 1 unit.
    EXPECT_EQ(plain->get<ColliderComponent>()->get_width(), 1.0);
    EXPECT_TRUE(map->get(1, 0)->children().empty());
    // Tile 1 (gid 2) extends "prop": its definition's components, then the tile's over them.
    Entity* prop = map->get(0, 1)->children()[0].get();
    EXPECT_TRUE(prop->has<SpriteComponent>());
    EXPECT_EQ(tf(prop).get_rotation(), 1.0);
    // Collision shapes belong to tile 0 alone, and "prop" brings no body of its own.
    EXPECT_FALSE(prop->has<RigidBodyComponent>());
    // Tile 2 (gid 3) names a missing definition: default path, overrides applied.
    Entity* missing = map->get(1, 1)->children()[0].get();
    EXPECT_EQ(tf(missing).get_rotation(), 2.0);
    // With no definition to supply a sprite, the frame is named after the tile id, gid 3 - 1 = 2.
    EXPECT_EQ(missing->get<SpriteComponent>()->get_name(), "2");
}

// 3221225473 is 2^31 + 2^30 + 1: gid 1 flipped both ways, without the diagonal bit that flipXY
// stands for. The flips must not show up as a rotation as well, or the tile would be turned twice.
TEST_F(TiledPasses, FlipBitsReachTheSpriteNotTheTransform) {
    auto map = loadJson(mapJson(1, 1, 32, 32, tileLayer("3221225473", "", 1, 1), kTileset));
    ASSERT_TRUE(map);
    Entity* tile = map->get(0, 0)->children()[0].get();
    EXPECT_TRUE(tile->get<SpriteComponent>()->flipX);
    EXPECT_TRUE(tile->get<SpriteComponent>()->flipY);
    EXPECT_FALSE(tile->get<SpriteComponent>()->flipXY);
    EXPECT_EQ(tf(tile).get_rotation(), 0.0);
}

// Gid 1 lies below the single firstgid, 5, so no tileset holds it. The load still succeeds and the
// cell entity exists, just without a tile on it.
TEST_F(TiledPasses, GidsBeyondEveryTilesetAreLeftOutWithATrace) {
    runtime::trace::Capture capture;
    auto map = loadJson(mapJson(1, 1, 32, 32, tileLayer("1", "", 1, 1), R"({"firstgid": 5, "name": "late"})"));
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->get(0, 0)->children().empty());
    EXPECT_TRUE(capture.contains("m.json: 1 tiles have a gid beyond every tileset")) << capture.text();
}

// Normally gives a visible layer named "objects". When the extra text contains "forced", the layer
// is hidden and unnamed instead, so the caller has to supply the name in that text. The opacity of
// 0.5 is what the alpha check on a tile object reads back.
std::string objectLayer(const std::string& objects, const std::string& extra = "") {
    return R"({"type": "objectgroup", "opacity": 0.5, "objects": [)" + objects + "]" +
           (extra.empty() || extra.find("forced") == std::string::npos ? R"(, "name": "objects", "visible": true)"
                                                                      : R"(, "visible": false)") +
           extra + "}";
}

// Pixels are divided by the tile width, 64, and y is negated. Boxes and ellipses sit at their
// centre: the first object is at ((128 + 32) / 64, -(64 + 16) / 64) = (2.5, -1.25). A polygon
// stays at its own origin, (64, 64) giving (1, -1), because its points are relative to it. The
// sixth object is invisible, which leaves five.
TEST_F(TiledPasses, ObjectKindsBecomeCollidersAndTransforms) {
    const std::string objects =
        R"({"visible": true, "x": 128, "y": 64, "width": 64, "height": 32, "properties": {}},
           {"visible": true, "ellipse": true, "x": 0, "y": 0, "width": 64, "height": 32, "properties": {}},
           {"visible": true, "x": 64, "y": 64, "polygon": [{"x":0,"y":0},{"x":64,"y":0},{"x":0,"y":64}], "properties": {}},
           {"visible": true, "x": 32, "y": 96, "rotation": 90, "properties": {"scale": " 2 , 3 "}},
           {"visible": true, "gid": 1, "x": 0, "y": 64, "width": 0, "height": 0, "properties": {}},
           {"visible": false, "x": 0, "y": 0, "properties": {}})";
    auto map = loadJson(mapJson(2, 2, 64, 64, objectLayer(objects), kTileset));
    ASSERT_TRUE(map);
    ASSERT_EQ(map->objects.size(), 5u);
    auto pos = [&](int i) { return tf(map->objects[i].get())._localPosition; };
    EXPECT_EQ(map->objects[0]->get<ColliderComponent>()->get_width(), 1.0);
    EXPECT_EQ(map->objects[0]->get<ColliderComponent>()->get_height(), 0.5);
    EXPECT_EQ(pos(0).x, 2.5);
    EXPECT_EQ(pos(0).y, -1.25);
    // The radius is half the width, 64 / 64 / 2, and the height of 32 plays no part in it.
    EXPECT_EQ(map->objects[1]->get<ColliderComponent>()->get_radius(), 0.5);
    EXPECT_EQ(pos(1).x, 0.5);
    EXPECT_EQ(pos(1).y, -0.25);
    EXPECT_EQ(pos(2).x, 1.0);
    EXPECT_EQ(pos(2).y, -1.0);
    EXPECT_NEAR(pos(3).x, 0.5, 1e-12);
    EXPECT_NEAR(pos(3).y, -1.5, 1e-12);
    // Degrees become radians, and the sign is kept: 90 gives pi / 2.
    EXPECT_NEAR(tf(map->objects[3].get()).get_rotation(), std::numbers::pi / 2, 1e-12);
    // The scale comes from the text " 2 , 3 ", so the spaces around both numbers must be accepted.
    EXPECT_EQ(tf(map->objects[3].get())._localScale.x, 2.0);
    EXPECT_EQ(tf(map->objects[3].get())._localScale.y, 3.0);
    // The tile object: one tile, its collision data and its sprite.
    EXPECT_EQ(pos(4).x, 0.5);
    // A tile object's y marks its bottom edge, not its top as for a box. A size of 0 counts as one
    // map tile, so the centre is half a unit above y = 64: -(64 / 64 - 0.5) = -0.5.
    EXPECT_EQ(pos(4).y, -0.5);
    EXPECT_TRUE(map->objects[4]->has<RigidBodyComponent>());
    ASSERT_TRUE(map->objects[4]->has<SpriteComponent>());
    EXPECT_EQ(map->objects[4]->get<SpriteComponent>()->sheet, "tiles");
    EXPECT_EQ(map->objects[4]->get<SpriteComponent>()->get_alpha(), 0.5);
}

// The height has to be scaled by the tile width too, 32 / 64 = 0.5. The bottom edge is at 32 / 64
// = 0.5 and the centre a quarter above it, giving -0.25; a square box would give 0.
TEST_F(TiledPasses, TileObjectsOnNonSquareTilesAreOneTileHigh) {
    // 64 × 32 tiles: a tile object's box is 1 unit wide and half a unit high.
    auto map = loadJson(mapJson(2, 2, 64, 32, objectLayer(R"({"visible": true, "gid": 1, "x": 0, "y": 32, "properties": {}})"),
                                kTileset));
    ASSERT_TRUE(map);
    ASSERT_EQ(map->objects.size(), 1u);
    EXPECT_EQ(tf(map->objects[0].get())._localPosition.x, 0.5);
    EXPECT_EQ(tf(map->objects[0].get())._localPosition.y, -0.25);
}

// Covers where an object's definition comes from and which objects a load may leave out. The crate
// names no definition itself and gets "prop" through its gid, while the others name theirs in
// their properties. With "loadAllObjects" false, plain loot is skipped unless its layer is forced,
// but respawning loot is kept.
TEST_F(TiledPasses, ObjectDefinitionsSpritesHotspotsAndLoot) {
    const std::string objects =
        R"({"visible": true, "gid": 2, "x": 0, "y": 32, "name": "crate", "properties": {}},
           {"visible": true, "x": 0, "y": 0, "name": "post", "properties": {"entityDefinition": "guardSpot",
             "category": "guard", "facing": " 0x10", "group": "g1", "patrolTime": "2.5s"}},
           {"visible": true, "x": 0, "y": 0, "properties": {"entityDefinition": "loot"}},
           {"visible": true, "x": 0, "y": 0, "properties": {"entityDefinition": "respawningLoot"}})";
    const std::string layers =
        objectLayer(objects) + "," +
        objectLayer(R"({"visible": true, "x": 0, "y": 0, "properties": {"entityDefinition": "loot"}})",
                    R"(, "name": "forced")");
    auto map = loadJson(mapJson(2, 2, 32, 32, layers, kTileset),
                        R"(, "loadAllObjects": false, "forcedLayers": ["forced"])");
    ASSERT_TRUE(map);
    // Three objects remain from the first layer and the forced layer adds its one, in file order,
    // so the indices below depend on that.
    ASSERT_EQ(map->objects.size(), 4u);  // the plain loot of the first layer is left out
    // The tile's "prop" definition gives the sprite; no second one is added.
    Entity* crate = map->objects[0].get();
    EXPECT_EQ(crate->get<SpriteComponent>()->sheet, "props");
    EXPECT_EQ(crate->name, "crate");
    EXPECT_EQ(runtime::toString(runtime::getField(crate->definition(), "definitionVarName")), "prop");
    auto* hotspot = static_cast<HotspotComponent*>(map->objects[1]->get(HotspotComponent::staticClass()));
    ASSERT_TRUE(hotspot);
    EXPECT_EQ(hotspot->name, "post");
    EXPECT_EQ(hotspot->category, "guard");
    // The facing is read from text with a leading space and a hex prefix, " 0x10" giving 16. The
    // patrol time stops at the first character that isn't part of the number, so "2.5s" gives 2.5.
    EXPECT_EQ(hotspot->facing, 16);
    EXPECT_TRUE(hotspot->hasFacing);
    EXPECT_EQ(hotspot->group, "g1");
    EXPECT_EQ(hotspot->patrolTime, 2.5);
    EXPECT_TRUE(map->objects[2]->has(ItemComponent::staticClass()));  // respawning loot
    EXPECT_TRUE(map->objects[3]->has(ItemComponent::staticClass()));  // loot on the forced layer
    engine->removeAllEntities();
    // All objects by default; the hidden forced layer is then not loaded.
    auto all = loadJson(mapJson(2, 2, 32, 32, layers, kTileset));
    ASSERT_TRUE(all);
    // The count is 4 again but made up differently: all four objects of the first layer, and none
    // from the hidden one.
    EXPECT_EQ(all->objects.size(), 4u);
}

// With "draworder" set to "topdown", the objects are appended last to first, so code that indexes
// map->objects can't assume file order. The hidden image layer makes no entity, and a layer of
// type "group" is passed over without failing the load.
TEST_F(TiledPasses, TopdownLayersAppendInReverseAndImagesGetSprites) {
    const std::string layers =
        objectLayer(R"({"visible": true, "name": "a", "x": 0, "y": 0, "properties": {}},
                       {"visible": true, "name": "b", "x": 0, "y": 0, "properties": {}})",
                    R"(, "draworder": "topdown")") +
        R"(, {"type": "imagelayer", "name": "backdrop", "image": "backdrop.png", "visible": true, "opacity": 0.75,
              "properties": {"layer": "2"}},
           {"type": "imagelayer", "name": "ghost", "image": "ghost.png", "visible": false},
           {"type": "group", "name": "ignored", "visible": true})";
    auto map = loadJson(mapJson(1, 1, 32, 32, layers, kTileset));
    ASSERT_TRUE(map);
    ASSERT_EQ(map->objects.size(), 2u);
    EXPECT_EQ(map->objects[0]->name, "b");
    EXPECT_EQ(map->objects[1]->name, "a");
    ASSERT_EQ(map->images.size(), 1u);
    auto* sprite = map->images[0]->get<SpriteComponent>();
    EXPECT_EQ(sprite->sheet, "backdrop");
    EXPECT_EQ(sprite->get_name(), "backdrop");
    // The sprite's layer comes from the text property "2", and its alpha from the layer's opacity.
    EXPECT_EQ(sprite->layer, 2);
    EXPECT_EQ(sprite->get_alpha(), 0.75);
    EXPECT_EQ(tf(map->images[0].get())._localPosition.x, 0.0);
    EXPECT_TRUE(map->images[0]->alive);
}

}  // namespace
}  // namespace tiled_test
