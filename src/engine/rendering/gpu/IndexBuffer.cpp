/*
 * Sizes a zeroed array of 16-bit indices and uploads it whole through the base class, at
 * construction or at a later create.
 */
#include "engine/rendering/gpu/IndexBuffer.h"

#include <epoxy/gl.h>

#include "runtime/Assert.h"

namespace tarnwick::engine::rendering {

IndexBuffer::IndexBuffer(RenderingContext& context_, int numIndices_, bool isStatic, bool createNow)
    : GpuBuffer(context_, GL_ELEMENT_ARRAY_BUFFER, isStatic), numIndices(numIndices_) {
    QUENDREL_ASSERT(numIndices >= 0, "an index buffer has no negative size");
    indices.assign(static_cast<std::size_t>(numIndices), 0);
    if (createNow) create();
}

// The size is in bytes: 6 indices upload 12.
void IndexBuffer::create() { createFrom(indices.data(), indices.size() * sizeof(std::uint16_t)); }

}  // namespace tarnwick::engine::rendering
