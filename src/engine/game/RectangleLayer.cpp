/*
 * Draws flat rectangles by turning each into thick line segments for the line drawer. A pass
 * starts with begin, because draw converts coordinates with the size stored there, and closes with
 * end.
 */
#include "engine/game/RectangleLayer.h"

namespace tarnwick::engine::game {

RectangleLayer::RectangleLayer(rendering::RenderingContext& context)
    : drawer_(context), camera_(Component::create<rendering::CameraComponent>()) {}

RectangleLayer::~RectangleLayer() { drawer_.destroy(); }

void RectangleLayer::begin(int width, int height) {
    if (width != width_ || height != height_) camera_->resize(width, height);
    width_ = width;
    height_ = height;
    drawer_.begin(*camera_);
}

void RectangleLayer::draw(const Rectangle& r, double originX, double originY) {
    const double cx = width_ * 0.5;
    const double cy = height_ * 0.5;
    auto line = [&](double x0, double y0, double x1, double y1, double thickness) {
        drawer_.lineStyle(thickness, r.color, r.alpha);
        // Moves the origin to the centre and flips y: on an 800 by 600 stage, (0, 0) becomes
        // (-400, 300).
        drawer_.moveTo(originX + x0 - cx, cy - (originY + y0));
        drawer_.lineTo(originX + x1 - cx, cy - (originY + y1));
    };
    if (r.outline <= 0) {
        if (r.width == 0 || r.height <= 0) return;
        // A fill is one horizontal segment along the middle, as thick as the rectangle is high.
        const double mid = r.y + r.height * 0.5;
        line(r.x, mid, r.x + r.width, mid, r.height);
        return;
    }
    const double t = r.outline;
    const double x1 = r.x + r.width;
    const double y1 = r.y + r.height;
    // The horizontal edges reach half a thickness further to fill the corners: x 0, width 10 and t
    // 2 span -1 to 11.
    line(r.x - t / 2, r.y, x1 + t / 2, r.y, t);
    line(r.x - t / 2, y1, x1 + t / 2, y1, t);
    line(r.x, r.y, r.x, y1, t);
    line(x1, r.y, x1, y1, t);
}

void RectangleLayer::end() { drawer_.end(); }

}  // namespace tarnwick::engine::game
