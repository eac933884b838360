// Draws the scene once per frame (priority 15: after the systems that prepare sprites and
// cameras, before lighting and the drawn overlays).
//
// It owns the render layers (layer number -> RenderLayer: a Layer of sprites, or a system
// of the scene registered under a number by the layer table's "system" key), a sprite batch
// of 256 quads every layer of a camera draws into, and one for the height-map pass. Per
// frame, for every camera in depth order: the target (screen or the camera's frame buffer),
// viewport and black bars for a design resolution, the clear, then each listed layer's
// colour pass into the one open batch (ended around a layer whose settings ask for it), the
// height-map pass into the camera's height-map frame buffer, and the camera's `afterRender`
// hook, once, with the window as the target again.
//
// It is also the list-iterating system over render nodes: an entity with a sprite and a
// transform joins the layer of its sprite's `layer` number when it enters the engine (if the
// sprite finds its atlas) and leaves it when it leaves; a sprite whose `layer` changes is
// drawn in its old layer until the end of the frame and in its new layer from the next.
//
// Culling is per camera: each camera keeps its own cull rectangle, recomputed only when its
// transform changed or its viewport was resized; layers test a sprite again only when that
// camera changed or the sprite moved.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/fwd.h"
#include "engine/rendering/gpu/fwd.h"
#include "engine/rendering/layers/HeightmapCover.h"
#include "engine/rendering/layers/RenderLayer.h"
#include "engine/rendering/layers/fwd.h"

namespace tarnwick::engine::rendering {

class RenderSystem : public ecs::tools::ListIteratingSystemOf<RenderNode> {
    QUENDREL_CLASS(RenderSystem)
public:
    RenderSystem();
    ~RenderSystem() override;

    int getSystemPriority() override { return 15; }
    void addToEngine(ecs::core::Engine& engine, GameServices* game, platform::DisplayObjectContainer* container) override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    // Links the camera system and registers the layer table's system layers.
    void init() override;
    void update(double time) override;
    void nodeAdded(RenderNode* node) override;
    void nodeRemoved(RenderNode* node) override;

    // Listener of the game's stage-resize signal: clears to the current camera's background
    // (white without one).
    virtual void onStageResized(int width, int height);
    // Clears the colour buffer of the bound target to a 0xRRGGBB colour.
    virtual void clear(int color);
    // Re-initialises every sprite of the named atlas (a reloaded sheet).
    virtual void updateSpritesUsingSheet(std::string_view sheetName);
    // A new sprite layer under the number, replacing what was there.
    virtual RenderLayer* addLayer(int layerIndex);
    virtual RenderLayer* findLayer(int layerIndex, bool create = false);
    // Where the camera's last height-map pass drew (HeightmapCover.h); null for a camera the
    // renderer has not drawn or whose height map it does not draw.
    const HeightmapCover* heightmapCoverOf(const CameraComponent& camera) const;

    std::unique_ptr<SpriteBatch> defaultSpriteBatch;    // while in an engine with a GL context
    std::unique_ptr<SpriteBatch> heightmapSpriteBatch;
    runtime::Ref<CameraSystem> cameraSystem;  // set by init; kept alive while linked
    RenderingContext* context = nullptr;
    // Scratch of the frame: the camera being drawn (null outside update), its rectangle and
    // whether it changed.
    CameraComponent* camera = nullptr;
    geom::Vec2 cameraPosition;
    geom::Vec2 cameraScale;
    bool wasBlendEnabled = false;
    bool culling = false;
    double cullMargin = 3.0;  // world units added on every side of a camera's view
    double cullXMin = 0, cullXMax = 0, cullYMin = 0, cullYMax = 0;

private:
    struct LayerSlot {
        RenderLayer* layer = nullptr;
        std::unique_ptr<Layer> owned;         // a sprite layer of this system
        runtime::Ref<runtime::Object> system;  // a system layer, kept alive while registered
    };
    // The layer of the number is a system's, which draws it itself.
    bool drawnBySystem(int layerIndex) const;
    // What the renderer remembers of one camera between frames.
    struct CameraView {
        runtime::Ref<CameraComponent> camera;  // null: the slot is free
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        int halfWidth = 0, halfHeight = 0;
        bool seen = false;  // drawn this frame
        // The camera's height map as the last pass left it when that pass only cleared it.
        const FrameBuffer* clearHeightmap = nullptr;
        HeightmapCover heightmapCover;
        bool heightmapDrawn = false;  // heightmapCover is that of a pass of this camera
    };

    void moveSpritesThatChangedLayer();
    int viewSlot(CameraComponent& camera);
    void releaseUnseenViews();
    void drawCamera(CameraComponent& camera, double dt);
    void drawHeightmap(CameraComponent& camera, CameraView& view);
    void coverHeightmap(const CameraComponent& camera, CameraView& view);
    void setViewportAndBars(const CameraComponent& camera);
    void beginDefaultBatch(CameraComponent& camera);
    void destroyLayers();

    std::unordered_map<int, LayerSlot> layers_;
    std::vector<RenderLayer*> heightmapLayers_;  // scratch of drawHeightmap
    std::vector<std::array<float, 4>> heightmapBoxes_;  // likewise: the quads it drew, in world units
    std::vector<RenderNode*> changedLayer_;  // nodes to move to another layer after the frame
    // Sheets named by sprites but not loaded: each is traced once, with the first entity.
    std::unordered_set<std::string> unknownSheetsTraced_;
    std::array<CameraView, RenderLayer::CAMERA_SLOTS> views_;
};

// Registers the camera, camera-panner, render and lighting classes. Safe to call again.
void registerRenderSystemClasses();

}  // namespace tarnwick::engine::rendering
