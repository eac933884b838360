#include "engine/rendering/layers/LineCanvas.h"

#include <epoxy/gl.h>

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
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // A camera without a transform views the batch's centred, y-up space at one unit per
    // pixel: stage pixels are moved there by half the viewport and y is turned over.
    overlay_->_width = viewport[2];
    overlay_->_height = viewport[3];
    const double halfW = viewport[2] * 0.5, halfH = viewport[3] * 0.5;
    lines_->begin(*overlay_);
    for (const Segment& s : segments) {
        lines_->lineStyle(s.thickness, s.color, s.alpha);
        lines_->moveTo(s.from.x - halfW, halfH - s.from.y);
        lines_->lineTo(s.to.x - halfW, halfH - s.to.y);
    }
    lines_->end();
}

}  // namespace tarnwick::engine::rendering
