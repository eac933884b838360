// A GL array buffer and the main-memory float array that feeds it.
//
// The owner (a batch) writes `vertices` and uploads the part it used itself (bind, then
// glBufferSubData of the prefix); the buffer supplies the GL name, the first upload of the
// whole array and the upload again after a loss of the GL context. The array is allocated
// once and never resized.
#pragma once

#include <vector>

#include "engine/rendering/gpu/GpuBuffer.h"

namespace tarnwick::engine::rendering {

class VertexBuffer : public GpuBuffer {
public:
    // numVertices × vertexSize floats, all 0; registers with the context, and creates the
    // GL buffer now when `createNow`.
    VertexBuffer(RenderingContext& context, int numVertices = 0, int vertexSize = 0, bool isStatic = true,
                 bool createNow = true);

    // A new GL buffer holding the whole array; leaves GL_ARRAY_BUFFER unbound.
    void create() override;

    std::vector<float> vertices;  // empty after destroy
    int numVertices = 0;
    int vertexSize = 0;

private:
    void releaseData() override { vertices = {}; }
};

}  // namespace tarnwick::engine::rendering
