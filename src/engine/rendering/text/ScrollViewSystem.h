// Scroll views: stacks each window's elements along its y axis, `childHeight` apart from the
// scroll offset on, keeps in the engine exactly the elements whose local y lies within the
// window (±height / 2; the others leave the engine, so nothing draws or hit-tests them) and,
// while the pointer hovers over a window, scrolls it by the Up and Down arrow keys (1000
// units per second) and the mouse wheel (700 per notch and second), within the content.
// A key or wheel event scrolls during one update; the latest event of a frame counts.
//
// A window needs a transform, a ScrollViewParentComponent, a collider (its vertical extent
// is the window's height), a rigid body and a clickable (whose enter and leave callbacks
// follow the hover). The collider, rigid body and clickable belong to layers above this one
// and are found through their views (engine/core/ComponentViews.h). Priority 14.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/text/ScrollViewParentComponent.h"
#include "platform/Stage.h"

namespace tarnwick::engine::rendering {

struct ScrollParentNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    ScrollViewParentComponent* scrollView = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

// A list element's node: declared for the elements, which data marks with a
// ScrollViewElementComponent; the system does not iterate it.
struct ScrollElementNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    ScrollViewElementComponent* scrollElement = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class ScrollViewSystem : public ecs::tools::ListIteratingSystemOf<ScrollParentNode> {
    QUENDREL_CLASS(ScrollViewSystem)
public:
    void addToEngine(ecs::core::Engine& engine, GameServices* game, platform::DisplayObjectContainer* container) override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double dt) override;
    int getSystemPriority() override { return 14; }
    void updateNode(ScrollParentNode* node, double dt) override;
    void nodeAdded(ScrollParentNode* node) override;
    void nodeRemoved(ScrollParentNode* node) override;
    virtual void keyDownListener(const platform::StageEvent& event);
    virtual void mouseWheelListener(const platform::StageEvent& event);

    double currentDelta = 0;  // scroll speed asked for since the last update
    double keyScrollSpeed = 1000;
    double mouseScrollSpeed = 700;

    // The window's vertical extent |maxY − minY| from an entity's collider; 0 without one.
    static double colliderHeight(ecs::core::Entity& entity);

private:
    // A window with all five components.
    static bool complete(ecs::core::Entity& entity);
    platform::Stage* stage_ = nullptr;
    platform::ListenerId keyListener_ = 0;
    platform::ListenerId wheelListener_ = 0;
};

}  // namespace tarnwick::engine::rendering
