// An atlas cut from a Tiled tileset image: a grid of equal, untrimmed tiles.
//
// From the tileset object of a Tiled JSON map it reads "tilewidth", "tileheight", "spacing"
// (gap between tiles), "margin" (border before the first row and column), "imagewidth" and
// "imageheight", all pixels (missing numbers count as 0). Tiles are numbered row by row as
// Tiled numbers them: frame k is named k in decimal ("0", "1", ...), which makes it the
// "default" animation of sprite "k" and findable as "k.png". An image smaller than one tile
// gives an atlas without frames. Always mipmapped.
#pragma once

#include "engine/rendering/sprites/Tilesheet.h"
#include "runtime/Value.h"

namespace tarnwick::engine::rendering {

class TiledTilesheet : public Tilesheet {
    QUENDREL_CLASS(TiledTilesheet)
public:
    struct Grid {
        int columns = 0;
        int rows = 0;
        int tileWidth = 0;
        int tileHeight = 0;
        int spacing = 0;
        int margin = 0;
    };

    TiledTilesheet(RenderingContext& context, std::shared_ptr<Image> bitmap, std::shared_ptr<Image> heightmap,
                   const runtime::Value& tileset, double textureScale = 1.0);

    // The tile grid a tileset object describes.
    static Grid gridOf(const runtime::Value& tileset);

private:
    TiledTilesheet(RenderingContext& context, std::shared_ptr<Image> bitmap, std::shared_ptr<Image> heightmap,
                   const Grid& grid, double textureScale);
};

}  // namespace tarnwick::engine::rendering
