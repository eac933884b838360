// Copies a pointer's state into every PointerTrackerComponent each frame and moves the tracker
// entities that follow the pointer. Priority 8: after the pointer input (2), before physics (9)
// and selection (11).
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/control/Pointer.h"
#include "engine/control/PointerTrackerComponent.h"
#include "engine/control/fwd.h"
#include "engine/core/fwd.h"

namespace tarnwick::engine::control {

struct PointerTrackerNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    PointerTrackerComponent* pointer = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class PointerTrackerSystem : public ecs::tools::ListIteratingSystemOf<PointerTrackerNode> {
    QUENDREL_CLASS(PointerTrackerSystem)
public:
    void init() override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    int getSystemPriority() override { return 8; }
    void updateNode(PointerTrackerNode* node, double time) override;
    void nodeAdded(PointerTrackerNode* node) override;
    void nodeRemoved(PointerTrackerNode* node) override;

    // The most recently added tracker, or null.
    virtual PointerTrackerNode* getPrimaryPointer();
    virtual void updateMouseProperties(PointerTrackerNode* node, const Pointer& p);
    virtual void updateTouchProperties(PointerTrackerNode* node, const Pointer& p);
    virtual void setPositionToMousePosition(PointerTrackerNode* node, const Pointer& p);
    virtual void updatePosition(PointerTrackerNode* node, const Pointer& p);
    virtual void updatePositionAndScale(PointerTrackerNode* node, const Pointer& p);

    PointerSystem* pointerSystem = nullptr;

private:
    const Pointer* record(std::size_t index) const;
};

}  // namespace tarnwick::engine::control
