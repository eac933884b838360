/*
 * Turns boxes between world points into screen outlines and paints them. drawSelection projects
 * both corners and records an outline in the current line style; render replays the recorded list
 * through a line drawer and leaves it in place, so an outline comes back on each render until
 * clear is called.
 */
#include "engine/control/SelectionVisualizationSprite.h"

#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/layers/LineDrawer.h"

namespace tarnwick::engine::control {

SelectionVisualizationSprite::SelectionVisualizationSprite(rendering::CameraSystem* cameras,
                                                           rendering::RenderingContext* context)
    : cameraSystem(cameras), context_(context) {}

SelectionVisualizationSprite::~SelectionVisualizationSprite() = default;

void SelectionVisualizationSprite::drawSelection(const geom::Vec2& from, const geom::Vec2& to, int color,
                                                 double thickness, rendering::CameraComponent* camera) {
    if (!camera) {
        // With a camera system but no current camera there is nothing to project through:
        // the box is not drawn this frame.
        if (!cameraSystem || !cameraSystem->current) return;
        camera = cameraSystem->current.get();
    }
    camera->worldToScreen(pos, from);
    camera->worldToScreen(pos2, to);
    lineStyle(thickness, color);
    // The size is a signed difference: corners that project to x 300 and x 100 give x 300 and
    // width -200.
    drawRect(pos.x, pos.y, pos2.x - pos.x, pos2.y - pos.y);
}

void SelectionVisualizationSprite::dispose() {
    // With context_ null a later render returns at once, so the drawer is not made again.
    cameraSystem = nullptr;
    lines_.reset();
    context_ = nullptr;
}

void SelectionVisualizationSprite::lineStyle(double thickness, int color) {
    style_.thickness = thickness;
    style_.color = color;
}

void SelectionVisualizationSprite::drawRect(double x, double y, double width, double height) {
    // The style is copied into the outline, so a later lineStyle affects only the rectangles drawn
    // after it.
    Outline o = style_;
    o.x = x;
    o.y = y;
    o.width = width;
    o.height = height;
    outlines.push_back(o);
}

void SelectionVisualizationSprite::render() {
    if (outlines.empty() || !context_) return;
    if (!lines_) {
        lines_ = std::make_unique<rendering::LineDrawer>(*context_);
        overlay_ = Component::create<rendering::CameraComponent>();
    }
    const geom::Vec2 half = lines_->beginInViewport(*overlay_);
    const double halfW = half.x, halfH = half.y;
    for (const Outline& o : outlines) {
        lines_->lineStyle(o.thickness, o.color, 1.0);
        // Stage pixels become coordinates centred in the viewport with y up: with a half size of
        // 400 by 300, stage point (100, 50) becomes (-300, 250).
        const double left = o.x - halfW, right = o.x + o.width - halfW;
        const double top = halfH - o.y, bottom = halfH - (o.y + o.height);
        // The horizontal edges reach half a line past the corners, so that the corners are
        // filled.
        const double reach = (right >= left ? 0.5 : -0.5) * o.thickness;
        // For a negative width reach is negative too, so both ends still move outwards: left 100,
        // right 0 and thickness 2 give 101 and -1.
        lines_->moveTo(left - reach, top);
        lines_->lineTo(right + reach, top);
        lines_->moveTo(left - reach, bottom);
        lines_->lineTo(right + reach, bottom);
        lines_->moveTo(left, top);
        lines_->lineTo(left, bottom);
        lines_->moveTo(right, top);
        lines_->lineTo(right, bottom);
    }
    lines_->end();
}

}  // namespace tarnwick::engine::control
