// An atlas cut from a Tiled tileset image: a grid of equal, untrimmed tiles.
//
// From the tileset object of a Tiled JSON map it reads "tilewidth", "tileheight", "spacing"
// (gap between tiles), "margin" (border before the first row and column), "imagewidth" and
// "imageheight", all pixels (missing numbers count as 0). Tiles are numbered row by row as
// Tiled numbers them: frame k is named k in decimal ("0", "1", ...), which makes it the
// "default" animation of sprite "k" and findable as "k.png". An image smaller than one tile
// gives an atlas without frames, and so does a grid of more than kMaxFrames tiles (the
// spritesheet manager refuses such a tileset before it is made). The grid is cut from the
// image as it is: "imagewidth" and "imageheight" beyond the image's own size count as that
// size. Always mipmapped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/rendering/sprites/Tilesheet.h"
#include "runtime/Value.h"

namespace tarnwick::engine::rendering {

class TiledTilesheet : public Tilesheet {
    QUENDREL_CLASS(TiledTilesheet)
public:
    // The largest value of a tileset's numbers (pixels), and the most frames one tileset gives.
    static constexpr std::int64_t kMaxTilesetNumber = 1 << 24;
    static constexpr std::int64_t kMaxFrames = 1 << 16;

    struct Grid {
        std::int64_t columns = 0;
        std::int64_t rows = 0;
        std::int64_t tileWidth = 0;
        std::int64_t tileHeight = 0;
        std::int64_t spacing = 0;
        std::int64_t margin = 0;
        std::int64_t frames() const { return columns * rows; }
    };

    TiledTilesheet(RenderingContext& context, std::shared_ptr<Image> bitmap, std::shared_ptr<Image> heightmap,
                   const runtime::Value& tileset, double textureScale = 1.0);

    // The first of the tileset's numbers ("tilewidth", "tileheight", "spacing", "margin",
    // "imagewidth", "imageheight") that is present but no whole number from 0 to
    // kMaxTilesetNumber; nothing when all are usable.
    static std::optional<std::string> checkNumbers(const runtime::Value& tileset);
    // The tile grid a tileset object describes over an image of the given size (no tiles
    // when checkNumbers finds a fault).
    static Grid gridOf(const runtime::Value& tileset, int imageWidth, int imageHeight);

private:
    TiledTilesheet(RenderingContext& context, std::shared_ptr<Image> bitmap, std::shared_ptr<Image> heightmap,
                   const Grid& grid, double textureScale);
};

}  // namespace tarnwick::engine::rendering
