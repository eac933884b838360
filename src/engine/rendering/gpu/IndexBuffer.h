// A GL element-array buffer of 16-bit vertex indices and the main-memory array it is filled
// from.
//
// Its owner (a batch) makes it without uploading, writes its fixed index pattern into
// `indices` once and then calls `create`. Changing `indices` after `create` reaches the GPU
// only at the next `create`.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/rendering/gpu/GpuBuffer.h"

namespace tarnwick::engine::rendering {

class IndexBuffer : public GpuBuffer {
public:
    // numIndices zeros; registers with the context, and creates the GL buffer now when
    // `createNow`.
    IndexBuffer(RenderingContext& context, int numIndices = 0, bool isStatic = true, bool createNow = true);

    // A new GL buffer holding the whole index array; leaves GL_ELEMENT_ARRAY_BUFFER unbound.
    void create() override;

    std::vector<std::uint16_t> indices;  // empty after destroy
    int numIndices = 0;

private:
    void releaseData() override { indices = {}; }
};

}  // namespace tarnwick::engine::rendering
