// Views of components that belong to layers above rendering, for the systems below them:
// the scroll views and the sprite clipping read a collider's bounds, need the rigid body
// that puts it into the simulation (so the pointer can touch it) and set a clickable's hover
// callbacks, while the collider and the body are the physics layer's and the clickable is
// the control layer's. Each of those components implements its view; `Entity::find<View>()`
// finds it on an entity.
#pragma once

#include "runtime/Value.h"

namespace tarnwick::engine::core {

class ColliderView {
public:
    // The box around the collider's outlines in its entity's units (min above max: no shapes).
    struct Bounds {
        double minX, maxX, minY, maxY;
    };
    virtual Bounds colliderBounds() const = 0;

protected:
    ~ColliderView() = default;  // never deleted through a view: the entity owns the component
};

// The rigid body of an entity; the views need no more than its presence.
class RigidBodyView {
protected:
    ~RigidBodyView() = default;
};

class ClickableView {
public:
    // The function values called with the entity when the pointer's hover starts and ends
    // (null: none).
    virtual void setHoverCallbacks(runtime::Value enter, runtime::Value leave) = 0;

protected:
    ~ClickableView() = default;
};

}  // namespace tarnwick::engine::core
