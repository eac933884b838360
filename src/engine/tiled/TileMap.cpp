/*
 * Keeps cell entities in a flat grid that grows on demand, and registers the reflected members of
 * the map class.
 */
#include "engine/tiled/Package.h"
#include "engine/tiled/TileMap.h"

namespace tarnwick::engine::tiled {

QUENDREL_DEFINE_CLASS(TileMap, nullptr, [](auto& b) {
    using T = TileMap;
    QUENDREL_FIELDS(b, w, h);
    b.methodRaw("get", [](T& m, runtime::Args a) {
        return runtime::Value(m.get(runtime::toInt(runtime::argAt(a, 0)), runtime::toInt(runtime::argAt(a, 1))));
    });
    b.field("combinedWallCollider", [](T& m) { return runtime::Value(m.combinedWallCollider); });
})

ecs::core::Entity* TileMap::get(int x, int y) const {
    // Checked before the index is formed: with w = 10, (10, 0) would otherwise land on index 10,
    // which is cell (0, 1).
    if (x < 0 || x >= w || y < 0 || y >= h) return nullptr;
    const std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    // The grid may still be shorter than w × h, because set grows it just far enough for the cell
    // it stores.
    return i < entities.size() ? entities[i].get() : nullptr;
}

void TileMap::set(int x, int y, ecs::core::Entity* entity) {
    if (x < 0 || x >= w || y < 0 || y >= h) return;
    const std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    if (i >= entities.size()) entities.resize(i + 1);
    entities[i] = EntityRef(entity);
}

}  // namespace tarnwick::engine::tiled
