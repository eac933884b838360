#include "engine/rendering/layers/LightmapLightingSystem.h"

#include <epoxy/gl.h>

#include "ecs/core/Engine.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/gpu/Package.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/ShaderProgram.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/gpu/Texture.h"
#include "engine/services/GameServices.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {

using runtime::Value;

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
    lightingShader = std::make_unique<ShaderProgram>(context, "engine/shaders/vertex.vert",
                                                     "engine/shaders/fragment.lightmaplighting.frag");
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
    fboUVs = {0, 1, 0, 0, 1, 0, 1, 1};
    fboRenderTransform = geom::Mat23();
    onStageResize(game->get_w(), game->get_h());
    if (game->get_stageResized()) game->get_stageResized()->add<&LightmapLightingSystem::onStageResize>(this);
}

void LightmapLightingSystem::removeFromEngine(ecs::core::Engine& e) {
    System::removeFromEngine(e);
    if (spriteBatch) spriteBatch->destroy();
    spriteBatch.reset();
    if (lightingShader) lightingShader->destroy();
    lightingShader.reset();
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

void LightmapLightingSystem::afterRender(CameraComponent& lights) {
    lights.frameBufferScale = lightmapScale;
    CameraComponent* main = mainCamera.get();
    if (!spriteBatch || !main || !main->frameBuffer || !main->heightmapFrameBuffer || !lights.frameBuffer) return;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The window, which the stage's black background has left untouched in a level.
    if (RenderingContext* context = game ? game->get_context() : nullptr) {
        context->clearTarget(0, 0, 0, 1);
    } else {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The quad is the viewport itself: the camera's projection, without its view (the world
    // picture already shows the camera's position and zoom).
    spriteBatch->begin(&main->projectionMatrix, &identityView_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, main->heightmapFrameBuffer->texture->id);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, lights.frameBuffer->texture->id);
    glActiveTexture(GL_TEXTURE0);
    glUniform2f(resolutionUniform, static_cast<float>(main->_width), static_cast<float>(main->_height));
    const geom::Vec2 scale = main->transform ? main->transform->get_scale() : geom::Vec2(1, 1);
    glUniform2f(cameraScaleUniform, static_cast<float>(scale.x), static_cast<float>(scale.y));
    spriteBatch->addSprite(main->frameBuffer->texture.get(), fboRenderTransform, fboVertices, fboUVs, colorWithAlpha);
    spriteBatch->end();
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
