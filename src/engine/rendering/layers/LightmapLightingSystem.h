// Composes the final picture of a lit scene from three off-screen pictures drawn earlier in
// the frame: the world as the main camera saw it (its frame buffer), the height map of the
// same view (its height-map frame buffer) and the lightmap that the lights camera drew into
// its own frame buffer. `afterRender` (the lights camera's hook) clears the window and draws
// one quad over the main camera's view with the world picture, through the lighting shader
// "engine/shaders/fragment.lightmaplighting.frag", which combines the three.
//
// The system does not wire itself: the level gives the lights camera an `afterRender` that
// calls this one's, and sets `mainCamera` (a camera with `renderToTexture` and
// `renderHeightmap`). Priority 16; no per-frame work of its own. The quad follows the stage
// size through the stage-resize signal and is drawn with the main camera's projection alone,
// so it covers the viewport wherever the camera stands and whatever its zoom.
//
// Where the three pictures have one texel per window pixel (targets of the window's size, the
// main camera's viewport the whole window), the compose reads them texel by texel: the same
// picture at a fraction of the driver's fill. The height map is read only in the cells of the
// window that the render system's height-map pass drew into (RenderSystem::heightmapCoverOf),
// through "engine/shaders/fragment.lightmaplighting.lifted.frag"; the rest of the window, where
// it is black, through "engine/shaders/fragment.lightmaplighting.texel.frag", which reads the
// world and the light under it alone. Both are opaque (they give what the filtered compose
// blends over black), so the window is not cleared under them. Elsewhere (smaller targets, a
// design resolution) the compose filters all three and is blended over the cleared window.
//
// LightSourceComponent is the data of a light (colour and falloff), set from definitions.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ecs/Component.h"
#include "ecs/core/System.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/fwd.h"
#include "engine/rendering/gpu/fwd.h"
#include "geom/Mat23.h"

namespace tarnwick::engine::rendering {

class LightmapLightingSystem : public ecs::core::System {
    QUENDREL_CLASS(LightmapLightingSystem)
public:
    LightmapLightingSystem();
    ~LightmapLightingSystem() override;

    int getSystemPriority() override { return 16; }
    // Makes the texel compose's shaders and batch, sizes the quad to the stage and subscribes
    // to stage resizes. The filtered compose's shader and batch come with the first frame that
    // composes filtered.
    void init() override;
    // Releases the shader and the batch and unsubscribes; `mainCamera` stays.
    void removeFromEngine(ecs::core::Engine& engine) override;

    // The quad's corners for a stage of width × height pixels, centred on the view.
    virtual void onStageResize(int width, int height);
    // Draws the lit picture into the window. `lights` is the camera whose frame buffer holds
    // the lightmap. Draws nothing while a picture it needs is missing.
    virtual void afterRender(CameraComponent& lights);

    // Whether the compose for this lights camera reads texel by texel (see above).
    bool composesByTexel(const CameraComponent& lights) const;
    // The asset path of the fragment shader that compose uses.
    std::string composeShaderFor(const CameraComponent& lights) const;

    runtime::Ref<CameraComponent> mainCamera;  // set by the level
    std::unique_ptr<SpriteBatch> spriteBatch;  // 2 quads, drawing with lightingShader; null before it is needed
    // The context's shared programs (RenderingContext::sharedProgram), kept from scene to scene.
    std::shared_ptr<ShaderProgram> lightingShader;  // the filtered compose; null before it is needed
    std::shared_ptr<ShaderProgram> texelShader;     // the compose texel by texel, on the floor
    std::shared_ptr<ShaderProgram> liftedShader;    // and where the height map may lift a surface
    std::unique_ptr<SpriteBatch> texelBatch;      // the quads of the compose texel by texel
    // A setting: false composes every frame through lightingShader (the pictures compare).
    bool texelCompose = true;
    geom::Mat23 fboRenderTransform;  // identity
    std::array<float, 8> fboVertices{};
    std::array<float, 8> fboUVs{0, 1, 0, 0, 1, 0, 1, 1};
    int resolutionUniform = -1;
    int heightmapTextureUniform = -1;
    int lightmapTextureUniform = -1;
    int cameraScaleUniform = -1;
    runtime::Ref<CameraSystem> cameraSystem;
    float colorWithAlpha;  // opaque white, packed
    // The lightmap's size as a fraction of the view (a setting, 1 by default): the lights are
    // soft, and a smaller lightmap stretched over the picture costs a fraction of the fill.
    // Handed to the lights camera at each pass; its buffer follows from the next frame on.
    double lightmapScale = 1.0;

private:
    // The uniforms of one compose shader.
    struct ComposeUniforms {
        int resolution = -1, cameraScale = -1;
    };
    // The filtered compose's shader, uniforms and batch, made once; false without GL.
    bool makeFilteredCompose();
    void composeFiltered(CameraComponent& main, CameraComponent& lights);
    void composeByTexel(CameraComponent& main, CameraComponent& lights);
    void bindPictures(CameraComponent& main, CameraComponent& lights);
    void setUniforms(const ComposeUniforms& uniforms, CameraComponent& main);
    // The quads of the window's rectangles (pixels from its bottom-left corner: x0, y0, x1, y1)
    // through the texel batch with the shader.
    void drawRectangles(ShaderProgram& shader, const std::vector<std::array<int, 4>>& rectangles,
                        CameraComponent& main);

    ComposeUniforms liftedUniforms_;
    std::vector<std::array<int, 4>> floorRectangles_, liftedRectangles_;  // scratch of composeByTexel
    util::Mat4 identityView_ = util::MathUtils::createMat4();
};

class LightSourceComponent : public Component {
    QUENDREL_CLASS(LightSourceComponent)
public:
    LightSourceComponent();
    // "Light \"" followed by the colour array's text and "\"".
    std::string toString() const override;

    double falloff = 1.0;
    runtime::Value color;  // [red, green, blue, alpha], 0..1 each; [1, 1, 1, 1] by default
};

}  // namespace tarnwick::engine::rendering
