// The role of every object that owns a GPU resource (buffers, textures, shader programs,
// frame buffers). Such an object keeps the data of its resource in main memory (or, for a
// texture of an asset's image, the means to read it again), registers with the rendering
// context when it is made, and can build its resource again from that copy: after a loss of
// the GL context the context calls `create` on every registered object, in registration order.
#pragma once

#include "engine/rendering/gpu/fwd.h"

namespace tarnwick::engine::rendering {

class ManagedObject {
public:
    ManagedObject() = default;
    ManagedObject(const ManagedObject&) = delete;
    ManagedObject& operator=(const ManagedObject&) = delete;
    // Takes the object out of the registry of the context it is still registered with, so the
    // context never holds a dead object. (It cannot call `destroy`: the subclass is gone by
    // then; a subclass's destructor releases its GL resource itself.)
    virtual ~ManagedObject();

    // Makes the GPU resource from the object's description and main-memory data, uploads the
    // data and leaves nothing bound.
    virtual void create() = 0;
    // Deletes the GPU resource if there is one, unregisters from the context
    // (RenderingContext::removeManagedObject) and drops the object's references; the object
    // is unusable afterwards.
    virtual void destroy() = 0;

    // The object's own record of its resource being bound in GL; lets it skip redundant bind
    // calls. The context clears it when the GL context is lost.
    bool bound = false;

    // The context whose registry holds this object, or null. Kept by RenderingContext.
    RenderingContext* registeredContext() const { return registeredWith_; }
    void setRegisteredContext(RenderingContext* context) { registeredWith_ = context; }

protected:
    // Whether GL calls may be made for the resource: the context it is registered with still
    // lives and holds a GL context. A context that went first (the window closed before the
    // engine's systems let go of their frame buffers) leaves nothing to delete.
    bool contextLive() const;
    // Takes the object out of the registry of the context that still holds it, if any.
    void unregister();

private:
    RenderingContext* registeredWith_ = nullptr;
};

}  // namespace tarnwick::engine::rendering
