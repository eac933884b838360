// What the vertex and index buffers share: a GL buffer object of one binding target, made
// from a main-memory array its subclass keeps, with the buffer's own record of being bound
// to that target (see Texture.h).
//
// A managed object of the rendering context: it registers when made, and the context calls
// `create` again after a loss of the GL context.
#pragma once

#include <cstddef>

#include "engine/rendering/gpu/ManagedObject.h"

namespace tarnwick::engine::rendering {

class GpuBuffer : public ManagedObject {
public:
    static constexpr int STATIC_DRAW = 0x88E4;
    static constexpr int DYNAMIC_DRAW = 0x88E8;

    ~GpuBuffer() override;

    // Deletes the GL buffer, leaves the registry and frees the array.
    void destroy() override;
    void bind();    // unless marked bound
    void unbind();  // always

    RenderingContext* context = nullptr;  // null after destroy
    unsigned buffer = 0;                  // 0 before create and after destroy
    int usage = STATIC_DRAW;

protected:
    // Registers with the context; `target` is GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER.
    GpuBuffer(RenderingContext& context, unsigned target, bool isStatic);
    // A new GL buffer holding `bytes` bytes of `data`; leaves the target unbound.
    void createFrom(const void* data, std::size_t bytes);
    // Frees the subclass's main-memory array.
    virtual void releaseData() = 0;

private:
    unsigned target_ = 0;
};

}  // namespace tarnwick::engine::rendering
