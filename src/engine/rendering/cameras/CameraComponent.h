// Makes an entity a camera: the viewport size in pixels and an optional virtual (design) size
// that fixes its aspect ratio, the orthographic projection and the view matrix, the render
// layers it draws, its place among the cameras (`depth`), clearing, blending and optional
// render-to-texture and height-map frame buffers.
//
// The camera's position and zoom are not stored here: they are the global position and the
// global scale (screen pixels per world unit, per axis) of the entity's TransformComponent.
// Two kinds of camera, chosen by `screenProjection`:
//   - an ordinary camera: its position is the centre of the viewport, world y grows upwards;
//   - a screen-projection camera: its position is the viewport's top-left corner and y grows
//     downwards (user-interface layouts in pixels).
//
// Coordinate spaces of the conversions: world (game units), screen (pixels from the
// top-left corner of the camera's viewport, y down; `worldToScreen` of a screen-projection
// camera is the one exception: stage pixels) and viewport (screen divided by the size, 0..1).
//
// The component is passive: CameraSystem attaches it (entity, transform, `resize` to the
// stage, view matrix, frame buffers), keeps it sized and owns its frame buffers; the
// renderer reads it once per frame. A virtual size is given as both `virtualWidth` and
// `virtualHeight`; a camera with only one of them set is treated as having none.
//
// Nothing allocates after construction: the matrices are rewritten in place and the
// conversions write into a vector the caller supplies (`out` may be `point`: x is computed
// from point.x only, y from point.y only).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ecs/Component.h"
#include "ecs/fwd.h"
#include "engine/core/fwd.h"
#include "engine/rendering/gpu/fwd.h"
#include "geom/Vec2.h"
#include "util/MathUtils.h"

namespace tarnwick::engine::rendering {

class CameraComponent : public Component {
    QUENDREL_CLASS(CameraComponent)
public:
    using Vec2 = geom::Vec2;
    using Mat4 = util::Mat4;

    CameraComponent();
    ~CameraComponent() override;
    CameraComponent(const CameraComponent&) = delete;
    CameraComponent& operator=(const CameraComponent&) = delete;

    // The setters store the value and its half (truncated toward zero).
    virtual int get_width();
    virtual int set_width(int value);
    virtual int get_height();
    virtual int set_height(int value);
    virtual int get_virtualHeight();
    virtual int set_virtualHeight(int value);
    virtual int get_virtualWidth();
    virtual int set_virtualWidth(int value);

    // Sizes the camera for a stage of sw × sh pixels (with a virtual size: the largest
    // viewport of the virtual aspect that fits, letterbox or pillarbox) and writes the
    // projection matrix. The projection box is built from the truncated halves.
    virtual void resize(int sw, int sh);
    // Rebuilds the view matrix from the camera's global position and scale; with a virtual
    // size the view is only the scale from design units to viewport pixels.
    virtual void setViewPositionAndScale(const Vec2& position, const Vec2& scale);

    virtual Vec2& screenToViewport(Vec2& out, const Vec2& point);
    virtual Vec2& screenToWorld(Vec2& out, const Vec2& point);
    virtual Vec2& viewportToScreen(Vec2& out, const Vec2& point);
    virtual Vec2& viewportToWorld(Vec2& out, const Vec2& point);
    virtual Vec2& worldToScreen(Vec2& out, const Vec2& point);
    virtual Vec2& worldToViewport(Vec2& out, const Vec2& point);

    // Both virtual sizes above 0: the camera has a design resolution.
    bool hasVirtualSize() const { return _virtualWidth > 0 && _virtualHeight > 0; }

    int screenWidth = 0;   // stage size given to the latest resize
    int screenHeight = 0;
    int _width = 0;  // viewport size in pixels
    int halfWidth = 0;
    int _height = 0;
    int halfHeight = 0;
    int _virtualHeight = 0;  // design size; 0 and 0 mean none
    int halfVirtualHeight = 0;
    int _virtualWidth = 0;
    int halfVirtualWidth = 0;
    bool clear = true;        // the renderer clears the viewport first
    int backgroundColor = 0;  // 0xRRGGBB
    double aspect = 0.0;      // width / height, set by resize
    std::vector<int> renderLayers;  // layer indices in drawing order
    int depth = 0;                  // lower depth draws first
    bool snapPositionToPixelCoordinates = true;
    bool resizeWhenStageResizes = true;
    bool updateViewMatrixWhenTransformChanges = true;
    Mat4 projectionMatrix = util::MathUtils::createMat4();
    Mat4 viewMatrix = util::MathUtils::createMat4();
    bool renderToTexture = false;
    bool renderHeightmap = false;
    // The colour frame buffer's size as a fraction of the viewport's (0 to 1): a picture that
    // is stretched over the view anyway (a lightmap of soft lights) is drawn with fewer
    // pixels. At a fraction other than 1 the camera draws the whole viewport into the whole
    // buffer, without bars.
    double frameBufferScale = 1.0;
    double frameBufferMadeAt = 1.0;  // the fraction the camera system made the buffer at
    // Made, re-made and destroyed by CameraSystem (which releases their GPU resources while
    // the camera is in its engine); null when off.
    std::unique_ptr<FrameBuffer> frameBuffer;
    std::unique_ptr<FrameBuffer> heightmapFrameBuffer;
    // Called by the renderer with this camera once it has drawn the camera's layers; the
    // window is the render target again by then. Empty for none.
    std::function<void(CameraComponent&)> afterRender;
    core::TransformComponent* transform = nullptr;  // set by CameraSystem while attached
    ecs::core::Entity* entity = nullptr;            // likewise
    int blendSrc = 770;  // GL_SRC_ALPHA
    int blendDst = 771;  // GL_ONE_MINUS_SRC_ALPHA
    bool screenProjection = false;

private:
    // The transform's global position and scale; the origin at scale 1 while detached.
    Vec2 position() const;
    Vec2 scale() const;
};

}  // namespace tarnwick::engine::rendering
