/*
 * Sizes and zeroes the float array that a batch fills, and uploads it whole whenever the GL buffer
 * is made.
 */
#include "engine/rendering/gpu/VertexBuffer.h"

#include <epoxy/gl.h>

#include "runtime/Assert.h"

namespace tarnwick::engine::rendering {

VertexBuffer::VertexBuffer(RenderingContext& context_, int numVertices_, int vertexSize_, bool isStatic,
                           bool createNow)
    : GpuBuffer(context_, GL_ARRAY_BUFFER, isStatic), numVertices(numVertices_), vertexSize(vertexSize_) {
    QUENDREL_ASSERT(numVertices >= 0 && vertexSize >= 0, "a vertex buffer has no negative size");
    // Widened before the multiplication, so the product is not computed in int. The array must
    // exist before `create` reads it.
    vertices.assign(static_cast<std::size_t>(numVertices) * vertexSize, 0.0f);
    if (createNow) create();
}

void VertexBuffer::create() { createFrom(vertices.data(), vertices.size() * sizeof(float)); }

}  // namespace tarnwick::engine::rendering
