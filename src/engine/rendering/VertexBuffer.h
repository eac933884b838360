// A GL array buffer and the main-memory float array that feeds it.
//
// A managed object of the rendering context. The owner (a batch) writes `vertices` and
// uploads the part it used itself (bind, then glBufferSubData of the prefix); the buffer
// supplies the GL name, the first upload of the whole array and the upload again after a
// loss of the GL context. The array is allocated once and never resized.
//
// `bound` is the buffer's own record of being bound to GL_ARRAY_BUFFER (see Texture.h).
#pragma once

#include <vector>

#include "engine/rendering/ManagedObject.h"

namespace tarnwick::engine::rendering {

class RenderingContext;

class VertexBuffer : public ManagedObject {
public:
    static constexpr int STATIC_DRAW = 0x88E4;
    static constexpr int DYNAMIC_DRAW = 0x88E8;

    // numVertices × vertexSize floats, all 0; registers with the context, and creates the
    // GL buffer now when `createNow`.
    VertexBuffer(RenderingContext& context, int numVertices = 0, int vertexSize = 0, bool isStatic = true,
                 bool createNow = true);
    ~VertexBuffer() override;

    // A new GL buffer holding the whole array; leaves GL_ARRAY_BUFFER unbound.
    void create() override;
    // Deletes the GL buffer, leaves the registry and frees the array.
    void destroy() override;
    void bind();    // unless marked bound
    void unbind();  // always

    RenderingContext* context = nullptr;  // null after destroy
    std::vector<float> vertices;          // empty after destroy
    unsigned buffer = 0;                  // 0 before create and after destroy
    int numVertices = 0;
    int vertexSize = 0;
    int usage = STATIC_DRAW;
};

}  // namespace tarnwick::engine::rendering
