// The sprite batch for free-form triangles instead of quads.
//
// Everything but the geometry is the sprite batch's: capacity limit, shader, blend state,
// matrices, begin/end. A triangle is three vertices of the sprite batch's layout (36 floats)
// carrying its own transform; triangles are not indexed against each other (triangle t uses
// vertices 3t, 3t+1, 3t+2), and the flips of `begin` do not apply to them. Untextured
// triangles are drawn with no texture bound; their users bring a shader that ignores it.
#pragma once

#include "engine/rendering/gpu/SpriteBatch.h"
#include "runtime/Assert.h"

namespace tarnwick::engine::rendering {

class TriangleBatch : public SpriteBatch {
public:
    // A batch of `size` triangles (1 to 10922); raises the sprite batch's message above it.
    explicit TriangleBatch(RenderingContext& context, int size = 500);

    // Draws the pending triangles now; re-applies the blend factors before the draw.
    void flush() override;

    // One triangle: `vertices` and `uvs` hold 6 floats each (x0, y0, x1, y1, x2, y2). A null
    // texture adds nothing. The adds raise "Illegal State: trying to draw a batch before
    // begin()" when not drawing.
    void addTriangle(Texture* texture, const geom::Mat23& matrix, std::span<const float> vertices,
                     std::span<const float> uvs, float color);
    void addTriangleWithFloatsNoTexture(const geom::Mat23& matrix, float color, float x0, float y0, float x1,
                                        float y1, float x2, float y2, float u0, float v0, float u1, float v1,
                                        float u2, float v2);
    void addTriangleWithFloats(Texture* texture, const geom::Mat23& matrix, float color, float x0, float y0,
                               float x1, float y1, float x2, float y2, float u0, float v0, float u1, float v1,
                               float u2, float v2);
    // The raw appends: no checks; the caller makes room.
    void _addTriangle(std::span<const float> vertices, std::span<const float> uvs, float color, float a,
                      float b, float c, float d, float tx, float ty);
    void _addTriangleWithFloats(float color, float a, float b, float c, float d, float tx, float ty, float x0,
                                float y0, float x1, float y1, float x2, float y2, float u0, float v0,
                                float u1, float v1, float u2, float v2);

protected:
    void createVerticesAndIndices(int size) override;
};

// The per-triangle path of the array form, inline: it runs for every triangle of a frame.

inline void TriangleBatch::addTriangle(Texture* newTexture, const geom::Mat23& m,
                                       std::span<const float> vertices, std::span<const float> uvs,
                                       float color) {
    if (!drawing) notDrawing();
    if (!newTexture) return;
    if (newTexture != texture)
        changeTexture(newTexture);
    else if (full(36))
        flush();
    _addTriangle(vertices, uvs, color, static_cast<float>(m.a), static_cast<float>(m.b),
                 static_cast<float>(m.c), static_cast<float>(m.d), static_cast<float>(m.tx),
                 static_cast<float>(m.ty));
}

inline void TriangleBatch::_addTriangle(std::span<const float> vertices, std::span<const float> uvs,
                                        float color, float a, float b, float c, float d, float tx, float ty) {
    QUENDREL_ASSERT(vertices.size() >= 6 && uvs.size() >= 6, "a triangle has three corners");
    QUENDREL_ASSERT(!full(36), "no room for the triangle");
    writeVertices(3, vertices, uvs, color, a, b, c, d, tx, ty);
}

}  // namespace tarnwick::engine::rendering
