/*
 * Turns pen-style line drawing into coloured triangles in a TriangleBatch. A pass starts with
 * begin or beginInViewport, which set the batch's size and view, and finishes with end, which also
 * restores the blend state. In between, lineStyle sets what the next segments look like, and
 * lineTo adds a quad from the pen position to the new point. Circles and arcs are built from the
 * same moveTo and lineTo calls.
 */
#include "engine/rendering/layers/LineDrawer.h"

#include <epoxy/gl.h>

#include <cmath>
#include <numbers>

#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/ShaderProgram.h"
#include "engine/rendering/gpu/TriangleBatch.h"
#include "util/MathUtils.h"

namespace tarnwick::engine::rendering {

LineDrawer::LineDrawer(RenderingContext& context)
    : triangleBatch(std::make_unique<TriangleBatch>(context, BATCH_SIZE)),
      shader_(context.sharedProgram("shaders/vertex.line.vert", "shaders/fragment.line.frag")) {
    triangleBatch->set_shader(shader_.get());
}

LineDrawer::~LineDrawer() { destroy(); }

void LineDrawer::lineStyle(double width, int color, double alpha) {
    // Half the width, because lineTo offsets the edges by this much to both sides of the centre
    // line.
    thickness = width * 0.5;
    // Colour is 0xRRGGBB: 0xFF8000 gives 255, 128, 0. Alpha is scaled and truncated, so 0.5
    // becomes 127.
    colorABGR = static_cast<float>(util::MathUtils::colorToFloat((color >> 16) & 0xFF, (color >> 8) & 0xFF,
                                                                  color & 0xFF, static_cast<int>(alpha * 255)));
}

geom::Vec2 LineDrawer::beginInViewport(CameraComponent& overlay) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // A camera without a transform views the batch's centred, y-up space at one unit per
    // pixel: stage pixels are moved there by half the viewport and y is turned over.
    overlay._width = viewport[2];
    overlay._height = viewport[3];
    // The size has to be stored in the overlay first, since begin sizes the batch from it.
    begin(overlay);
    return {viewport[2] * 0.5, viewport[3] * 0.5};
}

void LineDrawer::begin(CameraComponent& cam) {
    camera = &cam;
    // Read before the batch starts, so that end can put back the state the caller had.
    wasBlendEnabled = glIsEnabled(GL_BLEND) == GL_TRUE;
    triangleBatch->resize(cam._width, cam._height);
    if (cam.transform)
        triangleBatch->setViewPositionAndScale(cam.transform->get_position(), cam.transform->get_scale());
    else
        triangleBatch->setViewPositionAndScale({0, 0}, {1, 1});
    triangleBatch->begin();
}

void LineDrawer::moveTo(double x, double y) {
    previousX = x;
    previousY = y;
}

void LineDrawer::lineTo(double x, double y) {
    const double dx = x - previousX, dy = y - previousY;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A segment without length has no direction: it becomes two triangles without area,
    // which cover no pixel (and still raise outside a pass).
    if (length > 0) {
        // The segment's unit normal times half the width. From (0, 0) to (10, 0) with width 4 the
        // offset is (0, 2), and the quad's corners are (0, -2), (10, -2), (10, 2) and (0, 2).
        const auto nx = static_cast<float>(-dy / length * thickness);
        const auto ny = static_cast<float>(dx / length * thickness);
        const auto px = static_cast<float>(previousX), py = static_cast<float>(previousY);
        const auto qx = static_cast<float>(x), qy = static_cast<float>(y);
        triangleBatch->addTriangleWithFloatsNoTexture(tempMat23, colorABGR, px - nx, py - ny, qx - nx, qy - ny,
                                                      qx + nx, qy + ny, 0, 0, 0, 0, 0, 0);
        // The second half of the quad, sharing the diagonal from p - n to q + n with the first.
        triangleBatch->addTriangleWithFloatsNoTexture(tempMat23, colorABGR, px - nx, py - ny, qx + nx, qy + ny,
                                                      px + nx, py + ny, 0, 0, 0, 0, 0, 0);
    } else {
        const auto px = static_cast<float>(x), py = static_cast<float>(y);
        for (int k = 0; k < 2; ++k)
            triangleBatch->addTriangleWithFloatsNoTexture(tempMat23, colorABGR, px, py, px, py, px, py, 0, 0, 0, 0,
                                                          0, 0);
    }
    // The end point becomes the next start, so successive calls draw a connected path.
    previousX = x;
    previousY = y;
}

void LineDrawer::end() {
    triangleBatch->end();
    if (wasBlendEnabled)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

// Can run more than once, as the destructor calls it too. No drawing may follow, because lineTo,
// begin and end use the batch without a null check.
void LineDrawer::destroy() {
    tempMat23 = geom::Mat23();
    camera = nullptr;
    if (triangleBatch) {
        // The batch goes before shader_, as it was given just a raw pointer to that program.
        triangleBatch->destroy();
        triangleBatch.reset();
    }
    shader_.reset();
}

void LineDrawer::drawCircle(double x, double y, double radius) { drawProgress(1, radius, x, y, 0); }

void LineDrawer::drawProgress(double progress, double radius, double cx, double cy, double a0, int n) {
    constexpr double tau = 2 * std::numbers::pi;
    // Pushes the corners outwards so that the middle of each full side touches the circle: with n
    // = 4 and radius 10 they lie about 14.14 from the centre. This needs n of at least 3.
    const double r = radius / std::cos(std::numbers::pi / n);
    moveTo(cx + std::cos(a0) * r, cy + std::sin(a0) * r);
    const double steps = n * progress;
    // Whole sides come first, then a shorter one for the remainder. With n = 8 and progress 0.3,
    // steps is 2.4: two sides reach 90 degrees from a0 and the last ends at 108.
    const int k = static_cast<int>(std::floor(steps));
    for (int i = 1; i <= k; ++i) {
        // Subtracting makes the arc run clockwise where y points up.
        const double angle = a0 - (static_cast<double>(i) / n) * tau;
        lineTo(cx + std::cos(angle) * r, cy + std::sin(angle) * r);
    }
    if (steps != std::floor(steps)) {
        const double angle = a0 - progress * tau;
        lineTo(cx + std::cos(angle) * r, cy + std::sin(angle) * r);
    }
}

// Uses the radius as given, without drawProgress's corner correction.
void LineDrawer::moveToRadians(double angle, double radius, double cx, double cy) {
    moveTo(cx + std::cos(angle) * radius, cy + std::sin(angle) * radius);
}

void LineDrawer::lineToRadians(double angle, double radius, double cx, double cy) {
    lineTo(cx + std::cos(angle) * radius, cy + std::sin(angle) * radius);
}

}  // namespace tarnwick::engine::rendering
