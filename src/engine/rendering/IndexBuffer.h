// A GL element-array buffer of 16-bit vertex indices and the main-memory array it is filled
// from.
//
// A managed object of the rendering context. Its owner (a batch) makes it without uploading,
// writes its fixed index pattern into `indices` once and then calls `create`; the context
// calls `create` again after a loss of the GL context. Changing `indices` after `create`
// reaches the GPU only at the next `create`.
//
// `bound` is the buffer's own record of being bound to GL_ELEMENT_ARRAY_BUFFER (see
// Texture.h).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/rendering/ManagedObject.h"

namespace tarnwick::engine::rendering {

class RenderingContext;

class IndexBuffer : public ManagedObject {
public:
    static constexpr int STATIC_DRAW = 0x88E4;
    static constexpr int DYNAMIC_DRAW = 0x88E8;

    // numIndices zeros; registers with the context, and creates the GL buffer now when
    // `createNow`.
    IndexBuffer(RenderingContext& context, int numIndices = 0, bool isStatic = true, bool createNow = true);
    ~IndexBuffer() override;

    // A new GL buffer holding the whole index array; leaves GL_ELEMENT_ARRAY_BUFFER unbound.
    void create() override;
    // Deletes the GL buffer, leaves the registry and frees the array.
    void destroy() override;
    void bind();    // unless marked bound
    void unbind();  // always

    RenderingContext* context = nullptr;  // null after destroy
    std::vector<std::uint16_t> indices;   // empty after destroy
    unsigned buffer = 0;                  // 0 before create and after destroy
    int numIndices = 0;
    int usage = STATIC_DRAW;
};

}  // namespace tarnwick::engine::rendering
