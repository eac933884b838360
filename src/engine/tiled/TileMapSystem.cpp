/*
 * Loads a level map from an options value: the path is normalized, the JSON parsed, its cost and
 * then its shape checked, and its images registered. After that the tile, object and image
 * entities are created and added to the engine, and the registered map handlers are constructed
 * with the finished map. A failed check traces a warning and gives an empty reference before any
 * entity is made; an exception in the later passes takes the added entities out again. Handlers
 * have to be registered after addToEngine, which empties their list, and before the loadMap that
 * should run them.
 */
#include "engine/tiled/TileMapSystem.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/rendering/sprites/TiledTilesheet.h"
#include "engine/services/GameServices.h"
#include "engine/tiled/Package.h"
#include "engine/tiled/TMXParser.h"
#include "engine/tiled/TiledEntityCreator.h"
#include "runtime/Assets.h"
#include "runtime/Content.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::tiled {

using runtime::Value;
namespace m = runtime::content;

QUENDREL_DEFINE_CLASS(MapHandler, nullptr, [](auto& b) {
    // Takes the map first and the engine second, the order in which loadMap passes them to the
    // handlers.
    b.constructor([](runtime::Args a) {
        return runtime::make<MapHandler>(runtime::argAt(a, 0).as<TileMap>(),
                                         runtime::argAt(a, 1).as<ecs::core::Engine>());
    });
})

QUENDREL_DEFINE_CLASS(TileMapSystem, &ecs::core::System::staticClass(),
                      [](auto& b) {
                          using T = TileMapSystem;
                          b.constructor([](runtime::Args) { return runtime::make<T>(); });
                          b.methodRaw("registerMapHandler", [](T& s, runtime::Args a) {
                              // An argument that is not a class value is ignored without a trace.
                              if (auto* c = runtime::argAt(a, 0).as<runtime::ClassValue>())
                                  s.registerMapHandler(c->cls);
                              return Value();
                          });
                          b.methodRaw("loadMap",
                                      [](T& s, runtime::Args a) { return Value(s.loadMap(runtime::argAt(a, 0))); });
                          b.methodRaw("getHeightmapPath", [](T& s, runtime::Args a) {
                              return Value(s.getHeightmapPath(runtime::toString(runtime::argAt(a, 0))));
                          });
                      })

namespace {

// What a level of this game can be, a few times over: the largest level is 80 × 60 cells,
// the benchmarks load levels of 200 × 200. Every cell of the map costs an entity with a
// transform and (the game's map handler) a waypoint with its arcs, every cell of a tile layer
// perhaps a tile entity with a sprite and a collider, and every 32 cells of a side another
// row or column of the light measurement's targets. A level of 256 × 256 cells with two full
// tile layers takes about 430 MB; a map past these bounds is refused before anything is made.
constexpr double kMaxSide = 256;
// 2 × 256 × 256 = 131072 cells, summed over the tile layers.
constexpr double kMaxLayerCells = 2 * kMaxSide * kMaxSide;  // the tile layers' cells in all

// The largest side of a tile in pixels, and the largest gid (32 bits, flags included).
constexpr double kMaxTileSize = 1 << 16;
constexpr double kMaxGid = 4294967295.0;

// A number from lo to hi (NaN and texts are not).
bool inRange(const Value& v, double lo, double hi) {
    return v.isNumber() && v.asNumber() >= lo && v.asNumber() <= hi;
}
// inRange includes its lower bound, so zero has to be excluded separately.
bool positiveUpTo(const Value& v, double hi) { return inRange(v, 0, hi) && v.asNumber() > 0; }

// Keeps a missing list apart from an empty one: for anything but an array loadMap passes null to
// the creators, for an empty array a pointer to a list without entries.
std::optional<Tags> stringList(const Value& v) {
    auto* a = v.as<runtime::Array>();
    if (!a) return std::nullopt;
    Tags out;
    for (const Value& e : a->items) out.push_back(m::text(e));
    return out;
}

bool isRecord(const Value& v) { return v.is(runtime::Kind::Record); }
bool isArray(const Value& v) { return v.is(runtime::Kind::Array); }

// Gives the path of the offending field, such as "layers[2].height", or nullopt. A missing size is
// accepted here; a text is not.
std::optional<std::string> checkSize(const Value& o, const std::string& where) {
    for (const char* k : {"width", "height"}) {
        const Value v = m::get(o, k);
        if (!v.isNull() && !v.isNumber()) return where + k;
    }
    return std::nullopt;
}

// The size of the map or of a layer, when past a level's.
std::optional<std::string> checkSide(const Value& o, const std::string& where) {
    const double w = runtime::toNumber(m::get(o, "width")), h = runtime::toNumber(m::get(o, "height"));
    // Phrased as "not greater" so that a size which converts to NaN passes this test; a text size
    // is refused at the latest by checkSize.
    if (!(w > kMaxSide) && !(h > kMaxSide)) return std::nullopt;
    return "\"" + where + "width\" x \"" + where + "height\" is " + runtime::toString(Value(w)) + " x " +
           runtime::toString(Value(h)) + " cells, more than " + std::to_string(static_cast<int>(kMaxSide)) +
           " a side";
}

// Serves both the objects of a layer and the collision shapes of a tileset's tiles. The list
// itself must be an array; polygon and properties may be missing, but when present must have the
// right kind. The result is the path of the first misfit, for example
// "layers[1].objects[3].polygon".
std::optional<std::string> checkShapes(const Value& objects, const std::string& where) {
    if (!isArray(objects)) return where;
    for (int i = 0; i < m::length(objects); ++i) {
        const Value o = m::at(objects, i);
        const std::string at = where + "[" + std::to_string(i) + "]";
        if (!isRecord(o)) return at;
        if (m::has(o, "polygon") && !isArray(m::get(o, "polygon"))) return at + ".polygon";
        if (m::has(o, "properties") && !isRecord(m::get(o, "properties"))) return at + ".properties";
    }
    return std::nullopt;
}

// With a folder only the file name of the written path survives: "../img/walls.png" with folder
// "assets/tiles" becomes "assets/tiles/walls.png". Without one the path is returned as written,
// and the caller checks it against the asset root.
std::string imagePath(const std::string& written, const std::optional<std::string>& folder) {
    if (!folder) return written;
    const std::string normal = runtime::normalizePath(written);
    const auto slash = normal.find_last_of('/');
    return runtime::normalizePath(*folder + "/" + (slash == std::string::npos ? normal : normal.substr(slash + 1)));
}

}  // namespace

// Runs before checkDocument, so it cannot rely on the document's shape. It reads through the
// tolerant map helpers, where a "layers" that is no array has length 0 and a field of a non-record
// is null.
std::optional<std::string> TileMapSystem::checkCost(const Value& document) {
    if (auto bad = checkSide(document, "")) return bad;
    const Value layers = m::get(document, "layers");
    double cells = 0;
    for (int i = 0; i < m::length(layers); ++i) {
        const Value layer = m::at(layers, i);
        // Object and image layers do not count towards the cell total.
        if (m::text(m::get(layer, "type")) != "tilelayer") continue;
        if (auto bad = checkSide(layer, "layers[" + std::to_string(i) + "].")) return bad;
        const double w = runtime::toNumber(m::get(layer, "width")),
                     h = runtime::toNumber(m::get(layer, "height"));
        // The comparisons also drop NaN, which would otherwise spread into the sum and make the
        // limit test below false. Three layers of 200 × 200 give 120000 cells and pass; a fourth
        // makes 160000 and the map is refused.
        if (w > 0 && h > 0) cells += w * h;
    }
    if (cells > kMaxLayerCells)
        return "the tile layers of \"layers\" have " + runtime::toString(Value(cells)) +
               " cells in all, more than " + std::to_string(static_cast<int>(kMaxLayerCells));
    return std::nullopt;
}

// Walks the document in a fixed order and returns the path of the first field that does not fit,
// or nullopt; loadMap puts that path into its warning. Later steps depend on the kinds established
// here.
std::optional<std::string> TileMapSystem::checkDocument(const Value& document) {
    if (!isRecord(document)) return std::string("(root)");
    if (auto bad = checkSize(document, "")) return bad;
    const Value tilesets = m::get(document, "tilesets");
    // The array is required but may be empty.
    if (!isArray(tilesets)) return std::string("tilesets");
    for (int i = 0; i < m::length(tilesets); ++i) {
        const Value ts = m::at(tilesets, i);
        const std::string at = "tilesets[" + std::to_string(i) + "]";
        if (!isRecord(ts)) return at;
        // A missing firstgid reads as null, which is not a number, so the field is mandatory.
        if (!inRange(m::get(ts, "firstgid"), 0, kMaxGid)) return at + ".firstgid";
        // checkNumbers names a field within the tileset; the prefix makes it a path from the
        // document's root.
        if (auto bad = rendering::TiledTilesheet::checkNumbers(ts)) return at + "." + *bad;
        if (m::has(ts, "image") && !m::get(ts, "image").isString()) return at + ".image";
        if (m::has(ts, "tileproperties")) {
            // Keyed by tile id, so a record is expected, and each entry must be a record as well.
            auto* tp = m::get(ts, "tileproperties").as<runtime::Record>();
            if (!tp) return at + ".tileproperties";
            for (const auto& [id, props] : tp->fields.entries())
                if (!isRecord(props)) return at + ".tileproperties." + id;
        }
        if (m::has(ts, "tiles")) {
            auto* tiles = m::get(ts, "tiles").as<runtime::Record>();
            // Also keyed by tile id; the array form of "tiles" is refused.
            if (!tiles) return at + ".tiles";
            for (const auto& [id, tile] : tiles->fields.entries()) {
                if (!isRecord(tile)) return at + ".tiles." + id;
                const Value group = m::get(tile, "objectgroup");
                // A tile without collision shapes is fine.
                if (group.isNull()) continue;
                if (!isRecord(group)) return at + ".tiles." + id + ".objectgroup";
                if (m::has(group, "objects"))
                    if (auto bad = checkShapes(m::get(group, "objects"), at + ".tiles." + id + ".objectgroup.objects"))
                        return bad;
            }
        }
    }
    const Value layers = m::get(document, "layers");
    if (!isArray(layers)) return std::string("layers");
    for (int i = 0; i < m::length(layers); ++i) {
        const Value layer = m::at(layers, i);
        const std::string at = "layers[" + std::to_string(i) + "]";
        if (!isRecord(layer)) return at;
        if (m::has(layer, "properties") && !isRecord(m::get(layer, "properties"))) return at + ".properties";
        // Selects the checks below; a layer of any other type passes with just the checks above.
        const std::string type = m::text(m::get(layer, "type"));
        if (type == "tilelayer") {
            if (auto bad = checkSize(layer, at + ".")) return bad;
            // A missing encoding is accepted like "csv"; in both cases the cells must be a JSON
            // array, so data packed into a string is refused.
            if (m::has(layer, "encoding") && m::text(m::get(layer, "encoding")) != "csv") return at + ".encoding";
            if (!isArray(m::get(layer, "data"))) return at + ".data";
        } else if (type == "objectgroup") {
            if (auto bad = checkShapes(m::get(layer, "objects"), at + ".objects")) return bad;
        } else if (type == "imagelayer") {
            if (!m::get(layer, "image").isString()) return at + ".image";
        }
    }
    // Cells are placed in tile widths: a map without a usable tile size would put them all
    // in one place.
    for (const char* k : {"tilewidth", "tileheight"})
        if (!positiveUpTo(m::get(document, k), kMaxTileSize)) return std::string(k);
    return std::nullopt;
}

void TileMapSystem::addToEngine(ecs::core::Engine& e, GameServices* g, platform::DisplayObjectContainer* c) {
    System::addToEngine(e, g, c);
    // Handlers belong to one stay in an engine: the list is emptied on entering and on leaving, so
    // none registered earlier runs for a later engine.
    mapHandlers.clear();
}

void TileMapSystem::removeFromEngine(ecs::core::Engine& e) {
    System::removeFromEngine(e);
    mapHandlers.clear();
}

// Nothing happens per frame; maps are loaded when loadMap is called.
void TileMapSystem::update(double) {}

int TileMapSystem::getSystemPriority() { return 17; }

// Keeps a pointer, so the class has to outlive its registration. Duplicates are not filtered: a
// class registered twice is constructed twice per load, and handlers run in registration order.
void TileMapSystem::registerMapHandler(const runtime::Class& handler) { mapHandlers.push_back(&handler); }

std::string TileMapSystem::getHeightmapPath(const std::string& path) {
    const auto dot = path.find_last_of('.');
    // Without an extension the suffix goes at the end; otherwise it goes before the last dot, so
    // "walls.png" gives "walls_height.png".
    if (dot == std::string::npos) return path + "_height";
    return path.substr(0, dot) + "_height" + path.substr(dot);
}

bool TileMapSystem::loadMapTilesheetsAndImages(const Value& document, const std::optional<std::string>& folder) {
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    rendering::SpritesheetManager* sheets = game ? game->get_spritesheetManager() : nullptr;
    // Every path first, so a refused one leaves nothing registered.
    struct Image {
        // The tileset or layer record the image was named in; the flag below tells which, and so
        // which registration it gets.
        Value source;
        std::string path;
        bool tileset;
    };
    std::vector<Image> images;
    auto take = [&](const Value& source, bool tileset) {
        const Value written = m::get(source, "image");
        // No image is not an error: the source is skipped and the walk goes on.
        if (written.isNull()) return true;
        const std::string path = imagePath(m::text(written), folder);
        // Used here as a test only; the path that is kept is the one from imagePath.
        if (!runtime::assets::normalize(path)) {
            TRACE("WARNING: Map image path leaves the asset root: " + path);
            return false;
        }
        images.push_back({source, path, tileset});
        return true;
    };
    const Value tilesets = m::get(document, "tilesets");
    for (int i = 0; i < m::length(tilesets); ++i)
        if (!take(m::at(tilesets, i), true)) return false;
    const Value layers = m::get(document, "layers");
    for (int i = 0; i < m::length(layers); ++i) {
        const Value layer = m::at(layers, i);
        if (m::text(m::get(layer, "type")) == "imagelayer" && !take(layer, false)) return false;
    }
    // Comes after the path checks, so a bare engine refuses the same image paths as one with
    // services.
    if (!sheets) return true;
    for (const Image& image : images) {
        const std::string height = getHeightmapPath(image.path);
        if (image.tileset) {
            sheets->addTiledTileSheet(image.source, image.path, height);
        } else if (m::has(document, "tilewidth")) {
            sheets->addImage(m::text(m::get(image.source, "name")), image.path, height,
                             runtime::toNumber(m::get(document, "tilewidth")));
        } else {
            sheets->addImage(m::text(m::get(image.source, "name")), image.path, height);
        }
    }
    return true;
}

void TileMapSystem::loadSpritesheets(const Value& sheets) {
    rendering::SpritesheetManager* manager = game ? game->get_spritesheetManager() : nullptr;
    // Both a record and a string map of sheets are accepted below; a value of another kind
    // registers nothing.
    if (!manager || sheets.isNull()) return;
    if (auto* r = sheets.as<runtime::Record>())
        for (const auto& [name, sheet] : r->fields.entries()) manager->addSpriteSheet(name, sheet);
    else if (auto* s = sheets.as<runtime::StringMap>())
        for (const auto& [name, sheet] : s->map.entries()) manager->addSpriteSheet(name, sheet);
}

runtime::Ref<TileMap> TileMapSystem::loadMap(const Value& options) {
    const Value mapPath = m::get(options, "mapPath");
    if (!mapPath.isString()) {
        TRACE("WARNING: Could not load map: the options have no \"mapPath\"");
        return {};
    }
    const std::string written = mapPath.asString();
    // From here on the normalized path is used for reading and for the warnings.
    const std::optional<std::string> path = runtime::assets::normalize(written);
    if (!path) {
        TRACE("WARNING: Could not load map " + written + ": the path leaves the asset root");
        return {};
    }
    std::optional<Value> document = TMXParser::parse(*path);
    if (!document) return {};
    // The size first: a map past a level's is refused for that, whatever else it lacks.
    if (auto bad = checkCost(*document)) {
        TRACE("WARNING: Could not load map " + *path + ": it is larger than a level can be: " + *bad);
        return {};
    }
    if (auto bad = checkDocument(*document)) {
        TRACE("WARNING: Could not load map " + *path + ": unexpected or missing \"" + *bad + "\"");
        return {};
    }
    const Value folderValue = m::get(options, "tilesheetPath");
    const std::optional<std::string> folder =
        folderValue.isNull() ? std::nullopt : std::optional<std::string>(m::text(folderValue));
    // Comes before any entity exists, so a refusal needs no clean-up. What it registers stays
    // registered if a later pass throws, since the handler at the end removes entities only.
    if (!loadMapTilesheetsAndImages(*document, folder)) {
        TRACE("WARNING: Could not load map " + *path + ": an image path leaves the asset root");
        return {};
    }
    loadSpritesheets(m::get(options, "spriteSheetDefinition"));

    const std::optional<Tags> layerTags = stringList(m::get(options, "layerTags"));
    const std::optional<Tags> forcedLayers = stringList(m::get(options, "forcedLayers"));
    const Value loadAll = m::get(options, "loadAllObjects");
    // Only an explicit false turns this off; a missing or non-boolean option counts as true.
    const bool loadAllObjects = !loadAll.isBool() || loadAll.asBool();
    // Null on a bare engine, where there are no entity definitions to look up.
    const Value definitions(game ? static_cast<runtime::Object*>(game->get_entityDefinitions()) : nullptr);

    auto tileMap = runtime::make<TileMap>(runtime::toInt(m::get(*document, "width")),
                                          runtime::toInt(m::get(*document, "height")));
    // Records what reached the engine, in order, and holds references so that the entities are
    // still there for the clean-up below.
    std::vector<runtime::Ref<ecs::core::Entity>> added;
    auto addAll = [&](const std::vector<runtime::Ref<ecs::core::Entity>>& list) {
        for (const auto& e : list) {
            // Cells that were never filled are empty references in the grid.
            if (!e) continue;
            engine->addEntity(e.get());
            added.push_back(e);
        }
    };
    try {
        TiledEntityCreator::setPropertyScriptSource(*path);
        TiledEntityCreator::createTilesForMap(*document, *tileMap, definitions, layerTags ? &*layerTags : nullptr);
        if (tileMap->unmatchedTiles > 0)
            TRACE("WARNING: Map " + *path + ": " + std::to_string(tileMap->unmatchedTiles) +
                  " tiles have a gid beyond every tileset and were left out");
        // Each group enters the engine before the next one is created: the wall collider and the
        // tiles are in the world when the objects are made, and the objects when the images are.
        if (tileMap->combinedWallCollider) addAll({tileMap->combinedWallCollider});
        addAll(tileMap->entities);
        TiledEntityCreator::createObjectsForMap(*document, *tileMap, definitions,
                                                layerTags ? &*layerTags : nullptr, loadAllObjects,
                                                forcedLayers ? &*forcedLayers : nullptr);
        addAll(tileMap->objects);
        TiledEntityCreator::createImagesForMap(*document, *tileMap, layerTags ? &*layerTags : nullptr);
        addAll(tileMap->images);
        const Value args[2] = {Value(tileMap), Value(static_cast<runtime::Object*>(engine))};
        // Runs last, so a handler finds the complete map in the engine. The constructed object is
        // not kept, so its work has to happen in the constructor; if that throws, the whole load
        // is undone as well.
        for (const runtime::Class* handler : mapHandlers) handler->construct(args);
    } catch (const std::exception& failure) {
        // A runtime failure carries a value, whose text goes into the warning; for other
        // exceptions it is what().
        const auto* f = dynamic_cast<const runtime::Failure*>(&failure);
        TRACE("WARNING: Could not load map " + *path + ": " + (f ? runtime::toString(f->value) : failure.what()));
        // Undoes the additions newest first and skips entities that are no longer alive, which may
        // have been removed in the meantime.
        for (auto it = added.rbegin(); it != added.rend(); ++it)
            if ((*it)->alive) engine->removeEntity(it->get());
        return {};
    }
    return tileMap;
}

void registerTiledClasses() {
    TileMap::staticClass();
    MapHandler::staticClass();
    TileMapSystem::staticClass();
}

}  // namespace tarnwick::engine::tiled
