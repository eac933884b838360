// What the render system draws per layer number: a Layer of sprites, or a system of the
// scene that draws a layer itself (registered under a number by the layer table's "system"
// key). The renderer calls, per camera and frame, `renderColor` on every visible layer the
// camera lists, and `renderHeightmap` on those it draws into the camera's height map.
//
// RenderNode is the render system's node: every entity with a sprite and a transform.
#pragma once

#include "ecs/core/Node.h"
#include "engine/core/fwd.h"
#include "engine/rendering/gpu/fwd.h"
#include "engine/rendering/sprites/fwd.h"
#include "engine/services/fwd.h"

namespace tarnwick::engine::rendering {

struct RenderNode : ecs::core::Node {
    SpriteComponent* sprite = nullptr;
    core::TransformComponent* transform = nullptr;
    // The layer number the render system filed the node under, while `inLayer`: the node
    // leaves (or moves from) that layer even after the sprite's `layer` changed.
    int layerIndex = 0;
    bool inLayer = false;
    // Where a sprite layer keeps the node's entry (its place in the drawing order), so the
    // node leaves in constant time; -1 when it is in none, or in one more than once.
    int layerSlot = -1;
    static const ecs::core::NodeClass& nodeClass();
};

class RenderLayer {
public:
    // The number of cameras whose culling a layer may remember (camera slots 0 to 31).
    static constexpr int CAMERA_SLOTS = 32;

    virtual ~RenderLayer() = default;

    // The colour pass of one camera: draws the layer into `batch`, which the renderer has
    // begun with the camera's matrices (or ended, for a layer whose settings turn the shared
    // batch off). The cull rectangle is the camera's visible world area widened by the
    // renderer's margin; `cameraChanged` is true when the camera moved or was resized since
    // it last drew. `cameraSlot` (0 to CAMERA_SLOTS − 1, or −1) names the camera for layers
    // that keep per-camera state; with −1 nothing may be remembered for it.
    virtual void renderColor(double dt, SpriteBatch& batch, double cullXMin, double cullXMax, double cullYMin,
                             double cullYMax, bool ySort, bool zSort, bool cameraChanged, bool culling,
                             GameServices* game, int cameraSlot) = 0;
    // Releases the layer's content; it is not used afterwards.
    virtual void destroy() = 0;
    // The height-map pass of the camera whose colour pass ran last.
    virtual void renderHeightmap(SpriteBatch& batch) = 0;
    // Whether that pass would draw anything: when no layer of a camera would, the renderer
    // leaves a height map that is already clear as it is.
    virtual bool drawsHeightmap() const { return true; }
    virtual void addTile(RenderNode* node) = 0;
    virtual void removeTile(RenderNode* node) = 0;
    // The camera of the slot left the renderer: what is remembered for it is stale.
    virtual void forgetCamera(int /*cameraSlot*/) {}

    bool visible = true;  // false: the renderer skips the layer in both passes
    int layerIndex = 0;   // the number whose settings the height-map pass reads
};

}  // namespace tarnwick::engine::rendering
