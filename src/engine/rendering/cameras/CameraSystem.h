// Owns every camera entity (a TransformComponent and a CameraComponent) and keeps the cameras
// ready for the renderer: sizes each to the stage when it joins and on every stage resize,
// rebuilds its view matrix from its transform, makes, re-makes and destroys its
// render-to-texture and height-map frame buffers, and keeps all cameras sorted by `depth`
// in `depthSortedCameras`, which the renderer walks in order. Priority 14: after everything
// that moves cameras, before the renderer.
//
// A stage resize takes two steps: at the end of the frame in which the stage changed every
// camera is resized (`onStageResize`); during the next update the cameras that ask for it
// re-make their frame buffers and view matrices, and `stageResized` is cleared.
//
// `current` (the world camera others convert through) and `screen` (the user-interface
// camera) are plain fields that scenes also assign; the system fills them only when they
// are empty (the first camera to join becomes `current`) and clears them when their camera
// leaves. Frame buffers belong to the system: they are destroyed when their camera leaves
// and, for cameras still in the engine, when the system leaves it.
#pragma once

#include <vector>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/fwd.h"
#include "engine/rendering/cameras/CameraComponent.h"

namespace tarnwick::engine::rendering {

struct CameraNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    CameraComponent* camera = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class CameraSystem : public ecs::tools::ListIteratingSystemOf<CameraNode> {
    QUENDREL_CLASS(CameraSystem)
public:
    CameraSystem();

    int getSystemPriority() override { return 14; }
    // The base's work, then the stage-resize subscription.
    void addToEngine(ecs::core::Engine& engine, GameServices* game, platform::DisplayObjectContainer* container) override;
    // Destroys the frame buffers of the cameras still in the engine, drops the camera list
    // and unsubscribes.
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    void updateNode(CameraNode* node, double time) override;
    void nodeAdded(CameraNode* node) override;
    void nodeRemoved(CameraNode* node) override;

    // Listener of the game's stage-resize signal (the new even stage size).
    virtual void onStageResize(int width, int height);
    // A camera entity (transform and camera), not yet in the engine, drawing `renderLayers`
    // in that order. It becomes `current` (`screen`) at once when there is none.
    virtual runtime::Ref<ecs::core::Entity> createDefaultWorldCamera(const std::vector<int>& renderLayers,
                                                                     int depth = 0, bool clear = true);
    virtual runtime::Ref<ecs::core::Entity> createDefaultScreenCamera(const std::vector<int>& renderLayers,
                                                                      int depth = 1, bool clear = false);

    runtime::Ref<CameraComponent> current;  // null before a camera exists
    runtime::Ref<CameraComponent> screen;
    // Every camera in the engine by ascending depth, equal depths in order of joining; sorted
    // only when a camera joins. Not owning: the entities own their cameras.
    std::vector<CameraComponent*> depthSortedCameras;
    bool stageResized = false;  // true during the one update after a stage resize

private:
    void makeFrameBuffer(CameraComponent& camera, std::unique_ptr<FrameBuffer>& slot);
    static void destroyFrameBuffer(std::unique_ptr<FrameBuffer>& slot);
    // Follows the flag: made when on and missing, destroyed when off.
    void followFlag(CameraComponent& camera, bool on, std::unique_ptr<FrameBuffer>& slot);
    runtime::Ref<ecs::core::Entity> createDefaultCamera(const std::vector<int>& renderLayers, int depth, bool clear);
};

}  // namespace tarnwick::engine::rendering
