// One loaded level map: its size in cells, the grid of cell entities (index x + y·w, row by
// row from the file's top row), and the entities made from its object layers, image layers
// and wall tiles. Made by the tile map system at the start of every load and filled by the
// map passes; the engine, not the map, keeps the entities alive in the world.
#pragma once

#include <vector>

#include "ecs/core/Entity.h"
#include "runtime/Bind.h"

namespace tarnwick::engine::tiled {

class TileMap : public runtime::Object {
    QUENDREL_CLASS(TileMap)
public:
    using EntityRef = runtime::Ref<ecs::core::Entity>;

    TileMap(int w, int h) : w(w), h(h) {}

    // The cell entity at (x, y), or null outside the map or for a cell never filled.
    virtual ecs::core::Entity* get(int x, int y) const;
    // Stores the cell entity at (x, y), growing the grid as needed; nothing outside the map.
    virtual void set(int x, int y, ecs::core::Entity* entity);

    int w;
    int h;
    std::vector<EntityRef> entities;
    std::vector<EntityRef> objects;
    std::vector<EntityRef> images;
    EntityRef combinedWallCollider;
    // Non-empty tiles whose gid no tileset covers; they were left out.
    int unmatchedTiles = 0;
};

}  // namespace tarnwick::engine::tiled
