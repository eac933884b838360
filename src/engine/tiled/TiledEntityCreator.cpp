// The shared building blocks of the map passes: gid decoding, the layer filter, layer
// numbers, tile collision data, component overrides and the document conversions.
#include "engine/tiled/TiledEntityCreator.h"

#include <cmath>
#include <cstdlib>

#include "engine/physics/ColliderComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "runtime/Content.h"
#include "runtime/Trace.h"
#include "script/Interp.h"
#include "script/Parser.h"

namespace tarnwick::engine::tiled {

using runtime::Value;
namespace m = runtime::content;

namespace {

constexpr double kTwo32 = 4294967296.0;

// One parser and one interpreter for every property script of the process: what one script
// stores in the interpreter's variables stays visible to later scripts.
script::Parser& propertyParser() {
    static script::Parser parser;
    return parser;
}
script::Interp& propertyInterp() {
    static script::Interp interp;
    return interp;
}

Value classValue(const runtime::Class& c) { return Value(runtime::ClassValue::of(c)); }

Value entry(const runtime::Class& c, Value d = {}) {
    auto r = runtime::newRecord();
    r->set("c", classValue(c));
    if (!d.isNull()) r->set("d", std::move(d));
    return Value(r);
}

runtime::Array& componentsOf(const Value& definition) {
    auto* a = m::get(definition, "components").as<runtime::Array>();
    if (!a) runtime::raise(Value(runtime::kNullObjectReference));
    return *a;
}

}  // namespace

void TiledEntityCreator::setPropertyScriptSource(std::string_view mapPath) {
    propertyInterp().setSource(mapPath);
    propertyInterp().setStepBudget(script::contentStepBudget);
}

// --- Gids ----------------------------------------------------------------------------------

std::int64_t TiledEntityCreator::fromFloat(double value) {
    // Beyond 2^94 the high word leaves 64 bits (and NaN has none): no gid, not undefined behaviour.
    if (!(std::fabs(value) < 0x1p94)) return 0;
    const double high = std::trunc(value / kTwo32);
    const double rest = std::trunc(value - value / kTwo32);
    // Wrapped to 32 bits as the low word, then the sign added with 32-bit wrap-around.
    const auto wrapped = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::fmod(rest, kTwo32)));
    const std::uint32_t sign = value > 0 ? 1u : (value < 0 ? 0xFFFFFFFFu : 0u);
    const std::uint32_t low = wrapped + sign;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(high)) << 32 |
                                     static_cast<std::uint64_t>(low));
}

double TiledEntityCreator::toFloat(std::int64_t value) {
    const auto high = static_cast<std::int32_t>(value >> 32);
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFFLL));
    return static_cast<double>(high) * kTwo32 + static_cast<double>(low);
}

TileDefinition TiledEntityCreator::parseTileDefinition(double gid, const Value& tilesets) {
    const std::int64_t g = fromFloat(gid);
    TileDefinition t;
    t.flippedHorizontally = (g & FLIPPED_HORIZONTALLY_FLAG) != 0;
    t.flippedVertically = (g & FLIPPED_VERTICALLY_FLAG) != 0;
    t.flippedDiagonally = (g & FLIPPED_DIAGONALLY_FLAG) != 0;
    const auto n = static_cast<std::int64_t>(toFloat(g & CLEAR_FLAGS));
    for (int i = 0; i < m::length(tilesets); ++i) {
        const Value ts = m::at(tilesets, i);
        const Value first = m::get(ts, "firstgid");
        // checkDocument admits 32-bit gids only; a caller's own tileset out of range has none.
        if (!first.isNumber() || !(std::fabs(first.asNumber()) < 0x1p62)) continue;
        const auto firstgid = static_cast<std::int64_t>(first.asNumber());
        if (firstgid <= n) {
            t.id = static_cast<int>(n - firstgid);
            t.tileset = ts;
            break;
        }
    }
    return t;
}

// --- Layers --------------------------------------------------------------------------------

bool TiledEntityCreator::layerShouldBeDrawn(const Value& layer, const Tags* layerTags, const Tags* forcedLayers) {
    if (forcedLayers && listed(forcedLayers, m::text(m::get(layer, "name")))) return true;
    if (!m::truthy(m::get(layer, "visible"))) return false;
    if (!layerTags) return true;
    const Value properties = m::get(layer, "properties");
    if (!m::has(properties, "levelState")) return true;
    return listed(layerTags, m::text(m::get(properties, "levelState")));
}

int TiledEntityCreator::getLayerNumber(const Value& layer) {
    const Value properties = m::get(layer, "properties");
    if (!m::has(properties, "layer")) return 0;
    const Value v = m::get(properties, "layer");
    return runtime::toInt(v);  // a text reads as its leading digits, wrapped into 32 bits
}

// --- Collision data and overrides ----------------------------------------------------------

namespace {

// The shape objects of a tile's collision group, or null when the tile has none.
Value tileShapes(const TileDefinition& tile) {
    const Value tiles = m::get(tile.tileset, "tiles");
    const Value forTile = m::get(tiles, std::to_string(tile.id));
    return m::get(m::get(forTile, "objectgroup"), "objects");
}

}  // namespace

void TiledEntityCreator::addTileCollisionDataToDefinition(const Value& definition, const TileDefinition& tile,
                                                          int tileWidth, int tileHeight) {
    const Value objects = tileShapes(tile);
    if (tile.tileset.isNull() || objects.isNull()) return;
    const double tw = tileWidth;
    const double th = tileHeight;
    auto params = runtime::newRecord();
    params->set("flipX", tile.flippedHorizontally);
    params->set("flipY", tile.flippedVertically);
    params->set("flipXY", tile.flippedDiagonally);
    Value vertices;
    for (int i = 0; i < m::length(objects); ++i) {
        const Value o = m::at(objects, i);
        const Value polygon = m::get(o, "polygon");
        if (m::truthy(m::get(o, "ellipse"))) {
            params->set("radius", runtime::toNumber(m::get(o, "width")) * 0.5 / tw);
            params->set("width", 0);
            params->set("height", 0);
            vertices = Value();
        } else if (m::length(polygon) > 0) {
            const double ox = tw * 0.5 - runtime::toNumber(m::get(o, "x"));
            const double oy = th * 0.5 - runtime::toNumber(m::get(o, "y"));
            auto points = runtime::newArray();
            for (int k = 0; k < m::length(polygon); ++k) {
                const Value p = m::at(polygon, k);
                auto point = runtime::newRecord();
                point->set("x", (ox - runtime::toNumber(m::get(p, "x"))) / tw);
                point->set("y", (oy - runtime::toNumber(m::get(p, "y"))) / th);
                points->push(Value(point));
            }
            if (vertices.isNull()) vertices = Value(runtime::newArray());
            vertices.as<runtime::Array>()->push(Value(points));
            params->set("width", 0);
            params->set("height", 0);
            params->set("radius", 0);
        } else if (m::get(o, "width").isNumber() && runtime::toNumber(m::get(o, "width")) > 0 &&
                   runtime::toNumber(m::get(o, "height")) > 0) {
            params->set("width", runtime::toNumber(m::get(o, "width")) / tw);
            params->set("height", runtime::toNumber(m::get(o, "height")) / th);
            params->set("radius", 0);
            vertices = Value();
        }
    }
    if (params->has("radius") || !vertices.isNull()) params->set("vertices", vertices);
    runtime::Array& components = componentsOf(definition);
    components.push(entry(physics::RigidBodyComponent::staticClass()));
    components.push(entry(physics::ColliderComponent::staticClass(), Value(params)));
}

void TiledEntityCreator::addComponentOverridesToDefinition(const Value& definition, const Value& properties) {
    auto* props = properties.as<runtime::Record>();
    if (!props) return;
    for (const auto& [key, raw] : props->fields.entries()) {
        const runtime::Class* cls = Component::getRegisteredComponentType(key);
        if (!cls) continue;
        const std::string value = m::text(raw);
        Value data;
        try {
            data = propertyInterp().execute(propertyParser().parseString(value));
        } catch (const runtime::Failure& f) {
            TRACE("WARNING: Could not parse properties: " + runtime::trace::excerpt(value) + ". Reason: " +
                  runtime::toString(f.value));
            continue;
        }
        runtime::Array& components = componentsOf(definition);
        bool found = false;
        for (const Value& e : components.items) {
            auto* c = m::get(e, "c").as<runtime::ClassValue>();
            if (!c || &c->cls != cls) continue;
            found = true;
            const Value d = m::get(e, "d");
            if (!d.isNull())
                for (const std::string& name : runtime::fieldNames(data)) runtime::setField(d, name, m::get(data, name));
            break;
        }
        if (!found) {
            auto e = runtime::newRecord();
            e->set("c", classValue(*cls));
            e->set("d", data);
            components.push(Value(e));
        }
    }
}

// --- Document conversions ------------------------------------------------------------------

namespace {

Value textMap(const Value& record) {
    auto out = runtime::make<runtime::StringMap>();
    if (auto* r = record.as<runtime::Record>())
        for (const auto& [k, v] : r->fields.entries()) out->map.set(k, Value(m::text(v)));
    return Value(out);
}

}  // namespace

void TiledEntityCreator::parseTilesetProperties(const Value& document) {
    const Value tilesets = m::get(document, "tilesets");
    for (int i = 0; i < m::length(tilesets); ++i) {
        const Value ts = m::at(tilesets, i);
        auto out = runtime::make<runtime::StringMap>();
        if (auto* r = m::get(ts, "tileproperties").as<runtime::Record>())
            for (const auto& [id, props] : r->fields.entries()) out->map.set(id, textMap(props));
        runtime::setField(ts, "tileproperties", Value(out));
    }
}

void TiledEntityCreator::parseTilesetTileProperties(const Value& document) {
    const Value tilesets = m::get(document, "tilesets");
    for (int i = 0; i < m::length(tilesets); ++i) {
        const Value ts = m::at(tilesets, i);
        auto out = runtime::make<runtime::StringMap>();
        if (auto* r = m::get(ts, "tiles").as<runtime::Record>())
            for (const auto& [id, tile] : r->fields.entries()) {
                auto only = runtime::newRecord();
                only->set("objectgroup", m::get(tile, "objectgroup"));
                out->map.set(id, Value(only));
            }
        runtime::setField(ts, "tiles", Value(out));
    }
}

void TiledEntityCreator::parseObjectProperties(const Value& document, const Tags* layerTags) {
    const Value layers = m::get(document, "layers");
    for (int i = 0; i < m::length(layers); ++i) {
        const Value layer = m::at(layers, i);
        if (m::text(m::get(layer, "type")) != "objectgroup" || !layerShouldBeDrawn(layer, layerTags, nullptr))
            continue;
        const Value objects = m::get(layer, "objects");
        for (int k = 0; k < m::length(objects); ++k) {
            const Value o = m::at(objects, k);
            runtime::setField(o, "properties", textMap(m::get(o, "properties")));
        }
    }
}

// --- Entities ------------------------------------------------------------------------------

TiledEntityCreator::EntityRef TiledEntityCreator::buildFromComponents(const Value& definition,
                                                                      ecs::core::Entity* parent) {
    EntityRef entity = ecs::core::Entity::construct(Value(), parent, true);
    entity->poolable = true;
    for (const Value& e : componentsOf(definition).items) {
        auto* c = m::get(e, "c").as<runtime::ClassValue>();
        if (!c || entity->has(c->cls)) continue;
        Value d = m::get(e, "d");
        if (d.isNull()) d = Value(runtime::newRecord());
        entity->addComponentFromDefinition(&c->cls, d);
    }
    return entity;
}

}  // namespace tarnwick::engine::tiled
