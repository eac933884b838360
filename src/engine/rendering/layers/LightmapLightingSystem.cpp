#include "engine/rendering/layers/LightmapLightingSystem.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/gpu/Package.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/ShaderProgram.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/gpu/Texture.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/services/GameServices.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {

using runtime::Value;

namespace {
constexpr const char* kFilteredCompose = "engine/shaders/fragment.lightmaplighting.frag";
constexpr const char* kTexelCompose = "engine/shaders/fragment.lightmaplighting.texel.frag";
constexpr const char* kLiftedCompose = "engine/shaders/fragment.lightmaplighting.lifted.frag";

bool windowSized(const std::unique_ptr<FrameBuffer>& target, int width, int height) {
    return target && target->texture && target->get_width() == width && target->get_height() == height;
}
}  // namespace

LightmapLightingSystem::LightmapLightingSystem()
    : colorWithAlpha(static_cast<float>(util::MathUtils::colorToFloat(255, 255, 255, 255))) {}

LightmapLightingSystem::~LightmapLightingSystem() = default;

void LightmapLightingSystem::init() {
    System::init();
    cameraSystem = runtime::Ref<CameraSystem>(engine->getSystem<CameraSystem>());
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    RenderingContext* context = game ? game->get_context() : nullptr;
    if (!context) return;  // no GL: nothing to compose with
    // The filtered compose is made when a frame first needs it (makeFilteredCompose): a level
    // in a window of its targets' size never does.
    texelShader = context->sharedProgram("engine/shaders/vertex.vert", kTexelCompose);
    texelShader->bind();
    glUniform1i(glGetUniformLocation(texelShader->program, "u_lightmapTexture"), 2);
    texelShader->unbind();
    liftedShader = context->sharedProgram("engine/shaders/vertex.vert", kLiftedCompose);
    liftedShader->bind();
    glUniform1i(glGetUniformLocation(liftedShader->program, "u_heightmapTexture"), 1);
    glUniform1i(glGetUniformLocation(liftedShader->program, "u_lightmapTexture"), 2);
    liftedUniforms_.resolution = glGetUniformLocation(liftedShader->program, "u_resolution");
    liftedUniforms_.cameraScale = glGetUniformLocation(liftedShader->program, "u_cameraScale");
    liftedShader->unbind();
    texelBatch = std::make_unique<SpriteBatch>(*context, 256);
    texelBatch->set_blendingEnabled(false);
    fboUVs = {0, 1, 0, 0, 1, 0, 1, 1};
    fboRenderTransform = geom::Mat23();
    onStageResize(game->get_w(), game->get_h());
    if (game->get_stageResized()) game->get_stageResized()->add<&LightmapLightingSystem::onStageResize>(this);
}

bool LightmapLightingSystem::makeFilteredCompose() {
    if (lightingShader) return true;
    RenderingContext* context = game ? game->get_context() : nullptr;
    if (!context) return false;
    lightingShader = context->sharedProgram("engine/shaders/vertex.vert", kFilteredCompose);
    const GLuint program = lightingShader->program;
    resolutionUniform = glGetUniformLocation(program, "u_resolution");
    heightmapTextureUniform = glGetUniformLocation(program, "u_heightmapTexture");
    lightmapTextureUniform = glGetUniformLocation(program, "u_lightmapTexture");
    cameraScaleUniform = glGetUniformLocation(program, "u_cameraScale");
    spriteBatch = std::make_unique<SpriteBatch>(*context, 2);
    spriteBatch->set_shader(lightingShader.get());
    lightingShader->bind();
    glUniform1i(heightmapTextureUniform, 1);
    glUniform1i(lightmapTextureUniform, 2);
    lightingShader->unbind();
    return true;
}

void LightmapLightingSystem::removeFromEngine(ecs::core::Engine& e) {
    System::removeFromEngine(e);
    if (spriteBatch) spriteBatch->destroy();
    spriteBatch.reset();
    if (texelBatch) texelBatch->destroy();
    texelBatch.reset();
    lightingShader.reset();  // shared: the context keeps them through a scene change
    texelShader.reset();
    liftedShader.reset();
    liftedUniforms_ = {};
    cameraSystem = nullptr;
    resolutionUniform = -1;
    heightmapTextureUniform = -1;
    if (game && game->get_stageResized()) game->get_stageResized()->remove<&LightmapLightingSystem::onStageResize>(this);
}

void LightmapLightingSystem::onStageResize(int width, int height) {
    const float hw = static_cast<float>(width) / 2;
    const float hh = static_cast<float>(height) / 2;
    fboVertices = {-hw, hh, -hw, -hh, hw, -hh, hw, hh};
}

bool LightmapLightingSystem::composesByTexel(const CameraComponent& lights) const {
    const CameraComponent* main = mainCamera.get();
    RenderingContext* context = game ? game->get_context() : nullptr;
    if (!texelCompose || !texelBatch || !main || !context || main->hasVirtualSize()) return false;
    const int w = context->width, h = context->height;
    return main->_width == w && main->_height == h && windowSized(main->frameBuffer, w, h) &&
           windowSized(main->heightmapFrameBuffer, w, h) && windowSized(lights.frameBuffer, w, h);
}

std::string LightmapLightingSystem::composeShaderFor(const CameraComponent& lights) const {
    return composesByTexel(lights) ? kTexelCompose : kFilteredCompose;
}

void LightmapLightingSystem::afterRender(CameraComponent& lights) {
    lights.frameBufferScale = lightmapScale;
    CameraComponent* main = mainCamera.get();
    if (!texelBatch || !main || !main->frameBuffer || !main->heightmapFrameBuffer || !lights.frameBuffer) return;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (composesByTexel(lights))
        composeByTexel(*main, lights);
    else
        composeFiltered(*main, lights);
}

void LightmapLightingSystem::bindPictures(CameraComponent& main, CameraComponent& lights) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, main.heightmapFrameBuffer->texture->id);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, lights.frameBuffer->texture->id);
    glActiveTexture(GL_TEXTURE0);
}

void LightmapLightingSystem::setUniforms(const ComposeUniforms& uniforms, CameraComponent& main) {
    glUniform2f(uniforms.resolution, static_cast<float>(main._width), static_cast<float>(main._height));
    const geom::Vec2 scale = main.transform ? main.transform->get_scale() : geom::Vec2(1, 1);
    glUniform2f(uniforms.cameraScale, static_cast<float>(scale.x), static_cast<float>(scale.y));
}

void LightmapLightingSystem::composeFiltered(CameraComponent& main, CameraComponent& lights) {
    if (!makeFilteredCompose()) return;
    // The window, which the stage's black background has left untouched in a level.
    if (RenderingContext* context = game ? game->get_context() : nullptr) {
        context->clearTarget(0, 0, 0, 1);
    } else {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The quad is the viewport itself: the camera's projection, without its view (the world
    // picture already shows the camera's position and zoom).
    spriteBatch->begin(&main.projectionMatrix, &identityView_);
    bindPictures(main, lights);
    setUniforms({resolutionUniform, cameraScaleUniform}, main);
    spriteBatch->addSprite(main.frameBuffer->texture.get(), fboRenderTransform, fboVertices, fboUVs, colorWithAlpha);
    spriteBatch->end();
}

// The window in rectangles of whole cells of the height map's cover, run by run along each of
// its rows: the covered ones lifted, the others on the floor. Without a cover (a height map no
// pass of this frame accounts for) every pixel is lifted.
void LightmapLightingSystem::composeByTexel(CameraComponent& main, CameraComponent& lights) {
    floorRectangles_.clear();
    liftedRectangles_.clear();
    auto* renderer = engine ? engine->getSystem<RenderSystem>() : nullptr;
    const HeightmapCover* cover = renderer ? renderer->heightmapCoverOf(main) : nullptr;
    const int w = main._width, h = main._height;
    if (!cover || cover->whole || cover->width != w || cover->height != h) {
        liftedRectangles_.push_back({0, 0, w, h});
    } else {
        constexpr int cell = HeightmapCover::kCell;
        for (int row = 0; row < cover->rows; ++row) {
            const int y0 = row * cell, y1 = std::min(h, y0 + cell);
            for (int column = 0; column < cover->columns;) {
                const bool lifted = cover->covered(column, row);
                int end = column + 1;
                while (end < cover->columns && cover->covered(end, row) == lifted) ++end;
                (lifted ? liftedRectangles_ : floorRectangles_).push_back({column * cell, y0, std::min(w, end * cell), y1});
                column = end;
            }
        }
    }
    bindPictures(main, lights);
    // The lifted cells first: the software driver waits for what it has not drawn yet of the
    // frame's targets before a draw that reads them, and once more at the change of shader, for
    // the quads drawn with the first one. Few, the lifted quads are drawn in a moment; the
    // floor, most of the window, is left to draw while the frame goes on.
    drawRectangles(*liftedShader, liftedRectangles_, main);
    drawRectangles(*texelShader, floorRectangles_, main);
}

void LightmapLightingSystem::drawRectangles(ShaderProgram& shader, const std::vector<std::array<int, 4>>& rectangles,
                                            CameraComponent& main) {
    if (rectangles.empty()) return;
    texelBatch->set_shader(&shader);
    texelBatch->begin(&main.projectionMatrix, &identityView_);
    glDisable(GL_BLEND);  // whatever a pass before left on: the quads are opaque
    if (&shader == liftedShader.get()) setUniforms(liftedUniforms_, main);
    const float w = static_cast<float>(main._width), h = static_cast<float>(main._height);
    std::array<float, 8> corners{}, uvs{};
    for (const auto& [x0, y0, x1, y1] : rectangles) {
        const float left = static_cast<float>(x0), bottom = static_cast<float>(y0);
        const float right = static_cast<float>(x1), top = static_cast<float>(y1);
        // The corner order of fboVertices: left-top, left-bottom, right-bottom, right-top.
        corners = {left - w / 2, top - h / 2, left - w / 2, bottom - h / 2, right - w / 2, bottom - h / 2, right - w / 2, top - h / 2};
        uvs = {left / w, top / h, left / w, bottom / h, right / w, bottom / h, right / w, top / h};
        texelBatch->addSprite(main.frameBuffer->texture.get(), fboRenderTransform, corners, uvs, colorWithAlpha);
    }
    texelBatch->end();
}

QUENDREL_DEFINE_CLASS(LightmapLightingSystem, &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<LightmapLightingSystem>& b) {
                          using S = LightmapLightingSystem;
                          QUENDREL_FIELD(b, mainCamera);
                          QUENDREL_METHOD(b, onStageResize);
                          b.methodRaw("afterRender", [](S& s, runtime::Args a) {
                              if (auto* c = runtime::argAt(a, 0).as<CameraComponent>()) s.afterRender(*c);
                              return Value();
                          });
                          b.constructor([](runtime::Args) { return runtime::make<LightmapLightingSystem>(); });
                      })

// --- Light source -------------------------------------------------------------------------

LightSourceComponent::LightSourceComponent() : color(runtime::newArray({1.0, 1.0, 1.0, 1.0})) {}

std::string LightSourceComponent::toString() const { return "Light \"" + runtime::toString(color) + "\""; }

QUENDREL_DEFINE_CLASS(LightSourceComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<LightSourceComponent>& b) {
                          QUENDREL_FIELDS(b, falloff, color);
                          b.constructor(componentConstructor<LightSourceComponent>());
                      })

}  // namespace tarnwick::engine::rendering
