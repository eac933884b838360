// The engine service that turns one Tiled map file into entities: registers the map's tileset
// and image-layer images and its sprite sheets, has the entity creator build the cell, tile,
// wall, object and image entities, adds them to the engine, and lets every registered map
// handler work on the finished map. Does nothing per frame.
//
// A load either completes or leaves the engine as it found it: a map that cannot be read, does
// not have the format's shape, is larger than a level can be, names a path outside the asset
// root, or whose handler fails, is traced with its file name, the entities this load added
// are removed again, and loadMap returns null.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ecs/core/System.h"
#include "engine/tiled/TileMap.h"

namespace tarnwick::engine::tiled {

// Base of the handlers that work on a finished map. A subclass is registered by class; each
// load constructs it with the arguments (map, engine) and it does its work in its constructor.
class MapHandler : public runtime::Object {
    QUENDREL_CLASS(MapHandler)
public:
    MapHandler(TileMap* /*map*/, ecs::core::Engine* /*engine*/) {}
};

class TileMapSystem : public ecs::core::System {
    QUENDREL_CLASS(TileMapSystem)
public:
    void addToEngine(ecs::core::Engine& engine, GameServices* game,
                     platform::DisplayObjectContainer* container) override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    int getSystemPriority() override;

    // A MapHandler subclass (or any class constructible from (map, engine)).
    virtual void registerMapHandler(const runtime::Class& handler);
    // Options: "mapPath" (required), "tilesheetPath", "spriteSheetDefinition", "layerTags",
    // "loadAllObjects" (default true), "forcedLayers". Null when the load failed.
    virtual runtime::Ref<TileMap> loadMap(const runtime::Value& options);
    // "tiles/floor.png" gives "tiles/floor_height.png"; a path without "." gets "_height" added.
    virtual std::string getHeightmapPath(const std::string& path);
    // False (with a trace line) when an image path leaves the asset root.
    virtual bool loadMapTilesheetsAndImages(const runtime::Value& document, const std::optional<std::string>& folder);
    virtual void loadSpritesheets(const runtime::Value& sheets);

    // The key at which a document departs from the map format this loader reads, or nullopt
    // when it has the expected shape. Besides the shapes, the numbers the loader converts are
    // range-checked here: "tilewidth" and "tileheight" positive (up to 65536), a tileset's
    // "firstgid" a 32-bit gid and its grid numbers as TiledTilesheet::checkNumbers reads them.
    static std::optional<std::string> checkDocument(const runtime::Value& document);
    // Why a document (of any shape) is larger than a level of this game can be, or nullopt:
    // the map and each tile layer at most 256 cells a side, the tile layers at most 131,072
    // cells in all (what each cell costs is paid before the first frame).
    static std::optional<std::string> checkCost(const runtime::Value& document);

    std::vector<const runtime::Class*> mapHandlers;
};

void registerTiledClasses();

}  // namespace tarnwick::engine::tiled
