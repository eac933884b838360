// The tile, object and image passes of the map loader.
#include <cmath>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <numbers>

#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/tiled/TiledEntityCreator.h"
#include "runtime/Content.h"
#include "runtime/Pulse.h"

namespace tarnwick::engine::tiled {

using runtime::Value;
using ecs::core::Entity;
namespace m = runtime::content;

namespace {

// Wraps a class so that it can sit in a record as a value; componentEntry stores it under "c", and
// takeComponents unwraps it again as a ClassValue.
Value passClassValue(const runtime::Class& c) { return Value(runtime::ClassValue::of(c)); }

// Builds one entry of a definition's "components" array: the class under "c", its parameter record
// under "d". takeComponents reads the same two keys, so both must change together.
Value componentEntry(const runtime::Class& c, Value d) {
    auto r = runtime::newRecord();
    r->set("c", passClassValue(c));
    r->set("d", std::move(d));
    return Value(r);
}

// Returns a new array with the last tileset first and leaves the map's own list in file order.
// When "tilesets" is not an array the result is an empty array, not null.
Value reversedTilesets(const Value& map) {
    auto copy = runtime::newArray();
    if (auto* a = m::get(map, "tilesets").as<runtime::Array>()) copy->items.assign(a->items.rbegin(), a->items.rend());
    return Value(copy);
}

// The number at the start of a text (NaN when it does not begin with one).
double leadingNumber(const std::string& s) {
    const char* begin = s.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // strtod leaves end at begin when it could convert nothing, which is how "abc" is told apart
    // from a real "0". Text after the number is ignored, so "12px" gives 12.
    return end == begin ? std::nan("") : v;
}

// The integer at the start of a text: decimal after white space and a sign, or hexadecimal
// after "0x"; 0 when it does not begin with one.
int leadingInt(const std::string& s) {
    // i can reach s.size() for a blank text. That is still a valid position for compare and for
    // c_str() + i, and strtol then finds no digits and yields 0.
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    // Only a lower-case "0x" directly after the white space selects base 16: "0x1F" gives 31. With
    // a sign in front, as in "-0x10", the decimal branch runs and stops at the "x", giving 0.
    if (s.compare(i, 2, "0x") == 0) return static_cast<int>(std::strtol(s.c_str() + i + 2, nullptr, 16));
    return static_cast<int>(std::strtol(s.c_str() + i, nullptr, 10));
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    // Blank text must leave here, because b is used as a start position below. Once b is found, e
    // is found too, since at least one character is not white space.
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Each call makes its own "components" array. Callers dereference that array without a null check,
// so a definition must keep this field an array.
Value newDefinition() {
    auto def = runtime::newRecord();
    def->set("components", Value(runtime::newArray()));
    return Value(def);
}

}  // namespace

// --- Tile pass -----------------------------------------------------------------------------

std::vector<TiledEntityCreator::EntityRef> TiledEntityCreator::createTilesForMap(const Value& map, TileMap& tileMap,
                                                                                const Value& definitions,
                                                                                const Tags* layerTags) {
    // Tiles are resolved against the reversed tileset list, the same order createObjectsForMap
    // uses, so a gid means the same tile in both passes.
    return createTiles(m::get(map, "layers"), map, reversedTilesets(map), tileMap, definitions, layerTags);
}

// Works in two steps. First it makes one cell entity for every map position, then it runs the
// drawn tile layers in map order and hangs their tiles under those cells. The cells must all exist
// before the first layer, because createTileGraphicLayer looks up parents by index. Only the cells
// are returned.
std::vector<TiledEntityCreator::EntityRef> TiledEntityCreator::createTiles(const Value& layers, const Value& map,
                                                                          const Value& tilesets, TileMap& tileMap,
                                                                          const Value& definitions,
                                                                          const Tags* layerTags) {
    std::vector<EntityRef> cells;
    const int width = runtime::toInt(m::get(map, "width"));
    const int height = runtime::toInt(m::get(map, "height"));
    const double tw = runtime::toNumber(m::get(map, "tilewidth"));
    const double th = runtime::toNumber(m::get(map, "tileheight"));
    // The check keeps a negative size from turning into a huge unsigned count in reserve. With a
    // zero or negative size the loops below make no cells.
    if (width > 0 && height > 0) cells.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        runtime::pulse();
        for (int column = 0; column < width; ++column) {
            EntityRef cell = Entity::construct(Value(), nullptr, true);
            cell->poolable = true;
            // The position is the centre of the cell, with y negated so that rows run downwards.
            // With 64 by 32 tiles, column 2 of row 1 lies at x = (128 + 32) / 64 = 2.5 and y =
            // -(32 + 16) / 64 = -0.75.
            auto transform = runtime::make<core::TransformComponent>();
            // Row by the tile height, both divided by the tile width: one tile width per unit.
            transform->_localPosition = {(tw * column + tw * 0.5) / tw, -(th * row + th * 0.5) / tw};
            cell->unsafeAdd(transform.get(), core::TransformComponent::staticClass());
            // The map must get the pointer before the reference is moved into the list, as the
            // moved-from cell no longer holds the entity. The push order makes the list row-major:
            // a cell's index is row * width + column.
            tileMap.set(column, row, cell.get());
            cells.push_back(std::move(cell));
        }
    }
    // Collects the wall outlines of all drawn tile layers, so that they can be merged into one
    // collider after the last layer.
    std::vector<WallPolygon> wallShapes;
    int previousLayerNumber = 0;
    int count = 0;
    for (int i = 0; i < m::length(layers); ++i) {
        const Value layer = m::at(layers, i);
        if (m::text(m::get(layer, "type")) != "tilelayer" || !layerShouldBeDrawn(layer, layerTags, nullptr)) continue;
        const int n = getLayerNumber(layer);
        // Layers with the same number that follow each other count upwards, and the count becomes
        // the zIndex of their tiles, so it separates layers that share a sprite layer. Layer
        // numbers 1, 1, 2 give counts 0, 1, 0. Layers skipped above do not touch the run.
        count = n == previousLayerNumber ? count + 1 : 0;
        auto tiles =
            createTileGraphicLayer(layer, map, tileMap, tilesets, n, cells, count, definitions, wallShapes);
        (void)tiles;
        previousLayerNumber = n;
    }
    // A map without wall tiles gets no combined collider; the field then keeps the value it had.
    if (!wallShapes.empty()) tileMap.combinedWallCollider = combineWalls(wallShapes, definitions);
    return cells;
}

namespace {

// What one gid makes in one layer: the tile's definition and how its entity is built from it.
// A plan without a component override script is the same for every cell of the gid, so the
// layer makes it once; a script runs for each tile, as it may keep state between runs.
struct TilePlan {
    // Unmatched means that no tileset was found for the gid. Wall is built like Components but
    // also adds outlines to the shared wall list. Components uses the list below, Extended uses
    // the merged map instead.
    enum class Kind { Unmatched, Wall, Components, Extended };
    Kind kind = Kind::Unmatched;
    TileDefinition tile;
    // Set when a tile property names a registered component. createTileGraphicLayer does not keep
    // such a plan, so it is made anew for each cell.
    bool scripted = false;
    // Components: each class once, in order, with its parameters; `shared` when none holds an
    // object (numbers, flags and text only), so every tile may take the same records.
    std::vector<std::pair<const runtime::Class*, Value>> components;
    // Starts true and can only turn false: one component whose parameters hold an object is enough
    // to stop sharing for the whole plan.
    bool shared = true;
    ecs::ClassMap<Value> extended;  // Extended: the merged components of the definition chain
};

// True as soon as one property key is the name of a registered component type; the property's
// value is not looked at. A tile without a property record has none.
bool hasComponentOverrides(const Value& properties) {
    auto* props = properties.as<runtime::Record>();
    if (!props) return false;
    for (const auto& [key, raw] : props->fields.entries())
        if (Component::getRegisteredComponentType(key)) return true;
    return false;
}

// Looks one level deep, which is enough because a nested record or array is itself an object and
// counts at once. Null holds nothing; a value that is neither null nor a record is treated as
// holding objects, which errs towards not sharing.
bool holdsObjects(const Value& record) {
    auto* r = record.as<runtime::Record>();
    if (!r) return !record.isNull();
    for (const auto& [key, v] : r->fields.entries())
        if (v.asObject()) return true;
    return false;
}

// Flattens a definition into the plan's list. The first entry of a class wins and later ones are
// dropped, so the order in which planTile pushes entries matters. Entries whose "c" is not a class
// are skipped.
void takeComponents(TilePlan& plan, const Value& definition) {
    plan.kind = TilePlan::Kind::Components;
    for (const Value& e : m::get(definition, "components").as<runtime::Array>()->items) {
        auto* c = m::get(e, "c").as<runtime::ClassValue>();
        if (!c) continue;
        if (std::any_of(plan.components.begin(), plan.components.end(), [c](const auto& p) { return p.first == &c->cls; }))
            continue;
        Value d = m::get(e, "d");
        // A component without parameters gets an empty record, which holds no objects and so
        // leaves the plan shareable.
        if (d.isNull()) d = Value(runtime::newRecord());
        plan.shared = plan.shared && !holdsObjects(d);
        plan.components.emplace_back(&c->cls, d);
    }
}

// Turns a gid into a plan that does not depend on the cell: column and row come in only in
// buildTile. Layer number, count and opacity are baked into the component records, so a plan is
// valid for one layer only and must not be reused in another.
TilePlan planTile(const Value& map, const Value& tilesets, double gid, int layerNumber, int count, double alpha,
                  const Value& definitions) {
    TilePlan plan;
    plan.tile = TiledEntityCreator::parseTileDefinition(gid, tilesets);
    const TileDefinition& tile = plan.tile;
    // The plan still has its initial kind, Unmatched, which makes buildTile return an empty
    // reference.
    if (tile.tileset.isNull()) return plan;
    // The tile's id as text serves twice: as the sprite's name in the sheet and as the key into
    // the tileset's "tileproperties".
    const std::string key = std::to_string(tile.id);
    const Value tileset = tile.tileset;

    Value definition = newDefinition();
    // This refers to the array inside the definition, so the pushes below change the definition
    // itself.
    auto& components = *m::get(definition, "components").as<runtime::Array>();
    auto sprite = runtime::newRecord();
    sprite->set("manual", true);
    sprite->set("layer", layerNumber);
    sprite->set("sheet", m::text(m::get(tileset, "name")));
    sprite->set("name", key);
    sprite->set("alpha", alpha);
    sprite->set("flipX", tile.flippedHorizontally);
    sprite->set("flipY", tile.flippedVertically);
    sprite->set("flipXY", tile.flippedDiagonally);
    components.push(componentEntry(rendering::SpriteComponent::staticClass(), Value(sprite)));
    auto transform = runtime::newRecord();
    transform->set("zIndex", count);
    components.push(componentEntry(core::TransformComponent::staticClass(), Value(transform)));

    Value properties;
    Value definitionName;
    const Value tileproperties = m::get(tileset, "tileproperties");
    if (!tileproperties.isNull()) {
        properties = m::get(tileproperties, key);
        // A tile's "entityDefinition" is only taken up when definitions were passed in. Without
        // them the name stays null, and even a "wall" tile is built as an ordinary one.
        if (!properties.isNull() && !definitions.isNull() && m::has(properties, "entityDefinition"))
            definitionName = Value(m::text(m::get(properties, "entityDefinition")));
    }
    // A wall tile leaves before collision data and overrides are added: it carries just its sprite
    // and transform, and its shape goes into the combined collider through addWallShapes.
    if (definitionName.isString() && definitionName.asString() == "wall") {
        takeComponents(plan, definition);
        // Must follow takeComponents, which sets the kind to Components.
        plan.kind = TilePlan::Kind::Wall;
        return plan;
    }
    TiledEntityCreator::addTileCollisionDataToDefinition(definition, tile, runtime::toInt(m::get(map, "tilewidth")),
                                                         runtime::toInt(m::get(map, "tileheight")));
    if (!properties.isNull()) {
        plan.scripted = hasComponentOverrides(properties);
        TiledEntityCreator::addComponentOverridesToDefinition(definition, properties);
        if (definitionName.isString()) {
            // The overrides are already in the definition when the named one is attached and the
            // chain is merged. If the name is not found, "extend" is null and the tile falls
            // through to the plain component list.
            runtime::setField(definition, "extend", m::get(definitions, definitionName.asString()));
            if (!m::get(definition, "extend").isNull()) {
                plan.kind = TilePlan::Kind::Extended;
                Entity::extendComponentDefinition(definition, plan.extended);
                return plan;
            }
        }
    }
    takeComponents(plan, definition);
    return plan;
}

// Builds the entity for one cell from a plan and leaves the plan unchanged, so one plan can serve
// many cells. An empty result tells the caller that the gid matched no tileset.
TiledEntityCreator::EntityRef buildTile(const TilePlan& plan, const Value& map, int column, int row, Entity* parent,
                                        std::vector<WallPolygon>& wallShapes) {
    if (plan.kind == TilePlan::Kind::Unmatched) return {};
    // Runs for each cell even when the plan is reused, since the outline depends on column and
    // row. The entity with the wall's sprite is still built below.
    if (plan.kind == TilePlan::Kind::Wall) TiledEntityCreator::addWallShapes(map, plan.tile, column, row, wallShapes);
    TiledEntityCreator::EntityRef entity = Entity::construct(Value(), parent, true);
    entity->poolable = true;
    if (plan.kind == TilePlan::Kind::Extended) {
        entity->addComponentsFromMap(&plan.extended);
        return entity;
    }
    // The last argument is true when the parameters hold objects, that is, when the tiles may not
    // all take the same records.
    for (const auto& [cls, d] : plan.components) entity->addComponentFromDefinition(cls, d, !plan.shared);
    return entity;
}

}  // namespace

std::vector<TiledEntityCreator::EntityRef> TiledEntityCreator::createTileGraphicLayer(
    const Value& layer, const Value& map, TileMap& tileMap, const Value& tilesets, int layerNumber,
    const std::vector<EntityRef>& cells, int count, const Value& definitions, std::vector<WallPolygon>& wallShapes) {
    std::vector<EntityRef> created;
    const int lw = runtime::toInt(m::get(layer, "width"));
    const int lh = runtime::toInt(m::get(layer, "height"));
    const int mapWidth = runtime::toInt(m::get(map, "width"));
    auto* data = m::get(layer, "data").as<runtime::Array>();
    // A layer whose data is not an array, such as the text Tiled writes for its encoded formats,
    // yields no tiles.
    if (!data) return created;
    const double alpha = runtime::toNumber(m::get(layer, "opacity"));
    std::unordered_map<double, TilePlan> plans;  // by gid, those without a script
    for (int row = 0; row < lh; ++row) {
        runtime::pulse();
        for (int column = 0; column < lw; ++column) {
            // The data is indexed by the layer's width, but the parent cell below by the map's
            // width. In a map 10 wide with a layer 8 wide, column 3 of row 2 reads data entry 19
            // and hangs under cell 23.
            const Value g = data->get(lw * row + column);
            const double gid = runtime::toNumber(g);
            // In Tiled's format gid 0 marks an empty position, so it is skipped and not counted as
            // unmatched.
            if (gid == 0) continue;
            // Computed in long long so that a large row times the map width cannot overflow an int
            // before the range check. A position outside the cell list gets no parent.
            const long long ci = static_cast<long long>(column) + static_cast<long long>(mapWidth) * row;
            Entity* parent = ci >= 0 && ci < static_cast<long long>(cells.size()) ? cells[ci].get() : nullptr;
            EntityRef tile;
            if (auto known = plans.find(gid); known != plans.end()) {
                tile = buildTile(known->second, map, column, row, parent, wallShapes);
            } else {
                TilePlan plan = planTile(map, tilesets, gid, layerNumber, count, alpha, definitions);
                tile = buildTile(plan, map, column, row, parent, wallShapes);
                // NaN never equals itself, so a NaN key would never be found again and each such
                // cell would add another entry. The plan may be moved away only here, after
                // buildTile has used it.
                if (!plan.scripted && !std::isnan(gid)) plans.emplace(gid, std::move(plan));
            }
            // Counts cells, not distinct gids: an unmatched plan is remembered too, and each cell
            // that uses it arrives here with an empty reference. The total runs over all layers of
            // the map.
            if (tile)
                created.push_back(std::move(tile));
            else
                ++tileMap.unmatchedTiles;
        }
    }
    return created;
}

// Makes a single tile with the same two steps as a layer does, but plans it anew on each call.
TiledEntityCreator::EntityRef TiledEntityCreator::createTile(const Value& map, const Value& tilesets, int column,
                                                             int row, double gid, Entity* parent, int layerNumber,
                                                             int count, double alpha, const Value& definitions,
                                                             std::vector<WallPolygon>& wallShapes) {
    return buildTile(planTile(map, tilesets, gid, layerNumber, count, alpha, definitions), map, column, row, parent,
                     wallShapes);
}

// --- Object pass ---------------------------------------------------------------------------

Value TiledEntityCreator::createCircleColliderEntityDef(const Value& o, double s) {
    const double x = runtime::toNumber(m::get(o, "x")), y = runtime::toNumber(m::get(o, "y"));
    const double w = runtime::toNumber(m::get(o, "width")), h = runtime::toNumber(m::get(o, "height"));
    Value def = newDefinition();
    auto& c = *m::get(def, "components").as<runtime::Array>();
    auto collider = runtime::newRecord();
    // The radius comes from the width alone; the height only shifts the centre. With s = 64, an
    // object at (128, 64) of 64 by 64 gets radius 0.5 and centre x = (128 + 32) / 64 = 2.5, y =
    // (-64 - 32) / 64 = -1.5.
    collider->set("radius", w * 0.5 / s);
    c.push(componentEntry(physics::ColliderComponent::staticClass(), Value(collider)));
    auto t = runtime::newRecord();
    t->set("x", (x + w * 0.5) / s);
    t->set("y", (-y - h * 0.5) / s);
    c.push(componentEntry(core::TransformComponent::staticClass(), Value(t)));
    return def;
}

Value TiledEntityCreator::createPolygonColliderEntityDef(const Value& o, double s) {
    Value def = newDefinition();
    auto& c = *m::get(def, "components").as<runtime::Array>();
    auto vertices = runtime::newArray();
    const Value polygon = m::get(o, "polygon");
    // Polygon points are relative to the object's own position, so they are scaled but not offset;
    // the position goes into the transform below.
    for (int i = 0; i < m::length(polygon); ++i) {
        const Value p = m::at(polygon, i);
        auto v = runtime::newRecord();
        v->set("x", -runtime::toNumber(m::get(p, "x")) / s);
        v->set("y", -runtime::toNumber(m::get(p, "y")) / s);
        vertices->push(Value(v));
    }
    auto collider = runtime::newRecord();
    collider->set("vertices", Value(vertices));
    c.push(componentEntry(physics::ColliderComponent::staticClass(), Value(collider)));
    auto t = runtime::newRecord();
    t->set("x", runtime::toNumber(m::get(o, "x")) / s);
    t->set("y", -runtime::toNumber(m::get(o, "y")) / s);
    c.push(componentEntry(core::TransformComponent::staticClass(), Value(t)));
    return def;
}

Value TiledEntityCreator::createRectangleColliderEntityDef(const Value& o, double s) {
    const double x = runtime::toNumber(m::get(o, "x")), y = runtime::toNumber(m::get(o, "y"));
    const double w = runtime::toNumber(m::get(o, "width")), h = runtime::toNumber(m::get(o, "height"));
    Value def = newDefinition();
    auto& c = *m::get(def, "components").as<runtime::Array>();
    auto collider = runtime::newRecord();
    collider->set("width", w / s);
    collider->set("height", h / s);
    c.push(componentEntry(physics::ColliderComponent::staticClass(), Value(collider)));
    auto t = runtime::newRecord();
    // Tiled gives a rectangle's top left corner, while the transform holds its centre. With s =
    // 64, an object at (64, 128) of 128 by 64 becomes a 2 by 1 collider at x = (64 + 64) / 64 = 2,
    // y = (-128 - 32) / 64 = -2.5.
    t->set("x", (x + w * 0.5) / s);
    t->set("y", (-y - h * 0.5) / s);
    c.push(componentEntry(core::TransformComponent::staticClass(), Value(t)));
    return def;
}

Value TiledEntityCreator::createEntityDefWithCollidersAndTransforms(const Value& o, double s) {
    const double w = runtime::toNumber(m::get(o, "width")), h = runtime::toNumber(m::get(o, "height"));
    // The ellipse test has to come first, because an ellipse also has a width and height and would
    // otherwise pass as a rectangle.
    if (m::truthy(m::get(o, "ellipse")) && w > 0 && h > 0) return createCircleColliderEntityDef(o, s);
    if (m::length(m::get(o, "polygon")) > 0) return createPolygonColliderEntityDef(o, s);
    // Takes any remaining object with a size, whether or not it has a gid.
    if (w > 0 && h > 0) return createRectangleColliderEntityDef(o, s);
    // Null tells createObjectsForMap that the object has no shape, and it then builds a definition
    // with only a transform.
    return {};
}

// Treats the object's position as the bottom left corner and finds the centre by turning the half
// size clockwise around it. With s = 64 and a 64 by 64 object at (64, 128), no rotation gives
// (1.5, -1.5), and 90 degrees gives (1.5, -2.5). The file's degrees are turned into radians first,
// and the transform receives radians too.
Value TiledEntityCreator::createEntityDefWithTransform(const Value& o, double w, double h, double s) {
    const double r = runtime::toNumber(m::get(o, "rotation")) * std::numbers::pi / 180.0;
    const double ox = runtime::toNumber(m::get(o, "x")), oy = runtime::toNumber(m::get(o, "y"));
    auto t = runtime::newRecord();
    t->set("x", (ox + std::cos(r) * w * 0.5 + std::sin(r) * h * 0.5) / s);
    t->set("y", (-oy - std::sin(r) * w * 0.5 + std::cos(r) * h * 0.5) / s);
    t->set("rotation", r);
    const Value properties = m::get(o, "properties");
    if (m::has(properties, "scale")) {
        const std::string scale = trim(m::text(m::get(properties, "scale")));
        // "2, 0.5" gives scaleX 2 and scaleY 0.5. Without a comma the whole text is scaleX and
        // scaleY is NaN; a part that does not begin with a number is NaN as well.
        const auto comma = scale.find(',');
        t->set("scaleX", leadingNumber(trim(scale.substr(0, comma))));
        t->set("scaleY", comma == std::string::npos ? std::nan("") : leadingNumber(trim(scale.substr(comma + 1))));
    }
    Value def = newDefinition();
    m::get(def, "components")
        .as<runtime::Array>()
        ->push(componentEntry(core::TransformComponent::staticClass(), Value(t)));
    return def;
}

// Each visible object is turned into a definition in layers: shape or transform, then the tile's
// properties, then the object's own, then the named definition it extends. Only the finished
// definition is tested against the reload filter and made into an entity. Unlike the tile and
// image passes, this one hands forcedLayers to layerShouldBeDrawn.
void TiledEntityCreator::createObjectsForMap(const Value& map, TileMap& tileMap, const Value& definitions,
                                             const Tags* layerTags, bool loadAllObjects, const Tags* forcedLayers) {
    const Value tilesets = reversedTilesets(map);
    // The tile width is the unit for both axes, as in createTiles, so objects and cells share one
    // coordinate system.
    const double s = runtime::toNumber(m::get(map, "tilewidth"));
    const double th = runtime::toNumber(m::get(map, "tileheight"));
    // Both classes are looked up by name and may be null when they are not registered; the item
    // filter and the hotspot step are then left out.
    const runtime::Class* itemClass = Component::getRegisteredComponentType("ItemComponent");
    const runtime::Class* hotspotClass = Component::getRegisteredComponentType("HotspotComponent");
    const Value layers = m::get(map, "layers");
    for (int li = 0; li < m::length(layers); ++li) {
        const Value layer = m::at(layers, li);
        const int n = getLayerNumber(layer);
        if (m::text(m::get(layer, "type")) != "objectgroup" || !layerShouldBeDrawn(layer, layerTags, forcedLayers))
            continue;
        const std::string layerName = m::text(m::get(layer, "name"));
        std::vector<EntityRef> created;
        const Value objects = m::get(layer, "objects");
        for (int oi = 0; oi < m::length(objects); ++oi) {
            const Value o = m::at(objects, oi);
            if (!m::truthy(m::get(o, "visible"))) continue;
            std::optional<TileDefinition> tile;
            Value tileset;
            int tileId = 0;
            const Value gid = m::get(o, "gid");
            // Only a positive gid is parsed. Even then the tileset can be null when none matches,
            // so later steps test the tileset and not the gid.
            if (gid.isNumber() && gid.asNumber() > 0) {
                tile = parseTileDefinition(gid.asNumber(), tilesets);
                tileset = tile->tileset;
                tileId = tile->id;
            }
            Value definition = createEntityDefWithCollidersAndTransforms(o, s);
            if (definition.isNull()) {
                const bool sized = gid.isNumber() && gid.asNumber() >= 0;
                // A tile object is one tile: the tile width across and the tile height up.
                const double w = sized ? s : runtime::toNumber(m::get(o, "width"));
                const double h = sized ? th : runtime::toNumber(m::get(o, "height"));
                definition = createEntityDefWithTransform(o, w, h, s);
                // Reached only for objects without a shape of their own; an object that already
                // got a collider above does not take the tile's collision data.
                if (tile)
                    addTileCollisionDataToDefinition(definition, *tile, static_cast<int>(s), static_cast<int>(th));
            }
            const Value properties = m::get(o, "properties");
            Value definitionName;
            if (m::has(properties, "entityDefinition"))
                definitionName = Value(m::text(m::get(properties, "entityDefinition")));
            const Value tileproperties = m::get(tileset, "tileproperties");
            if (!tileset.isNull() && !tileproperties.isNull()) {
                const Value tileProps = m::get(tileproperties, std::to_string(tileId));
                if (!tileProps.isNull()) {
                    // The tile's overrides are applied before the object's own, so the object's
                    // have the last word. For the definition name it is the reverse check: the
                    // tile's name is used only when the object gave none.
                    addComponentOverridesToDefinition(definition, tileProps);
                    if (definitionName.isNull() && m::has(tileProps, "entityDefinition"))
                        definitionName = Value(m::text(m::get(tileProps, "entityDefinition")));
                }
            }
            addComponentOverridesToDefinition(definition, properties);
            if (!definitionName.isNull())
                runtime::setField(definition, "extend", m::get(definitions, definitionName.asString()));
            runtime::setField(definition, "definitionVarName", definitionName);
            const Value name = m::get(o, "name");
            const bool named = !name.isNull() && !m::text(name).empty();
            if (named) runtime::setField(definition, "name", Value(m::text(name)));
            // On a load that does not restore everything, an item that is lootable and not
            // respawnable is left out, unless its layer is forced. The chain has to be merged
            // first, because the item component may come from the extended definition. Lootable
            // true with respawnable false is skipped; with both true the item is created.
            if (!loadAllObjects && !listed(forcedLayers, layerName) && itemClass) {
                ecs::ClassMap<Value> classes;
                Entity::extendComponentDefinition(definition, classes);
                if (classes.exists(itemClass)) {
                    const Value item = classes.get(itemClass);
                    if (!m::truthy(m::get(item, "respawnable")) && m::truthy(m::get(item, "lootable"))) continue;
                }
            }
            EntityRef entity = Entity::create(definition, nullptr, true);
            // Checked on the finished entity, since a sprite may have come from the overrides or
            // the extended definition, and that one is kept. A tileset that is not null implies
            // that tile is set, which the flip flags below rely on.
            if (!tileset.isNull() && !entity->has<rendering::SpriteComponent>()) {
                auto sprite = runtime::newRecord();
                sprite->set("layer", n);
                sprite->set("sheet", m::text(m::get(tileset, "name")));
                sprite->set("name", tileId);
                sprite->set("alpha", runtime::toNumber(m::get(layer, "opacity")));
                sprite->set("flipX", tile->flippedHorizontally);
                sprite->set("flipY", tile->flippedVertically);
                sprite->set("flipXY", tile->flippedDiagonally);
                entity->add(Component::create<rendering::SpriteComponent>(Value(sprite)));
            }
            if (hotspotClass) {
                // Written after the entity exists, so the object's name and properties replace
                // what its definition gave the hotspot. Properties the object lacks are left
                // alone. A "facing" that is not a number becomes 0, while such a "patrolTime"
                // becomes NaN.
                if (Component* hotspot = entity->get(*hotspotClass)) {
                    const Value h(static_cast<runtime::Object*>(hotspot));
                    if (named) runtime::setProperty(h, "name", Value(m::text(name)));
                    if (m::has(properties, "category"))
                        runtime::setProperty(h, "category", Value(m::text(m::get(properties, "category"))));
                    if (m::has(properties, "facing"))
                        runtime::setProperty(h, "facing", Value(leadingInt(m::text(m::get(properties, "facing")))));
                    if (m::has(properties, "group"))
                        runtime::setProperty(h, "group", Value(m::text(m::get(properties, "group"))));
                    if (m::has(properties, "patrolTime"))
                        runtime::setProperty(h, "patrolTime",
                                             Value(leadingNumber(m::text(m::get(properties, "patrolTime")))));
                }
            }
            created.push_back(std::move(entity));
        }
        // The list holds this layer's objects only, so the reversal does not disturb the order
        // between layers.
        if (m::text(m::get(layer, "draworder")) == "topdown") std::reverse(created.begin(), created.end());
        for (auto& e : created) tileMap.objects.push_back(std::move(e));
    }
}

// --- Image pass ----------------------------------------------------------------------------

void TiledEntityCreator::createImagesForMap(const Value& map, TileMap& tileMap, const Tags* layerTags) {
    const Value layers = m::get(map, "layers");
    for (int i = 0; i < m::length(layers); ++i) {
        const Value layer = m::at(layers, i);
        if (m::text(m::get(layer, "type")) != "imagelayer" || !layerShouldBeDrawn(layer, layerTags, nullptr)) continue;
        const std::string name = m::text(m::get(layer, "name"));
        Value def = newDefinition();
        auto& c = *m::get(def, "components").as<runtime::Array>();
        auto sprite = runtime::newRecord();
        sprite->set("layer", getLayerNumber(layer));
        // The layer's name is both sheet and sprite name, so two image layers with the same name
        // refer to the same picture.
        sprite->set("sheet", name);
        sprite->set("name", name);
        sprite->set("alpha", runtime::toNumber(m::get(layer, "opacity")));
        c.push(componentEntry(rendering::SpriteComponent::staticClass(), Value(sprite)));
        auto t = runtime::newRecord();
        // Image entities sit at the map's origin; an offset stored in the layer is not read.
        t->set("x", 0);
        t->set("y", 0);
        c.push(componentEntry(core::TransformComponent::staticClass(), Value(t)));
        tileMap.images.push_back(Entity::create(def, nullptr, true));
    }
}

}  // namespace tarnwick::engine::tiled
