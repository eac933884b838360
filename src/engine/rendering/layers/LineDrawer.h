// Thick polylines, circles and progress arcs in world space, for debug and indicator visuals.
//
// A pen: `lineStyle` sets thickness and colour, `moveTo` places the pen, `lineTo` draws a
// segment to a point and moves the pen there. Every segment is a rectangle of the full
// thickness centred on it, two untextured triangles in the drawer's own triangle batch
// (128 triangles, flushed when full and at `end`); corners are neither joined nor capped.
// Drawing happens between `begin` (with a camera) and `end`; outside them the batch raises
// "Illegal State: trying to draw a batch before begin()". `end` restores the blend state that
// `begin` found. Style and pen persist across passes. Main thread only.
#pragma once

#include <memory>

#include "engine/rendering/cameras/fwd.h"
#include "engine/rendering/gpu/fwd.h"
#include "geom/Mat23.h"
#include "geom/Vec2.h"

namespace tarnwick::engine::rendering {

class LineDrawer {
public:
    static constexpr int BATCH_SIZE = 128;  // triangles
    static constexpr int DEFAULT_SEGMENTS = 32;

    // The batch and the line shader ("shaders/vertex.line.vert", "shaders/fragment.line.frag").
    explicit LineDrawer(RenderingContext& context);
    virtual ~LineDrawer();
    LineDrawer(const LineDrawer&) = delete;
    LineDrawer& operator=(const LineDrawer&) = delete;

    // `thickness` is the full width; `color` 0xRRGGBB; `alpha` 0..1 (× 255, truncated).
    virtual void lineStyle(double thickness, int color, double alpha);
    // Opens a pass in the camera's viewport, view position and zoom; notes the blend state.
    virtual void begin(CameraComponent& camera);
    virtual void moveTo(double x, double y);
    virtual void lineTo(double x, double y);
    virtual void endLine() {}
    // Opens a pass over the current GL viewport in stage pixels (origin top-left, y down):
    // `overlay`, a camera without transform, is sized to the viewport. Returns the viewport's
    // half size h; the stage pixel (x, y) is the pass's point (x - h.x, h.y - y).
    virtual geom::Vec2 beginInViewport(CameraComponent& overlay);
    // Draws what is queued and puts blending back as `begin` found it.
    virtual void end();
    // Releases the batch and lets go of the shader; the drawer is unusable afterwards.
    virtual void destroy();
    // The closed n-gon whose edges touch the circle of `radius` (32 edges).
    virtual void drawCircle(double x, double y, double radius);
    // An arc from `startAngle`, angles decreasing, over the fraction `progress` of the
    // circle; the polygon is enlarged so that its edge midpoints lie on the radius.
    virtual void drawProgress(double progress, double radius, double centerX, double centerY, double startAngle,
                              int segments = DEFAULT_SEGMENTS);
    virtual void moveToRadians(double angle, double radius, double centerX, double centerY);
    virtual void lineToRadians(double angle, double radius, double centerX, double centerY);

    CameraSystem* cameraSystem = nullptr;  // kept for callers; the drawer does not use it
    geom::Mat23 tempMat23;                 // identity: the matrix of every triangle
    std::unique_ptr<TriangleBatch> triangleBatch;  // null after destroy
    CameraComponent* camera = nullptr;             // of the latest begin; null after destroy
    double thickness = 0;                          // half the line width
    float colorABGR = 0;                           // packed colour
    bool wasBlendEnabled = false;
    double previousX = 0;
    double previousY = 0;

private:
    std::shared_ptr<ShaderProgram> shader_;  // the context's line program, shared by every drawer
};

}  // namespace tarnwick::engine::rendering
