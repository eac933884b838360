#include "engine/rendering/sprites/TiledTilesheet.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/rendering/gpu/Package.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {

QUENDREL_DEFINE_CLASS(TiledTilesheet, &Tilesheet::staticClass(),
                      [](runtime::ClassBuilder<TiledTilesheet>&) {})

namespace {
int intField(const runtime::Value& object, std::string_view key) {
    return runtime::fromValue<int>(runtime::getField(object, key));
}

// floor((extent − margin) / (tile + spacing)), 0 when no tile fits or the grid is degenerate.
int count(int extent, int margin, int tile, int spacing) {
    const int step = tile + spacing;
    if (tile <= 0 || step <= 0) return 0;
    const double n = std::floor(static_cast<double>(extent - margin) / step);
    return n > 0 ? static_cast<int>(n) : 0;
}
}  // namespace

TiledTilesheet::Grid TiledTilesheet::gridOf(const runtime::Value& tileset) {
    Grid g;
    g.tileWidth = intField(tileset, "tilewidth");
    g.tileHeight = intField(tileset, "tileheight");
    g.spacing = intField(tileset, "spacing");
    g.margin = intField(tileset, "margin");
    g.columns = count(intField(tileset, "imagewidth"), g.margin, g.tileWidth, g.spacing);
    g.rows = count(intField(tileset, "imageheight"), g.margin, g.tileHeight, g.spacing);
    // A grid beyond what the frame table can hold is no tileset.
    if (static_cast<long long>(g.columns) * g.rows > (1 << 24)) g.columns = g.rows = 0;
    return g;
}

TiledTilesheet::TiledTilesheet(RenderingContext& context, std::shared_ptr<Image> bitmap,
                               std::shared_ptr<Image> heightmap, const runtime::Value& tileset, double textureScale)
    : TiledTilesheet(context, std::move(bitmap), std::move(heightmap), gridOf(tileset), textureScale) {}

TiledTilesheet::TiledTilesheet(RenderingContext& context, std::shared_ptr<Image> bitmap,
                               std::shared_ptr<Image> heightmap, const Grid& g, double textureScale)
    : Tilesheet(context, std::move(bitmap), std::move(heightmap), g.rows * g.columns, textureScale, true) {
    // Tiles are never trimmed: one frame rectangle serves them all.
    const Rectangle frame{0, 0, static_cast<double>(g.tileWidth), static_cast<double>(g.tileHeight)};
    int k = 0;
    for (int row = 0; row < g.rows; ++row) {
        for (int column = 0; column < g.columns; ++column, ++k) {
            const Rectangle region{static_cast<double>(g.margin + column * (g.tileWidth + g.spacing)),
                                   static_cast<double>(g.margin + row * (g.tileHeight + g.spacing)),
                                   static_cast<double>(g.tileWidth), static_cast<double>(g.tileHeight)};
            addDefinition(std::to_string(k), region, frame);
        }
    }
}

}  // namespace tarnwick::engine::rendering
