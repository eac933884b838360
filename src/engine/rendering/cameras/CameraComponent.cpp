/*
 * Computes a camera's viewport size, projection and view matrix, converts points between world,
 * screen and viewport space, and registers the component with the runtime. Control starts at
 * resize, which settles the width, height and halves that setViewPositionAndScale and the
 * conversions read. The conversions take position and scale from the transform on each call and do
 * not read the matrices, so they do not depend on the view matrix being up to date. The last part
 * turns matrices, layers, the hook and points into runtime values and back.
 */
#include "engine/rendering/cameras/CameraComponent.h"

#include <cmath>

#include "ecs/core/Entity.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/gpu/Package.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "runtime/GeomValues.h"
#include "runtime/SafeCall.h"

namespace tarnwick::engine::rendering {

using geom::Vec2;
using util::MathUtils;

namespace {
// Drops the fraction toward zero: 5 gives 2 and -3 gives -1.
int truncHalf(int v) { return static_cast<int>(v * 0.5); }
int truncate(double v) { return runtime::truncToInt(v); }
}  // namespace

// Out of line: the frame buffers' type is complete here.
CameraComponent::CameraComponent() = default;
CameraComponent::~CameraComponent() = default;

int CameraComponent::get_width() { return _width; }
// Updates the size and its half only. The projection matrix keeps its old values until resize
// runs, and resize then replaces this width with one derived from the stage.
int CameraComponent::set_width(int value) {
    _width = value;
    halfWidth = truncHalf(value);
    return value;
}
int CameraComponent::get_height() { return _height; }
int CameraComponent::set_height(int value) {
    _height = value;
    halfHeight = truncHalf(value);
    return value;
}
int CameraComponent::get_virtualHeight() { return _virtualHeight; }
int CameraComponent::set_virtualHeight(int value) {
    _virtualHeight = value;
    halfVirtualHeight = truncHalf(value);
    return value;
}
int CameraComponent::get_virtualWidth() { return _virtualWidth; }
// Counts in hasVirtualSize at once, but the viewport and aspect follow only at the next resize.
int CameraComponent::set_virtualWidth(int value) {
    _virtualWidth = value;
    halfVirtualWidth = truncHalf(value);
    return value;
}

// --- Sizing and matrices ------------------------------------------------------------------

void CameraComponent::resize(int sw, int sh) {
    screenWidth = sw;
    screenHeight = sh;
    // Only a complete virtual size fits an aspect; a camera with one of the two set keeps
    // the stage's (its view matrix ignores such a half-given size too).
    if (!hasVirtualSize()) {
        _width = sw;
        _height = sh;
        aspect = static_cast<double>(sw) / static_cast<double>(sh);
    } else {
        // The casts keep the fraction, which an integer division would drop.
        aspect = static_cast<double>(_virtualWidth) / static_cast<double>(_virtualHeight);
        int w = sw;
        // Tries the full stage width first, rounding the height to the nearest pixel. With a
        // virtual size of 1600 × 800 (aspect 2), a 1600 × 1000 stage gives a height of 800, which
        // fits and leaves bars above and below.
        int h = truncate(sw / aspect + 0.5);
        // Too tall for the stage, so the height is the limit instead. At aspect 2, a 2000 × 800
        // stage first gives a height of 1000; the height becomes 800 and the width 1600, leaving
        // bars at the sides.
        if (h > sh) {
            h = sh;
            w = truncate(sh * aspect + 0.5);
        }
        _width = w;
        _height = h;
    }
    // Both branches write the sizes directly and not through the setters, so the halves have to be
    // refreshed here, before the projection divides by them.
    halfWidth = truncHalf(_width);
    halfHeight = truncHalf(_height);

    Mat4& m = projectionMatrix;
    m.fill(0.0f);
    // Maps half a viewport to one unit of clip space. At a width of 800 the factor is 1/400, so an
    // ordinary camera sends x = 400 to 1, the right edge.
    m[0] = static_cast<float>(1.0 / halfWidth);
    m[5] = static_cast<float>((screenProjection ? -1.0 : 1.0) / halfHeight);
    m[10] = -1.0f;
    // Moves the origin to the top-left corner for a screen projection. With a width of 800, x = 0
    // gives -1 and x = 800 gives 1; y starts at 1 and falls, because m[5] is negative there.
    m[12] = screenProjection ? -1.0f : 0.0f;
    m[13] = screenProjection ? 1.0f : 0.0f;
    m[14] = -0.0f;
    m[15] = 1.0f;
}

void CameraComponent::setViewPositionAndScale(const Vec2& p, const Vec2& s) {
    MathUtils::identityMat4(viewMatrix);
    // A design size replaces both arguments: the position and scale passed in are not used. A
    // viewport 1600 wide for a design width of 800 gives a factor of 2.
    if (hasVirtualSize()) {
        MathUtils::scaleMat4(viewMatrix, static_cast<double>(_width) / _virtualWidth,
                             static_cast<double>(_height) / _virtualHeight, 0);
        return;
    }
    // The scale goes in before the translation, so tx and ty are in world units and get multiplied
    // by the scale.
    MathUtils::scaleMat4(viewMatrix, s.x, s.y, 0);
    double tx = -p.x;
    double ty = -p.y;
    // At scale 2 and position 10.3, the floor of 20.6 is 20, so tx is -10 and the picture shifts
    // by exactly 20 pixels. Using floor and not plain truncation keeps the rounding in one
    // direction on both sides of the origin.
    if (snapPositionToPixelCoordinates) {
        // The pixel offset s · t that follows is then a whole number.
        tx = -truncate(std::floor(s.x * p.x)) / s.x;
        ty = -truncate(std::floor(s.y * p.y)) / s.y;
    }
    MathUtils::translateMat4(viewMatrix, tx, ty, 0);
}

// --- Conversions --------------------------------------------------------------------------

Vec2 CameraComponent::position() const { return transform ? transform->get_position() : Vec2(0, 0); }
// The fallback is 1 and not 0 because screenToWorld divides by it.
Vec2 CameraComponent::scale() const { return transform ? transform->get_scale() : Vec2(1, 1); }

Vec2& CameraComponent::screenToViewport(Vec2& out, const Vec2& point) {
    out.x = point.x / _width;
    out.y = point.y / _height;
    return out;
}

Vec2& CameraComponent::viewportToScreen(Vec2& out, const Vec2& point) {
    out.x = point.x * _width;
    out.y = point.y * _height;
    return out;
}

Vec2& CameraComponent::screenToWorld(Vec2& out, const Vec2& point) {
    const Vec2 p = position();
    const Vec2 s = scale();
    if (screenProjection) {
        out.x = point.x / s.x + p.x;
        out.y = point.y / s.y + p.y;
    } else {
        // Measures from the viewport's centre and flips y. For an 800 × 600 viewport, position
        // (10, 5) and scale 2, pixel (500, 100) becomes x = 100 / 2 + 10 = 60 and y = 200 / 2 + 5
        // = 105.
        out.x = (point.x - halfWidth) / s.x + p.x;
        out.y = (halfHeight - point.y) / s.y + p.y;
    }
    return out;
}

Vec2& CameraComponent::worldToScreen(Vec2& out, const Vec2& point) {
    const Vec2 p = position();
    const Vec2 s = scale();
    if (!screenProjection) {
        // Reverses the ordinary branch of screenToWorld: with the same 800 × 600 viewport,
        // position (10, 5) and scale 2, world (60, 105) returns to pixel (500, 100).
        out.x = s.x * (point.x - p.x) + halfWidth;
        out.y = s.y * (p.y - point.y) + halfHeight;
        return out;
    }
    // Stage pixels: design units scaled onto the viewport, plus the offset of a letterboxed
    // viewport inside the stage. Without a design size, design units are viewport pixels.
    const double rx = hasVirtualSize() ? static_cast<double>(_width) / _virtualWidth : 1.0;
    const double ry = hasVirtualSize() ? static_cast<double>(_height) / _virtualHeight : 1.0;
    // Half the space left over on each axis: a 1600-pixel viewport in a 2000-pixel stage starts at
    // 200. The offset is 0 when the viewport fills the stage.
    const int ox = truncate(screenWidth * 0.5 - _width * 0.5);
    const int oy = truncate(screenHeight * 0.5 - _height * 0.5);
    out.x = rx * s.x * (point.x - p.x) + ox;
    out.y = ry * s.y * (point.y - p.y) + oy;
    return out;
}

Vec2& CameraComponent::viewportToWorld(Vec2& out, const Vec2& point) {
    viewportToScreen(out, point);
    // Here out is input and output at once. That works because each axis is read before it is
    // written and neither needs the other.
    return screenToWorld(out, out);
}

Vec2& CameraComponent::worldToViewport(Vec2& out, const Vec2& point) {
    worldToScreen(out, point);
    return screenToViewport(out, out);
}

// --- Registration -------------------------------------------------------------------------

namespace {
using runtime::Value;

// Builds a new array on each call, so changing its elements does not touch the camera; the array
// has to be assigned back to the property.
Value matrixValue(const util::Mat4& m) {
    auto a = runtime::newArray();
    for (float f : m) a->push(static_cast<double>(f));
    return Value(a);
}

// A value that is not an array leaves the matrix as it was, and an array shorter than 16 replaces
// only the leading entries.
void readMatrix(util::Mat4& m, const Value& v) {
    auto* a = v.as<runtime::Array>();
    if (!a) return;
    for (int i = 0; i < 16 && i < a->length(); ++i) m[static_cast<std::size_t>(i)] = static_cast<float>(runtime::toNumber(a->get(i)));
}

// A conversion called by name: (out, point) -> out, out being any value with x and y.
template <Vec2& (CameraComponent::*Convert)(Vec2&, const Vec2&)>
Value convertByName(CameraComponent& c, runtime::Args a) {
    const Value& out = runtime::argAt(a, 0);
    // Converting into a local vector means the point is fully read before out changes, so a caller
    // may pass the same object for both.
    Vec2 result;
    (c.*Convert)(result, runtime::fromValue<Vec2>(runtime::argAt(a, 1)));
    // Without an out object the caller gets the result as a new value.
    if (out.isNull()) return runtime::toValue(result);
    runtime::setProperty(out, "x", result.x);
    runtime::setProperty(out, "y", result.y);
    return out;
}
}  // namespace

QUENDREL_DEFINE_CLASS(CameraComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<CameraComponent>& b) {
                          using C = CameraComponent;
                          QUENDREL_FIELDS(b, screenWidth, screenHeight, _width, halfWidth, _height,
                                          halfHeight, _virtualHeight, halfVirtualHeight, _virtualWidth,
                                          halfVirtualWidth, clear, backgroundColor, aspect);
                          b.field(
                              "renderLayers",
                              [](C& c) {
                                  // No layers reads as null, and the setter turns null, or
                                  // anything else that is not an array, back into an empty list.
                                  if (c.renderLayers.empty()) return Value();
                                  auto a = runtime::newArray();
                                  for (int i : c.renderLayers) a->push(i);
                                  return Value(a);
                              },
                              [](C& c, const Value& v) {
                                  c.renderLayers.clear();
                                  if (auto* a = v.as<runtime::Array>())
                                      for (const Value& i : a->items) c.renderLayers.push_back(runtime::toInt(i));
                              });
                          QUENDREL_FIELDS(b, depth, snapPositionToPixelCoordinates, resizeWhenStageResizes,
                                          updateViewMatrixWhenTransformChanges);
                          b.field(
                              "projectionMatrix", [](C& c) { return matrixValue(c.projectionMatrix); },
                              [](C& c, const Value& v) { readMatrix(c.projectionMatrix, v); });
                          b.field(
                              "viewMatrix", [](C& c) { return matrixValue(c.viewMatrix); },
                              [](C& c, const Value& v) { readMatrix(c.viewMatrix, v); });
                          QUENDREL_FIELDS(b, renderToTexture, renderHeightmap);
                          b.field(
                              "afterRender",
                              [](C& c) -> Value {
                                  if (!c.afterRender) return Value();
                                  // The returned function holds its own copy of the hook, so it
                                  // keeps working after the camera's hook is replaced or the
                                  // camera is gone. It ignores an argument that is not a camera.
                                  auto hook = c.afterRender;
                                  return Value(runtime::make<runtime::NativeFunction>([hook](runtime::Args a) {
                                      if (auto* camera = runtime::argAt(a, 0).as<C>()) hook(*camera);
                                      return Value();
                                  }));
                              },
                              [](C& c, const Value& fn) {
                                  if (fn.isNull()) {
                                      c.afterRender = nullptr;
                                      return;
                                  }
                                  // The lambda captures the function value by copy, so it stays
                                  // available for later frames. The call goes through callSafely,
                                  // labelled with the property's name.
                                  c.afterRender = [fn](C& camera) {
                                      const Value arg(static_cast<runtime::Object*>(&camera));
                                      runtime::callSafely(fn, runtime::Args(&arg, 1), "CameraComponent.afterRender");
                                  };
                              });
                          QUENDREL_FIELDS(b, transform, entity, blendSrc, blendDst, screenProjection);
                          QUENDREL_METHODS(b, get_width, set_width, get_height, set_height, get_virtualHeight,
                                           set_virtualHeight, get_virtualWidth, set_virtualWidth, resize,
                                           setViewPositionAndScale);
                          // The six conversions go through convertByName because they write their
                          // result into an object the caller passes.
                          b.methodRaw("screenToViewport", &convertByName<&C::screenToViewport>);
                          b.methodRaw("screenToWorld", &convertByName<&C::screenToWorld>);
                          b.methodRaw("viewportToScreen", &convertByName<&C::viewportToScreen>);
                          b.methodRaw("viewportToWorld", &convertByName<&C::viewportToWorld>);
                          b.methodRaw("worldToScreen", &convertByName<&C::worldToScreen>);
                          b.methodRaw("worldToViewport", &convertByName<&C::worldToViewport>);
                          b.constructor(componentConstructor<CameraComponent>());
                      })

}  // namespace tarnwick::engine::rendering
