// Turns a parsed Tiled map into entity definitions and entities: the shared building blocks
// (gid decoding, the layer filter, render layer numbers, tile collision data, component
// overrides written as script text in properties) and the tile, object, image and wall passes.
//
// Units: one map tile width is one game unit; x grows to the right, y upward, so the map's
// downward pixel y is negated. The entities made here are not added to any engine: the tile
// map system adds them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ecs/core/Entity.h"
#include "engine/tiled/TileMap.h"
#include "geom/Vec2.h"
#include "runtime/Objects.h"

namespace tarnwick::engine::tiled {

// A decoded global tile id.
struct TileDefinition {
    int id = 0;              // local id inside its tileset; 0 when no tileset matched
    runtime::Value tileset;  // the tileset object of the document, or null
    bool flippedHorizontally = false;
    bool flippedVertically = false;
    bool flippedDiagonally = false;
};

// A wall polygon in the map's wall frame (world positions with both coordinates negated).
// Edge k joins vertex k to vertex k + 1; the last edge closes the loop.
struct WallPolygon {
    std::vector<geom::Vec2> vertices;
    std::size_t edgeCount() const noexcept { return vertices.size(); }
};

using Tags = std::vector<std::string>;
// The list holds the name (no list holds none).
inline bool listed(const Tags* list, std::string_view name) {
    return list && std::find(list->begin(), list->end(), name) != list->end();
}

class TiledEntityCreator {
public:
    using Value = runtime::Value;
    using EntityRef = runtime::Ref<ecs::core::Entity>;

    // Gids are unsigned 32-bit numbers; the top three bits are the flips.
    static constexpr std::int64_t FLIPPED_HORIZONTALLY_FLAG = 0x80000000LL;
    static constexpr std::int64_t FLIPPED_VERTICALLY_FLAG = 0x40000000LL;
    static constexpr std::int64_t FLIPPED_DIAGONALLY_FLAG = 0x20000000LL;
    static constexpr std::int64_t CLEAR_FLAGS = 0x1FFFFFFFLL;

    // A number as a 64-bit integer (high word, low word) and back; exact for gids. NaN and
    // magnitudes from 2^94 on, which have no such form, give 0.
    static std::int64_t fromFloat(double value);
    static double toFloat(std::int64_t value);

    // `tilesets` in descending "firstgid" order.
    static TileDefinition parseTileDefinition(double gid, const Value& tilesets);
    static bool layerShouldBeDrawn(const Value& layer, const Tags* layerTags, const Tags* forcedLayers);
    static int getLayerNumber(const Value& layer);
    static void addTileCollisionDataToDefinition(const Value& definition, const TileDefinition& tile, int tileWidth,
                                                 int tileHeight);
    // Every property named after a registered component class holds a script whose value
    // overrides (or adds) that component's parameters.
    static void addComponentOverridesToDefinition(const Value& definition, const Value& properties);
    // Names the map whose property scripts run next (in the text of their limit failures)
    // and gives them the content step budget.
    static void setPropertyScriptSource(std::string_view mapPath);

    // Document conversions for other callers (the loading passes read the raw document).
    static void parseTilesetProperties(const Value& document);
    static void parseTilesetTileProperties(const Value& document);
    static void parseObjectProperties(const Value& document, const Tags* layerTags);

    // --- Tile pass -------------------------------------------------------------------------
    // The cell entities, row-major; tile entities are children of their cells.
    static std::vector<EntityRef> createTilesForMap(const Value& map, TileMap& tileMap, const Value& definitions,
                                                    const Tags* layerTags);
    static std::vector<EntityRef> createTiles(const Value& layers, const Value& map, const Value& tilesets,
                                              TileMap& tileMap, const Value& definitions, const Tags* layerTags);
    static std::vector<EntityRef> createTileGraphicLayer(const Value& layer, const Value& map, TileMap& tileMap,
                                                         const Value& tilesets, int layerNumber,
                                                         const std::vector<EntityRef>& cells, int count,
                                                         const Value& definitions,
                                                         std::vector<WallPolygon>& wallShapes);
    // Null for a tile that no tileset covers.
    static EntityRef createTile(const Value& map, const Value& tilesets, int column, int row, double gid,
                                ecs::core::Entity* parent, int layerNumber, int count, double alpha,
                                const Value& definitions, std::vector<WallPolygon>& wallShapes);

    // --- Walls -----------------------------------------------------------------------------
    static void addWallShapes(const Value& map, const TileDefinition& tile, int column, int row,
                              std::vector<WallPolygon>& wallShapes);
    // Merges quadrilaterals that share a whole horizontal or vertical edge (in place).
    static void mergeWallShapes(std::vector<WallPolygon>& shapes);
    // Merges, then builds the collider entity from the "wall" definition holding every shape.
    static EntityRef combineWalls(std::vector<WallPolygon>& shapes, const Value& definitions);

    // --- Object and image passes -----------------------------------------------------------
    static void createObjectsForMap(const Value& map, TileMap& tileMap, const Value& definitions,
                                    const Tags* layerTags, bool loadAllObjects, const Tags* forcedLayers);
    static Value createEntityDefWithCollidersAndTransforms(const Value& o, double scale = 1);
    static Value createCircleColliderEntityDef(const Value& o, double scale = 1);
    static Value createPolygonColliderEntityDef(const Value& o, double scale = 1);
    static Value createRectangleColliderEntityDef(const Value& o, double scale = 1);
    static Value createEntityDefWithTransform(const Value& o, double w = 0, double h = 0, double scale = 1);
    static void createImagesForMap(const Value& map, TileMap& tileMap, const Tags* layerTags);

    // Builds an entity from a definition's "components" in order, each class once.
    static EntityRef buildFromComponents(const Value& definition, ecs::core::Entity* parent);
};

}  // namespace tarnwick::engine::tiled
