// A small 2-D rectangle layer for the overlays that the display list holds above the world
// (the health bars): filled rectangles and outlines in stage pixels (origin top-left, y
// down), drawn with the engine's line drawer (its triangle batch) in one pass per frame.
#pragma once

#include <memory>

#include "ecs/Component.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/layers/LineDrawer.h"

namespace tarnwick::engine::game {

// One rectangle of a shape, in the shape's pixels. A negative width extends to the left.
struct Rectangle {
    double x = 0, y = 0, width = 0, height = 0;
    int color = 0;         // 0xRRGGBB
    double alpha = 1;
    double outline = 0;    // the outline's thickness; 0: filled
};

class RectangleLayer {
public:
    explicit RectangleLayer(rendering::RenderingContext& context);
    ~RectangleLayer();

    // A pass over a stage of width × height pixels.
    void begin(int width, int height);
    // The rectangle placed at (originX, originY).
    void draw(const Rectangle& r, double originX, double originY);
    void end();

private:
    rendering::LineDrawer drawer_;
    runtime::Ref<rendering::CameraComponent> camera_;  // sizes the pass; centred at the origin
    int width_ = 0;
    int height_ = 0;
};

}  // namespace tarnwick::engine::game
