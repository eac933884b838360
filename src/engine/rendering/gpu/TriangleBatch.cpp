/*
 * Collects free-form triangles in the vertex array inherited from the sprite batch and draws them
 * when the array fills, when the texture changes or on `flush`. The checked adds first settle the
 * texture and the room, then hand over to the raw append, which leaves the corner transform and
 * packing to `writeVertices`. The constructor must have built both buffers before the first add,
 * because the appends write into the vertex buffer's own array.
 */
#include "engine/rendering/gpu/TriangleBatch.h"

#include <epoxy/gl.h>

#include "engine/rendering/gpu/IndexBuffer.h"
#include "engine/rendering/gpu/Texture.h"
#include "engine/rendering/gpu/VertexBuffer.h"
#include "runtime/Assert.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {
namespace {

constexpr int kTriangleVertexSize = 12;
constexpr int kTriangleFloats = 3 * kTriangleVertexSize;

}  // namespace

// A virtual call made while the base part is being constructed would not reach this class's
// override, so the buffers are built here, once that part is complete.
TriangleBatch::TriangleBatch(RenderingContext& context_, int size_)
    : SpriteBatch(context_, size_, NoGeometry{}) {
    createVerticesAndIndices(size);
}

void TriangleBatch::createVerticesAndIndices(int triangles) {
    const int n = triangles * 3;
    vertexBuffer = std::make_unique<VertexBuffer>(*context, n, kTriangleVertexSize, false, true);
    indexBuffer = std::make_unique<IndexBuffer>(*context, n, true, false);
    // Each corner has its own vertex, so index k is simply k. At the largest size, 10922
    // triangles, n is 32766 and the last index, 32765, fits 16 bits.
    for (int k = 0; k < n; ++k)
        indexBuffer->indices[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(k);
    indexBuffer->create();
    // A raw pointer into the vector: it holds only as long as the vertex array is neither resized
    // nor released. The capacity beside it counts floats, 18000 for 500 triangles.
    vertexData_ = vertexBuffer->vertices.data();
    vertexCapacity_ = static_cast<int>(vertexBuffer->vertices.size());
}

void TriangleBatch::flush() {
    if (idx == 0) return;
    if (get_blendingEnabled())
        glBlendFunc(static_cast<GLenum>(get_blendSrc()), static_cast<GLenum>(get_blendDst()));
    drawPending(3, kTriangleFloats);
}

void TriangleBatch::addTriangleWithFloats(Texture* newTexture, const geom::Mat23& m, float color, float x0,
                                          float y0, float x1, float y1, float x2, float y2, float u0,
                                          float v0, float u1, float v1, float u2, float v2) {
    if (!drawing) notDrawing();
    if (!newTexture) return;
    // Room is checked only when the texture stays the same; after a switch the append relies on
    // `changeTexture` having left room.
    if (newTexture != texture)
        changeTexture(newTexture);
    else if (full(kTriangleFloats))
        flush();
    _addTriangleWithFloats(color, static_cast<float>(m.a), static_cast<float>(m.b), static_cast<float>(m.c),
                           static_cast<float>(m.d), static_cast<float>(m.tx), static_cast<float>(m.ty), x0,
                           y0, x1, y1, x2, y2, u0, v0, u1, v1, u2, v2);
}

void TriangleBatch::addTriangleWithFloatsNoTexture(const geom::Mat23& m, float color, float x0, float y0,
                                                   float x1, float y1, float x2, float y2, float u0, float v0,
                                                   float u1, float v1, float u2, float v2) {
    if (!drawing) notDrawing();
    if (texture) {
        // The pending triangles belong to the old texture, so they are drawn before it is unbound.
        // With `texture` null, further untextured adds gather without a flush until the array is
        // full.
        flush();
        texture->unbind();
        texture = nullptr;
    } else if (full(kTriangleFloats)) {
        flush();
    }
    _addTriangleWithFloats(color, static_cast<float>(m.a), static_cast<float>(m.b), static_cast<float>(m.c),
                           static_cast<float>(m.d), static_cast<float>(m.tx), static_cast<float>(m.ty), x0,
                           y0, x1, y1, x2, y2, u0, v0, u1, v1, u2, v2);
}

void TriangleBatch::_addTriangleWithFloats(float color, float a, float b, float c, float d, float tx,
                                           float ty, float x0, float y0, float x1, float y1, float x2,
                                           float y2, float u0, float v0, float u1, float v1, float u2,
                                           float v2) {
    QUENDREL_ASSERT(!full(kTriangleFloats), "no room for the triangle");
    const float vertices[6] = {x0, y0, x1, y1, x2, y2};
    const float uvs[6] = {u0, v0, u1, v1, u2, v2};
    writeVertices(3, vertices, uvs, color, a, b, c, d, tx, ty);
}

}  // namespace tarnwick::engine::rendering
