#include "engine/rendering/sprites/TiledTilesheet.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/Package.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {

QUENDREL_DEFINE_CLASS(TiledTilesheet, &Tilesheet::staticClass(),
                      [](runtime::ClassBuilder<TiledTilesheet>&) {})

namespace {
constexpr const char* kNumberKeys[] = {"tilewidth", "tileheight", "spacing", "margin", "imagewidth", "imageheight"};

// A number of the tileset: missing counts as 0, anything else must be a whole number from 0
// to kMaxTilesetNumber.
std::optional<std::int64_t> numberField(const runtime::Value& object, std::string_view key) {
    const runtime::Value v = runtime::getField(object, key);
    if (v.isNull()) return 0;
    if (!v.isNumber()) return std::nullopt;
    const double d = v.asNumber();
    if (!(d >= 0 && d <= TiledTilesheet::kMaxTilesetNumber) || d != std::floor(d)) return std::nullopt;
    return static_cast<std::int64_t>(d);
}

// floor((extent − margin) / (tile + spacing)), 0 when no tile fits or the grid is degenerate.
// Every input is at most kMaxTilesetNumber, so nothing here can overflow.
std::int64_t count(std::int64_t extent, std::int64_t margin, std::int64_t tile, std::int64_t spacing) {
    if (tile <= 0 || extent <= margin) return 0;
    return (extent - margin) / (tile + spacing);
}
}  // namespace

std::optional<std::string> TiledTilesheet::checkNumbers(const runtime::Value& tileset) {
    for (const char* key : kNumberKeys)
        if (!numberField(tileset, key)) return std::string(key);
    return std::nullopt;
}

TiledTilesheet::Grid TiledTilesheet::gridOf(const runtime::Value& tileset, int imageWidth, int imageHeight) {
    Grid g;
    if (checkNumbers(tileset)) return g;
    auto number = [&](const char* key) { return *numberField(tileset, key); };
    g.tileWidth = number("tilewidth");
    g.tileHeight = number("tileheight");
    g.spacing = number("spacing");
    g.margin = number("margin");
    // Tiles lie inside the image: a tileset that claims a larger one gets the image's tiles.
    g.columns = count(std::min<std::int64_t>(number("imagewidth"), imageWidth), g.margin, g.tileWidth, g.spacing);
    g.rows = count(std::min<std::int64_t>(number("imageheight"), imageHeight), g.margin, g.tileHeight, g.spacing);
    return g;
}

TiledTilesheet::TiledTilesheet(RenderingContext& context, std::shared_ptr<Image> bitmap,
                               std::shared_ptr<Image> heightmap, const runtime::Value& tileset, double textureScale)
    : TiledTilesheet(context, bitmap, std::move(heightmap), gridOf(tileset, bitmap->width(), bitmap->height()),
                     textureScale) {}

TiledTilesheet::TiledTilesheet(RenderingContext& context, std::shared_ptr<Image> bitmap,
                               std::shared_ptr<Image> heightmap, const Grid& g, double textureScale)
    : Tilesheet(context, std::move(bitmap), std::move(heightmap), g.frames() <= kMaxFrames ? static_cast<int>(g.frames()) : 0,
                textureScale, true) {
    if (g.frames() > kMaxFrames) return;
    // Tiles are never trimmed: one frame rectangle serves them all.
    const Rectangle frame{0, 0, static_cast<double>(g.tileWidth), static_cast<double>(g.tileHeight)};
    int k = 0;
    for (std::int64_t row = 0; row < g.rows; ++row) {
        for (std::int64_t column = 0; column < g.columns; ++column, ++k) {
            const Rectangle region{static_cast<double>(g.margin + column * (g.tileWidth + g.spacing)),
                                   static_cast<double>(g.margin + row * (g.tileHeight + g.spacing)),
                                   static_cast<double>(g.tileWidth), static_cast<double>(g.tileHeight)};
            addDefinition(std::to_string(k), region, frame);
        }
    }
}

}  // namespace tarnwick::engine::rendering
