// Where a camera's last height-map pass may have drawn: the cells of a grid over the camera's
// viewport that the boxes of its quads touch. A cell no box touches holds the clear black of
// the pass, so the lighting compose reads the height map only in the covered cells. When the
// target was not cleared by the pass (a camera that does not clear), `whole` says that every
// cell counts as covered.
//
// Cells are kCell × kCell window pixels, rows counted from the viewport's bottom edge as GL
// counts them; the last column and row may stand partly outside the viewport.
#pragma once

#include <cstdint>
#include <vector>

namespace tarnwick::engine::rendering {

struct HeightmapCover {
    static constexpr int kCell = 32;

    // Empty, for a viewport of width × height pixels.
    void reset(int width, int height);
    // Every cell covered.
    void coverWhole();
    // Covers the cells the box touches, in viewport pixels from the bottom-left corner (x0 ≤ x1,
    // y0 ≤ y1); what lies outside the viewport is left out.
    void cover(double x0, double y0, double x1, double y1);
    bool covered(int column, int row) const {
        return whole || cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                              static_cast<std::size_t>(column)] != 0;
    }

    int width = 0, height = 0;  // the viewport's
    int columns = 0, rows = 0;
    bool whole = true;
    std::vector<std::uint8_t> cells;  // row after row, bottom first
};

}  // namespace tarnwick::engine::rendering
