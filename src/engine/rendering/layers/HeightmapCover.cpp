/*
 * Marks which grid cells of a viewport the given boxes touch, one byte a cell, until `reset`
 * starts afresh.
 */
#include "engine/rendering/layers/HeightmapCover.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::engine::rendering {

void HeightmapCover::reset(int w, int h) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    // Rounds up, so a partial cell counts: a width of 100 gives 131 / 32 = 4 columns.
    columns = (width + kCell - 1) / kCell;
    rows = (height + kCell - 1) / kCell;
    cells.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
    whole = false;
}

void HeightmapCover::coverWhole() { whole = true; }

void HeightmapCover::cover(double x0, double y0, double x1, double y1) {
    if (whole || !(x1 >= 0 && y1 >= 0 && x0 < width && y0 < height)) return;  // NaN boxes cover nothing
    // A filtered sample at a box's edge reaches half a pixel beyond it.
    const int c0 = std::max(0, static_cast<int>(std::floor((x0 - 1) / kCell)));
    // With the one-pixel margin, a box from x 33 to 63 spans 32 to 64 and so covers columns 1 and
    // 2.
    const int c1 = std::min(columns - 1, static_cast<int>(std::floor((x1 + 1) / kCell)));
    const int r0 = std::max(0, static_cast<int>(std::floor((y0 - 1) / kCell)));
    const int r1 = std::min(rows - 1, static_cast<int>(std::floor((y1 + 1) / kCell)));
    for (int r = r0; r <= r1; ++r)
        std::fill_n(cells.begin() + static_cast<std::ptrdiff_t>(r) * columns + c0, c1 - c0 + 1, std::uint8_t{1});
}

}  // namespace tarnwick::engine::rendering
