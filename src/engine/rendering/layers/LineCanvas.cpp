/*
 * Records line segments and replays them through a LineDrawer. Rendering leaves the list as it is,
 * so the same drawing appears at each render until it is cleared.
 */
#include "engine/rendering/layers/LineCanvas.h"

#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/layers/LineDrawer.h"

namespace tarnwick::engine::rendering {

LineCanvas::LineCanvas(RenderingContext* context) : context_(context) {}

LineCanvas::~LineCanvas() = default;

void LineCanvas::lineStyle(double thickness, int color, double alpha) {
    style_.thickness = thickness;
    style_.color = color;
    style_.alpha = alpha;
}

void LineCanvas::lineTo(double x, double y) {
    // Copying the style into the segment keeps later lineStyle calls from changing lines already
    // recorded.
    Segment s = style_;
    s.from = pen_;
    s.to = {x, y};
    segments.push_back(s);
    pen_ = s.to;
}

void LineCanvas::render() {
    if (segments.empty() || !context_) return;
    if (!lines_) {
        lines_ = std::make_unique<LineDrawer>(*context_);
        overlay_ = Component::create<CameraComponent>();
    }
    const geom::Vec2 half = lines_->beginInViewport(*overlay_);
    for (const Segment& s : segments) {
        lines_->lineStyle(s.thickness, s.color, s.alpha);
        // In an 800 by 600 viewport half is (400, 300), so stage point (0, 0) becomes (-400, 300).
        lines_->moveTo(s.from.x - half.x, half.y - s.from.y);
        lines_->lineTo(s.to.x - half.x, half.y - s.to.y);
    }
    lines_->end();
}

}  // namespace tarnwick::engine::rendering
