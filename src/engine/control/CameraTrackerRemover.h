// Switches the camera's own pointer tracker for camera drags: a press of the tracker's
// `translateOnlyWhenDown` button that grabs no draggable entity enables it, the release of
// that button disables it again. The button flags are read from the first dragger's tracker.
// Priority 13: after pointer tracking (8) and the drag system (12), so a press that starts
// the drag of an entity is seen as such.
#pragma once

#include <memory>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/control/DraggableComponent.h"
#include "engine/control/PointerTrackerSystem.h"

namespace tarnwick::engine::control {

// Matches exactly the entities being dragged: the drag system gives a draggable entity a
// pointer tracker for the length of its drag.
struct CurrentlyDraggedNode : ecs::core::Node {
    DraggableComponent* draggable = nullptr;
    PointerTrackerComponent* pointerTracker = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class CameraTrackerRemover : public ecs::tools::ListIteratingSystemOf<PointerTrackerNode> {
    QUENDREL_CLASS(CameraTrackerRemover)
public:
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 13; }
    // The tracker node of an entity with a camera becomes the camera node (the latest wins).
    void nodeAdded(PointerTrackerNode* node) override;
    // The camera node leaving the list is let go of.
    void nodeRemoved(PointerTrackerNode* node) override;

    // Ends a camera drag: disables the camera tracker.
    virtual void temporarilyDisableCameraTracking();

    PointerTrackerNode* cameraNode = nullptr;
    std::shared_ptr<ecs::core::NodeList> draggedNodes;
    std::shared_ptr<ecs::core::NodeList> draggerNodes;
    bool currentlyDragging = false;  // a camera drag is under way; kept across removal
};

}  // namespace tarnwick::engine::control
