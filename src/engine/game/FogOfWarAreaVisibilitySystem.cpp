// The fog-of-war area renderer as a system: its resources, the frame that fills the fog
// buffer, and the composition of a camera's picture through the fog shader.
#include "engine/game/FogOfWarAreaVisibilitySystem.h"

#include <epoxy/gl.h>

#include <cstdint>

#include "ecs/core/Engine.h"
#include "engine/game/Package.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/ShaderProgram.h"
#include "engine/rendering/gpu/Texture.h"
#include "engine/rendering/gpu/TriangleBatch.h"
#include "engine/rendering/layers/LineCanvas.h"
#include "engine/services/GameServices.h"
#include "platform/DisplayObjectContainer.h"
#include "runtime/Assets.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::game {

using rendering::FrameBuffer;
using rendering::Image;
using rendering::ShaderProgram;
using rendering::Texture;

namespace {
// Setup, a per-frame pass and a camera hook share one fog buffer. `init` collects the ray target
// points first and creates the GPU objects last, so without a rendering context the system still
// follows its observers. `update` paints each observer's visible area into `fogFBO` through
// `triangleBatch`; `afterRender` then samples that buffer while drawing the camera's own picture,
// so it shows whatever the last `update` left there. The drawing paths stop at `ready()` until
// both shaders and the buffer exist. `removeFromEngine` disconnects the target list before it
// frees the GPU objects.
constexpr const char* kVertexShader = "engine/shaders/vertex.vert";
constexpr const char* kNormalFragment = "engine/shaders/fragment.browser.frag";
constexpr const char* kFogFragment = "engine/shaders/fragment.fow.frag";
// Half of the default fog buffer's extent: 1024 pixels × 8 units = 8192, so ±4096. It does not
// follow a changed `fboScaleFactor` or `fboSize`.
constexpr double kCorner = 4096;  // the far corners every observer casts to

// Builds a square image of four bytes per pixel in the order red, green, blue, alpha. The casts
// keep the low eight bits of each shift, so 0x123456 gives 0x12, 0x34, 0x56. A transparent image
// keeps its colour and only has alpha 0. `side` is widened before multiplying, so the byte count
// is not computed in `int`.
std::shared_ptr<Image> filledImage(int side, std::uint32_t rgb, bool transparent) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<std::uint8_t>(rgb >> 16);
        pixels[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
        pixels[i + 2] = static_cast<std::uint8_t>(rgb);
        pixels[i + 3] = transparent ? 0 : 255;
    }
    return std::make_shared<Image>(side, side, std::move(pixels));
}
}  // namespace

QUENDREL_DEFINE_CLASS(FogOfWarAreaVisibilitySystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<FogOfWarAreaVisibilitySystem>& b) {
                          QUENDREL_FIELDS(b, rayCollisionGroup, rayCollisionTargets, fboSize, fboScaleFactor,
                                          fboInitialColor, draw, wasBlendEnabled, halfFovInRad, halfNearFovInRad,
                                          fogTextureUniform, resolutionUniform, normalR, normalG, normalB);
                          QUENDREL_METHODS(b, processRayTargetPoints, debugDrawFBOToScreen, rgbToHex);
                          b.constructor([](runtime::Args a) {
                              return runtime::make<FogOfWarAreaVisibilitySystem>(runtime::fromValue<int>(runtime::argAt(a, 0)),
                                                                                 runtime::fromValue<int>(runtime::argAt(a, 1)));
                          });
                      })

FogOfWarAreaVisibilitySystem::FogOfWarAreaVisibilitySystem(int group, int targets)
    : rayCollisionGroup(group),
      rayCollisionTargets(targets),
      colorWithAlpha(static_cast<float>(util::MathUtils::colorToFloat(255, 255, 255, 255))) {
    ray.direction = Vec2(0, 1);
}

// Covers a system destroyed without having been removed from its engine; after a removal the
// pointers are already null and nothing is left to do. It is defined here because the `unique_ptr`
// members need their complete types, which the header only forward declares.
FogOfWarAreaVisibilitySystem::~FogOfWarAreaVisibilitySystem() { releaseResources(); }

// --- Life in the engine -------------------------------------------------------------------

void FogOfWarAreaVisibilitySystem::init() {
    ListIteratingSystemOf::init();
    if (!engine) return;
    physicsSystem = engine->getSystem<physics::PhysicsSystem>();
    cameraSystem = engine->getSystem<rendering::CameraSystem>();
    // The corners go straight into the list rays are cast to, clockwise from the upper left, so
    // there are far targets even when no entity supplies a point.
    for (const Vec2 corner : {Vec2(-kCorner, kCorner), Vec2(kCorner, kCorner), Vec2(kCorner, -kCorner),
                              Vec2(-kCorner, -kCorner)})
        dedupedRayTargetPoints.push_back(corner);
    rayTargetNodes = engine->getNodeList(FOWRayTargetNode::nodeClass());
    // The signals only report later additions, so the nodes already in the list are passed to the
    // same handler by hand first.
    for (ecs::core::Node* n = rayTargetNodes->head; n; n = n->next) rayTargetNodeAdded(n);
    rayTargetNodes->nodeAdded.add<&FogOfWarAreaVisibilitySystem::rayTargetNodeAdded>(this);
    rayTargetNodes->nodeRemoved.add<&FogOfWarAreaVisibilitySystem::rayTargetNodeRemoved>(this);
    interactionFilter = physics::kit::InteractionFilter{};
    interactionFilter->collisionGroup = rayCollisionGroup;
    interactionFilter->collisionMask = rayCollisionTargets;

    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    rendering::RenderingContext* context = game ? game->get_context() : nullptr;
    if (!context) return;  // no GL: observers are followed, nothing is drawn
    // Created before the shaders are loaded, so the debug canvas exists even when the fog shaders
    // fail.
    debugCanvas = std::make_unique<rendering::LineCanvas>(context);
    if (container) container->addChild(*debugCanvas);
    normalShader = loadShader(kNormalFragment);
    fowShader = loadShader(kFogFragment);
    // One of the two may have loaded; `ready()` asks for both and for the buffer, so the drawing
    // stays off.
    if (!normalShader || !fowShader) return;
    // GL answers -1 for a uniform the linked program does not use, and ignores later writes to
    // location -1.
    fogTextureUniform = glGetUniformLocation(fowShader->program, "u_fogTexture");
    resolutionUniform = glGetUniformLocation(fowShader->program, "u_resolution");
    triangleBatch = std::make_unique<rendering::TriangleBatch>(*context, 128);
    spriteBatch = std::make_unique<rendering::SpriteBatch>(*context, 2);
    spriteBatch->set_shader(normalShader.get());
    fogFBO = std::make_unique<FrameBuffer>(*context, filledImage(fboSize, static_cast<std::uint32_t>(fboInitialColor), true));
    // With 1024 pixels h is 512: the corners run from the upper left counter-clockwise, and the
    // texture coordinates follow in the same order, with v = 0 at the bottom.
    const auto h = static_cast<float>(fboSize * 0.5);
    fboVertices = {-h, h, -h, -h, h, -h, h, h};
    fboUVs = {0, 1, 0, 0, 1, 0, 1, 1};
    fboPosition = Vec2(0, 0);
    // The two scales are inverses. Painting uses 1/8, so world x = 4096 lands at 512, the buffer's
    // edge; drawing the quad back uses 8, so its ±512 become ±4096 world units.
    fboScale = Vec2(1 / fboScaleFactor, 1 / fboScaleFactor);
    fboRenderTransform = geom::Mat23::scaling(fboScaleFactor, fboScaleFactor);
    fogTexture = std::make_unique<Texture>(*context, filledImage(fboSize, 0xFFFFFF, false), Texture::LINEAR,
                                           Texture::LINEAR, Texture::CLAMP_TO_EDGE, Texture::CLAMP_TO_EDGE, false,
                                           Texture::RGBA, Texture::UNSIGNED_BYTE);
}

// A shader that is missing or does not build is traced with its file and gives none.
std::unique_ptr<ShaderProgram> FogOfWarAreaVisibilitySystem::loadShader(const char* fragmentPath) {
    // `game` is used unchecked: `init` calls this only after it has obtained a context from it.
    rendering::RenderingContext* context = game->get_context();
    for (const char* path : {kVertexShader, fragmentPath}) {
        if (!runtime::assets::exists(path)) {
            runtime::trace::write(std::string("FogOfWarAreaVisibilitySystem: missing shader ") + path);
            return nullptr;
        }
    }
    // Only a `runtime::Failure` becomes a null result; any other exception passes on through
    // `init`.
    try {
        return std::make_unique<ShaderProgram>(context, kVertexShader, fragmentPath);
    } catch (const runtime::Failure& failure) {
        runtime::trace::write(std::string("FogOfWarAreaVisibilitySystem: shader ") + fragmentPath +
                              " does not build: " + failure.what());
        return nullptr;
    }
}

void FogOfWarAreaVisibilitySystem::removeFromEngine(ecs::core::Engine& e) {
    // The list is shared and may outlive this system, so handlers bound to `this` must come off
    // before the reference is dropped. It is null when `init` found no engine.
    if (rayTargetNodes) {
        rayTargetNodes->nodeAdded.remove<&FogOfWarAreaVisibilitySystem::rayTargetNodeAdded>(this);
        rayTargetNodes->nodeRemoved.remove<&FogOfWarAreaVisibilitySystem::rayTargetNodeRemoved>(this);
        rayTargetNodes.reset();
    }
    // The container was given a reference to the canvas, so the canvas leaves it before being
    // destroyed.
    if (debugCanvas && container) container->removeChild(*debugCanvas);
    debugCanvas.reset();
    ListIteratingSystemOf::removeFromEngine(e);
    releaseResources();
    fboVertices.clear();
    fboUVs.clear();
    physicsSystem = nullptr;
    cameraSystem = nullptr;
    interactionFilter.reset();
    fogTextureUniform = resolutionUniform = -1;
}

// Each pointer is tested, destroyed and reset, so a second run does nothing. The shaders are
// looped over by address because a `unique_ptr` cannot be copied into the list.
void FogOfWarAreaVisibilitySystem::releaseResources() {
    if (triangleBatch) triangleBatch->destroy();
    if (spriteBatch) spriteBatch->destroy();
    triangleBatch.reset();
    spriteBatch.reset();
    for (auto* shader : {&normalShader, &fowShader}) {
        if (*shader) (*shader)->destroy();
        shader->reset();
    }
    if (fogFBO) fogFBO->destroy();
    fogFBO.reset();
    if (fogTexture) fogTexture->destroy();
    fogTexture.reset();
}

void FogOfWarAreaVisibilitySystem::nodeAdded(FOWNode* n) { setupForFOW(*n->fov, *n->transform); }

// Drops what was cached for the observer. The previous position is emptied and not set to zero, as
// the origin is a real position.
void FogOfWarAreaVisibilitySystem::nodeRemoved(FOWNode* n) {
    FieldOfViewComponent& fov = *n->fov;
    fov.rayTargetPointsCulled = {};
    fov.rayTargetPoints = {};
    fov.rayTargetPointsDefault = {};
    fov.previousRayCastPosition.reset();
    fov.previousRayCastRotation = 0;
}

// --- The frame ----------------------------------------------------------------------------

void FogOfWarAreaVisibilitySystem::update(double) {
    if (!draw) return;
    // Comes before the `ready()` test, so old debug lines vanish even when no fog can be drawn.
    if (debugCanvas) debugCanvas->clear();
    if (!ready()) return;
    // Read before the pass can change it; the early returns above therefore have nothing to
    // restore.
    wasBlendEnabled = glIsEnabled(GL_BLEND) == GL_TRUE;
    fogFBO->begin();
    glClearColor(0, 0, 0, 0);
    // `glClear` obeys the colour mask: a pixel (200, 50, 0, 255) becomes (0, 50, 0, 255). The full
    // mask must return before drawing, or the triangles would write red only.
    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);  // the other channels keep what was written
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    triangleBatch->resize(fboSize, fboSize);
    triangleBatch->setViewPositionAndScale(fboPosition, fboScale);
    triangleBatch->begin();
    // Without this, observers drawn in the previous frame would count as already drawn and be
    // skipped.
    drawnThisFrame_.clear();
    for (FOWNode* n : nodes()) {
        node = n;
        drawNodeFOVToFBO(*n->fov, fogTexture.get());
    }
    node = nullptr;
    // The batch ends before the buffer does, so that triangles it still holds go into the fog
    // buffer.
    triangleBatch->end();
    fogFBO->end();
    if (wasBlendEnabled)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

// --- The composition ----------------------------------------------------------------------

void FogOfWarAreaVisibilitySystem::afterRender(rendering::CameraComponent& camera) {
    if (!ready() || !camera.frameBuffer) return;
    spriteBatch->set_shader(fowShader.get());
    spriteBatch->begin(&camera.projectionMatrix, &camera.viewMatrix);
    glActiveTexture(GL_TEXTURE1);
    // `glUniform` calls write to the program in use, hence their place after the batch has begun
    // with the fog shader.
    glUniform1i(fogTextureUniform, 1);
    glBindTexture(GL_TEXTURE_2D, fogFBO->texture ? fogFBO->texture->id : 0);
    glActiveTexture(GL_TEXTURE0);
    glUniform2f(resolutionUniform, static_cast<float>(camera.get_width()), static_cast<float>(camera.get_height()));
    // The texture is the camera's picture, but the quad is the fog buffer's, scaled to its world
    // extent.
    spriteBatch->addSprite(camera.frameBuffer->texture.get(), fboRenderTransform, fboVertices, fboUVs, colorWithAlpha);
    spriteBatch->end();
    // Leaves unit 1 empty, so the fog texture is not bound for sampling while the next `update`
    // renders into it.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

// Shows the raw fog buffer through the plain shader. The view comes from the current camera's
// size, position and scale, where `afterRender` takes the camera's matrices.
void FogOfWarAreaVisibilitySystem::debugDrawFBOToScreen() {
    rendering::CameraComponent* camera = cameraSystem ? cameraSystem->current.get() : nullptr;
    if (!camera || !ready() || !camera->transform) return;
    spriteBatch->set_shader(normalShader.get());
    spriteBatch->resize(camera->get_width(), camera->get_height());
    spriteBatch->setViewPositionAndScale(camera->transform->get_position(), camera->transform->get_scale());
    spriteBatch->begin();
    spriteBatch->addSprite(fogFBO->texture.get(), fboRenderTransform, fboVertices, fboUVs, colorWithAlpha);
    spriteBatch->end();
}

// --- Debug drawings ------------------------------------------------------------------------

void FogOfWarAreaVisibilitySystem::debugDrawRays(const std::vector<RayTargetPoint>& points) {
    rendering::CameraComponent* camera = cameraSystem ? cameraSystem->current.get() : nullptr;
    if (!camera || !debugCanvas) return;
    Vec2 eye, target;
    camera->worldToScreen(eye, eyePosition);
    debugCanvas->lineStyle(1, 0x0000FF, 0.75);
    int c = 255;
    for (const RayTargetPoint& p : points) {
        if (p.draw && !p.discard) {
            // Only drawn rays count. For the first, c - 255 is -5; shifted as unsigned and cut to
            // 24 bits, it gives 0xFFFB00, the sign bits filling red. The second gives 0xFFF600.
            // After 51 drawn rays green has come down to 1, and the next starts again at 252.
            c -= 5;
            // Red, with green falling from 251 as more rays are drawn: yellow towards red.
            const std::uint32_t bits = (static_cast<std::uint32_t>(c - 255) << 8) | (static_cast<std::uint32_t>(c) << 16);
            debugCanvas->lineStyle(1, static_cast<int>(bits & 0xFFFFFF), 0.75);
        } else {
            debugCanvas->lineStyle(1, 0x222222, 1.0);
        }
        // Target points are relative to the eye, so the eye is added back before the conversion to
        // screen pixels.
        camera->worldToScreen(target, p.point + eyePosition);
        debugCanvas->moveTo(eye.x, eye.y);
        debugCanvas->lineTo(target.x, target.y);
    }
}

void FogOfWarAreaVisibilitySystem::debugDrawNormal(const Vec2& point, const physics::kit::RayResult& hit,
                                                   const Vec2& origin) {
    rendering::CameraComponent* camera = cameraSystem ? cameraSystem->current.get() : nullptr;
    if (!camera || !debugCanvas) return;
    const Vec2 s = point + origin;
    Vec2 from, to;
    camera->worldToScreen(from, s);
    debugCanvas->moveTo(from.x, from.y);
    // The counter is a member and carries over between calls and frames: from zero, the first call
    // draws in 0x000A00 and the second in 0x001400.
    normalG += 10;
    debugCanvas->lineStyle(1, (((normalR << 8) | normalG) << 8 | normalB) & 0xFFFFFF, 0.75);
    runtime::trace::write(hit.normal.toString());
    // The normal is added in world units and then converted, so the line's length on screen
    // follows the camera's scale.
    camera->worldToScreen(to, s + hit.normal);
    debugCanvas->lineTo(to.x, to.y);
}

}  // namespace tarnwick::engine::game
