// A scroll view's window: a vertical list of equally tall elements (the window entity's
// children that carry a collider) seen through a window of fixed height. ScrollViewSystem
// places the elements and moves `offset`; `isActive` follows the pointer's hover.
#pragma once

#include <string>
#include <vector>

#include "ecs/Component.h"
#include "ecs/fwd.h"

namespace tarnwick::engine::rendering {

class ScrollViewParentComponent : public Component {
    QUENDREL_CLASS(ScrollViewParentComponent)
public:
    std::string toString() const override { return "ScrollViewParent"; }

    bool isActive = false;
    double offset = 0;         // added to every element's local y
    double contentHeight = 0;  // elements × childHeight, each update
    double height = 0;         // of the window, from its collider
    // The elements, collected on the first placement (later children are not picked up).
    std::vector<runtime::Ref<ecs::core::Entity>> children;
    bool childrenCollected = false;
    double childHeight = 0;  // 0: the first element's collider height
};

// Marks a list element and names its view; the system does not read it.
class ScrollViewElementComponent : public Component {
    QUENDREL_CLASS(ScrollViewElementComponent)
public:
    virtual void setParent(ScrollViewParentComponent* p) { parent = runtime::Ref<ScrollViewParentComponent>(p); }
    std::string toString() const override;

    runtime::Ref<ScrollViewParentComponent> parent;
};

}  // namespace tarnwick::engine::rendering
