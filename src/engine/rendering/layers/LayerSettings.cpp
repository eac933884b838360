/*
 * Builds the game's table of layer settings and answers lookups in it. createGameTables fills a
 * map from layer number to record and lists the same numbers in two drawing-order lists. Readers
 * fetch a record with of and pass it to isTrue or isFalse; these accept null, so the calls chain
 * without a check in between.
 */
#include "engine/rendering/layers/LayerSettings.h"

#include "engine/rendering/layers/GameLayers.h"

namespace tarnwick::engine::rendering {

using runtime::Value;

runtime::Record* LayerSettings::of(const runtime::IntMap* table, int layer) {
    if (!table) return nullptr;
    const Value* v = table->map.find(layer);
    return v ? v->as<runtime::Record>() : nullptr;
}

bool LayerSettings::isTrue(const runtime::Record* settings, std::string_view key) {
    if (!settings) return false;
    const Value* v = settings->find(key);
    return v && v->isBool() && v->asBool();
}

// Not the opposite of isTrue: for an absent key both return false, so the function a reader picks
// decides its default.
bool LayerSettings::isFalse(const runtime::Record* settings, std::string_view key) {
    if (!settings) return false;
    const Value* v = settings->find(key);
    return v && v->isBool() && !v->asBool();
}

namespace {
// Sets just the four common keys; the others stay absent unless the caller adds them, as for
// LAYER_LOS.
runtime::Ref<runtime::Record> settings(const char* physics, bool ySort, bool zSort, bool culling) {
    auto r = runtime::newRecord();
    r->set(LayerSettings::PHYSICS, physics);
    r->set(LayerSettings::Y_SORT, ySort);
    r->set(LayerSettings::Z_SORT, zSort);
    r->set(LayerSettings::CULLING, culling);
    return r;
}
}  // namespace

LayerSettings::GameTables LayerSettings::createGameTables(const runtime::Class* lineOfSightSystem) {
    using namespace layers;
    GameTables t;
    t.layerDefinitions = runtime::make<runtime::IntMap>();
    auto add = [&](int layer, runtime::Ref<runtime::Record> r) { t.layerDefinitions->map.set(layer, Value(r)); };
    // This order is the table's key order.
    add(LAYER_BG, settings("world", false, false, true));
    add(LAYER_FLOOR, settings("world", false, false, true));
    auto los = settings("world", false, false, false);
    // With a null class the key stays absent rather than holding a null class value.
    if (lineOfSightSystem) los->set(SYSTEM, Value(runtime::ClassValue::of(*lineOfSightSystem)));
    los->set(USE_DEFAULT_SPRITE_BATCH, false);
    los->set(RENDER_HEIGHTMAP, false);
    add(LAYER_LOS, los);
    add(LAYER_FLOOR_OBJECTS, settings("world", false, false, true));
    add(LAYER_OBJECTS, settings("world", false, false, true));
    add(LAYER_GOONS, settings("world", false, false, true));
    add(LAYER_OVERHEAD, settings("world", false, false, true));
    add(LAYER_LIGHTING, settings("world", false, false, false));
    add(LAYER_IN_GAME_UI, settings("world", false, true, false));
    add(LAYER_UI, settings("screen", false, true, false));
    // LAYER_LOS comes after LAYER_FLOOR_OBJECTS here but before it in the table, so this list
    // cannot be derived from the key order.
    t.worldLayers = {LAYER_BG,      LAYER_FLOOR, LAYER_FLOOR_OBJECTS, LAYER_LOS,       LAYER_OBJECTS,
                     LAYER_GOONS,   LAYER_OVERHEAD, LAYER_LIGHTING,   LAYER_IN_GAME_UI};
    t.screenLayers = {LAYER_UI};
    return t;
}

}  // namespace tarnwick::engine::rendering
