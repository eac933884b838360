// Picks up a selected draggable entity under the dragger (the pointer-following entity with a
// collider) when the primary button goes down, and puts it down on release or when it loses
// its selection. Carrying is done by giving the entity a direct-follow pointer tracker.
// Priority 12, after selection.
#pragma once

#include <memory>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/control/DraggableComponent.h"
#include "engine/control/PointerTrackerComponent.h"
#include "engine/control/SelectableComponent.h"
#include "engine/physics/ColliderComponent.h"

namespace tarnwick::engine::control {

struct DraggerNode : ecs::core::Node {
    physics::ColliderComponent* collider = nullptr;
    PointerTrackerComponent* mouse = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct DraggableNode : ecs::core::Node {
    physics::ColliderComponent* collider = nullptr;
    SelectableComponent* selectable = nullptr;
    DraggableComponent* draggable = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class PointerDragSystem : public ecs::tools::ListIteratingSystemOf<DraggableNode> {
    QUENDREL_CLASS(PointerDragSystem)
public:
    void init() override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    int getSystemPriority() override { return 12; }
    void update(double time) override;

    virtual void stopOngoingDrags();
    virtual void startDragging(DraggableNode* node);
    virtual void stopDragging(DraggableNode* node);

    std::shared_ptr<ecs::core::NodeList> draggerNodes;
    bool currentlyDragging = false;
};

}  // namespace tarnwick::engine::control
