/*
 * Measures how brightly sight targets are lit by drawing the light layer into a grid of small
 * off-screen buffers and reading back one texel per target. Setup builds two grids of equal shape.
 * On a measurement frame `update` first reads from the read grid, then `afterRender` swaps the
 * roles and draws the lights into the other one. Both depend on the same `updateCount`, which only
 * `update` advances, so the update has to come before the render in a frame. Without a rendering
 * context there is no grid and the targets keep their values.
 */
#include "engine/game/FieldOfViewMarkerVisibilitySystem.h"

#include <epoxy/gl.h>

#include <cmath>

#include "engine/physics/Package.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/layers/Layer.h"
#include "engine/services/GameServices.h"

namespace tarnwick::engine::game {

using rendering::FrameBuffer;
using rendering::Image;
using rendering::SpriteBatch;

// Registered under the physics package name, although the C++ class lives in the game namespace.
QUENDREL_DEFINE_CLASS(FieldOfViewMarkerVisibilitySystem,
                      runtime::detail::packagedName(physics::kPackage, "FieldOfViewMarkerVisibilitySystem"),
                      &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<FieldOfViewMarkerVisibilitySystem>& b) {
                          QUENDREL_FIELDS(b, updateEveryNthFrame, updateCount, width, height, frameBufferSize,
                                          frameBufferSizeInWorld, frameBufferScaleFactor, horizontalFBCount,
                                          verticalFBCount, defaultCameraScaleX, defaultCameraScaleY,
                                          cameraOrigoWorldX, cameraOrigoWorldY, even);
                          b.constructor([](runtime::Args) {
                              return runtime::make<FieldOfViewMarkerVisibilitySystem>();
                          });
                      })

FieldOfViewMarkerVisibilitySystem::FieldOfViewMarkerVisibilitySystem() = default;
// Defined here because the header sees only forward declarations of the buffer and batch types,
// and `unique_ptr` needs the complete type to delete them.
FieldOfViewMarkerVisibilitySystem::~FieldOfViewMarkerVisibilitySystem() = default;

void FieldOfViewMarkerVisibilitySystem::init() {
    ListIteratingSystemOf::init();
    pixel = {};
}

void FieldOfViewMarkerVisibilitySystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    releaseGrid();
}

void FieldOfViewMarkerVisibilitySystem::releaseGrid() {
    // The GPU objects are destroyed explicitly before their owners let go of them.
    if (spriteBatch) spriteBatch->destroy();
    spriteBatch.reset();
    for (Grid* set : {&fbs, &fbs2})
        for (auto& row : *set)
            for (auto& fb : row) fb->destroy();
    fbs.clear();
    fbs2.clear();
    // The column and row counts keep their old values, so a null `readFbs` is what stops
    // `getRGBBrightness` from indexing the emptied grids.
    readFbs = writeFbs = nullptr;
}

void FieldOfViewMarkerVisibilitySystem::setupRenderAllLightsToFBs(int w, int h, int scaleX, int scaleY,
                                                                 rendering::Layer* layer) {
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    rendering::RenderingContext* context = game ? game->get_context() : nullptr;
    // Runs before the context check, so a call without a context still drops the previous grid.
    releaseGrid();
    if (!context) return;  // no GL: nothing is measured, every target keeps its light level
    width = w;
    height = h;
    defaultCameraScaleX = scaleX;
    defaultCameraScaleY = scaleY;
    lightLayer = layer;
    // Rounds up so that a partly filled buffer still counts: a width of 5000 gives (5000 + 4095) /
    // 4096 = 2 columns, and 4096 gives exactly 1.
    horizontalFBCount = (w + frameBufferSize - 1) / frameBufferSize;
    verticalFBCount = (h + frameBufferSize - 1) / frameBufferSize;
    // An integer division, so `scaleX` must not be 0; at 32 pixels per unit a buffer spans 128
    // units. The same span is used for the rows.
    frameBufferSizeInWorld = frameBufferSize / scaleX;
    // The camera looks at the centre of the first buffer. With a span of 128 that is (64, -64),
    // since the level extends towards negative y.
    cameraOrigoWorldX = static_cast<int>(frameBufferSizeInWorld * 0.5);
    cameraOrigoWorldY = static_cast<int>(-frameBufferSizeInWorld * 0.5);
    // Each target starts opaque black, cleared so on the GL side (no picture of it is kept).
    const int side = frameBufferSize / frameBufferScaleFactor;
    const auto target = [&] {
        return std::make_unique<FrameBuffer>(*context, Image::sizeOnly(side, side), rendering::RenderingContext::opaque(0));
    };
    for (int row = 0; row < verticalFBCount; ++row) {
        fbs.emplace_back();
        fbs2.emplace_back();
        for (int column = 0; column < horizontalFBCount; ++column) {
            fbs.back().push_back(target());
            fbs2.back().push_back(target());
        }
    }
    // With `even` still false, the first render makes `fbs` the read grid and draws into `fbs2`.
    writeFbs = &fbs;
    readFbs = &fbs2;
    spriteBatch = std::make_unique<SpriteBatch>(*context, 32);
    // The batch is sized in level pixels (4096), not in texels (256), to match a camera scale
    // given in pixels per unit.
    spriteBatch->resize(frameBufferSize, frameBufferSize);
    frameBufferCameraScale = geom::Vec2(scaleX, scaleY);
    frameBufferCameraPosition = geom::Vec2(0, 0);
}

void FieldOfViewMarkerVisibilitySystem::update(double) {
    ++updateCount;
    // The count runs on even when no grid exists. `updateEveryNthFrame` must not be 0, as it is
    // the divisor.
    if (!measuring()) return;
    for (FieldOfViewMarkerNode* node : nodes()) {
        if (!node->marker->calculateBrightness) continue;
        const geom::Vec2 at = node->transform->get_position();
        if (const auto light = getRGBBrightness(at.x, at.y)) node->marker->rgbBrightness = *light;
    }
}

// World point to texel, at scale 32: x = 150 gives pixel 4800, which is column 1, and the
// remainder 704 / 16 is texel 44. Rows work the same way from the absolute y.
std::optional<double> FieldOfViewMarkerVisibilitySystem::getRGBBrightness(double x, double y) {
    y = std::abs(y);
    const double px = defaultCameraScaleX * x, py = defaultCameraScaleY * y;
    // Written as negated comparisons so that NaN is turned away along with negative values.
    if (!readFbs || !(px >= 0) || !(py >= 0)) return std::nullopt;
    const double column = std::trunc(px / frameBufferSize), row = std::trunc(py / frameBufferSize);
    // Compared while still doubles, so a far-off point is rejected before any cast to an integer
    // index.
    if (column >= horizontalFBCount || row >= verticalFBCount) return std::nullopt;
    const int texelX = static_cast<int>(std::fmod(px, frameBufferSize) / frameBufferScaleFactor);
    const int texelY = static_cast<int>(std::fmod(py, frameBufferSize) / frameBufferScaleFactor);
    FrameBuffer& fb = *(*readFbs)[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    if (!fb.readPixel(texelX, texelY, pixel)) return std::nullopt;
    return (pixel[0] + pixel[1] + pixel[2]) / 768.0;
}

void FieldOfViewMarkerVisibilitySystem::afterRender(rendering::CameraComponent& camera) {
    if (!measuring() || !spriteBatch || !lightLayer) return;
    // The loops below move the camera, so each measurement starts again at the first buffer.
    frameBufferCameraPosition = geom::Vec2(cameraOrigoWorldX, cameraOrigoWorldY);
    spriteBatch->setViewPositionAndScale(frameBufferCameraPosition, frameBufferCameraScale);
    spriteBatch->setBlendFunction(camera.blendSrc, camera.blendDst);
    spriteBatch->begin();
    // The grid drawn last time becomes readable and the other is overwritten. This update has
    // already read its values, so the swap takes effect at the next measurement.
    readFbs = writeFbs;
    writeFbs = even ? &fbs : &fbs2;
    for (int i = 0; i < verticalFBCount; ++i) {
        for (int j = 0; j < horizontalFBCount; ++j) {
            FrameBuffer& fb = *(*writeFbs)[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            fb.begin();
            // A target the lights did not reach last time is black already.
            fb.context->clearTarget(0, 0, 0, 1);
            lightLayer->render(*spriteBatch);
            // Pushes the queued sprites out while this buffer is still bound; later they would
            // land in the next one.
            spriteBatch->flush();
            fb.end();
            if (j + 1 < horizontalFBCount) {
                frameBufferCameraPosition.x += frameBufferSizeInWorld;
                spriteBatch->setViewPositionAndScale(frameBufferCameraPosition, frameBufferCameraScale);
            }
        }
        if (i + 1 < verticalFBCount) {
            // Returns to the first column and goes one row down: with a span of 128, row 1 is
            // centred at y = -64 - 128 = -192.
            frameBufferCameraPosition =
                geom::Vec2(cameraOrigoWorldX, cameraOrigoWorldY - frameBufferSizeInWorld * (i + 1));
            spriteBatch->setViewPositionAndScale(frameBufferCameraPosition, frameBufferCameraScale);
        }
    }
    spriteBatch->end();
    even = !even;
}

}  // namespace tarnwick::engine::game
