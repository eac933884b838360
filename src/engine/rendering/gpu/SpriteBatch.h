// Draws textured quads with as few GL draw calls as possible.
//
// Per frame: `begin`, any number of `addSprite`, `end`. The quads of one texture gather in a
// client-side vertex array and reach the GPU in one indexed draw call when the texture
// changes, the array is full, a blend, shader or matrix change comes, or the batch ends. Each
// quad carries its own 2-D transform in its vertices, so sprites anywhere share a draw call;
// the vertex shader applies the transform, then the view and the projection matrices.
//
// Vertex layout, 12 floats (48 bytes) per vertex, 4 vertices and 6 indices per quad:
//   0-3  a_transformRow1   a, b, c, d of the quad's matrix (c negated with flipX, d with flipY)
//   4-5  a_transformRow2   tx, ty
//   6-7  a_vertexPosition  the corner in the sprite's own space
//   8-9  a_texCoord        u, v
//   10   a_color           the packed colour's bits (4 normalised bytes: r, g, b, a)
//   11   spare, never written
// Quad k is drawn as the triangles 4k, 4k+1, 4k+2 and 4k, 4k+2, 4k+3; the index buffer is
// written once for the whole capacity.
//
// Misuse is raised as a failure with the texts below. GL state: `begin` sets blending, the
// depth mask, the buffers and the attribute arrays up; `end` turns them off again and, unless
// told not to, unbinds everything and clears the bound marks of the objects it used.
//
// The batch holds its texture and a shader handed to it without owning them. When either is
// destroyed the batch lets go of it (a texture's pending quads are dropped; a shader gives
// way to the default shader), so nothing dangles. The default shader is shared by every batch
// of the context (RenderingContext::sharedProgram) and goes with the last of them: each begin
// gives it the batch's own matrices. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/rendering/gpu/fwd.h"
#include "geom/Mat23.h"
#include "geom/Vec2.h"
#include "runtime/Assert.h"
#include "util/MathUtils.h"

namespace tarnwick::engine::rendering {

class SpriteBatch {
public:
    // 16-bit indices: 10922 quads of 6 indices stay within one index range.
    static constexpr int MAX_SIZE = 10922;
    static constexpr int BLEND_SRC_ALPHA = 770;
    static constexpr int BLEND_ONE_MINUS_SRC_ALPHA = 771;

    // A batch of `size` quads (1 to 10922) with its default shader ("engine/shaders/
    // vertex.vert", "engine/shaders/fragment.frag"). Raises "Can't have more than 10922
    // sprites per batch: " and the size above the limit.
    explicit SpriteBatch(RenderingContext& context, int size = 500);
    virtual ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // --- Blend state and shader: outside begin/end they are only stored; while drawing the
    //     pending quads are drawn first and the change applies at once.
    int get_blendSrc() const { return blendSrc_; }
    int set_blendSrc(int factor);
    int get_blendDst() const { return blendDst_; }
    int set_blendDst(int factor);
    bool get_blendingEnabled() const { return blendingEnabled_; }
    bool set_blendingEnabled(bool enabled);
    void setBlendFunction(int src, int dst);
    ShaderProgram* get_shader() const { return shader_; }
    // Null means the default shader. A drawing batch is ended and begun again (with the
    // stored matrices and no flips). The batch never destroys a shader handed to it.
    ShaderProgram* set_shader(ShaderProgram* program);

    int getVertexSize() const { return 12; }
    int getStride() const { return 48; }

    // Opens the batch. A matrix given here is uploaded, not stored; without one the stored
    // matrix is used. Raises "batch.end() must be called before begin" when drawing, and the
    // projection or view message when a matrix is neither given nor stored; a begin that
    // raises leaves the batch as it was (not drawing).
    void begin(const util::Mat4* projectionMatrix = nullptr, const util::Mat4* viewMatrix = nullptr,
               bool flipX = false, bool flipY = false);
    // Draws what is pending and closes the batch; raises "batch.begin() must be called
    // before end" when not drawing. `normalizeGLState` false leaves the shader, buffers and
    // texture bound (and marked bound) for the next begin.
    void end(bool normalizeGLState = true);
    // Draws the pending quads now.
    virtual void flush();
    // Appends one quad: `vertices` and `uvs` hold 8 floats each (corners 0 to 3, x then y),
    // `color` is a packed colour (MathUtils::colorToFloat). A null texture adds nothing.
    // Raises "Illegal State: trying to draw a batch before begin()" when not drawing.
    void addSprite(Texture* texture, const geom::Mat23& matrix, std::span<const float> vertices,
                   std::span<const float> uvs, float color);
    // Whether the quads added now are left out with their draw (RenderingContext::leavesOutDraws
    // for the target bound now) and no pass reads their bounds (quadBounds): a caller may then
    // count each quad with addUnseenSprite instead of working out its corners.
    bool leavesOutQuads() const;
    // One quad of `texture` as addSprite counts it (the texture change, the flushes and what
    // they note), its vertices not written. Only while leavesOutQuads.
    void addUnseenSprite(Texture* texture);
    // The raw append: no drawing, texture or room check, no flips. The caller makes room.
    void _addSprite(std::span<const float> vertices, std::span<const float> uvs, float color, float a,
                    float b, float c, float d, float tx, float ty);
    // Releases the buffers and lets go of the default shader (deleted with its last batch);
    // does not end a drawing batch or touch GL state. The batch is unusable afterwards.
    virtual void destroy();

    // The orthographic projection of [−halfWidth, halfWidth] × [−halfHeight, halfHeight]
    // (z from −1000 to 1000), centred on the target.
    void setProjection(int halfWidth, int halfHeight);
    void resize(int width, int height);  // setProjection of the half sizes, truncated
    // A world point p lands at ((p.x − position.x) · scale.x, (p.y − position.y) · scale.y).
    void setViewPositionAndScale(const geom::Vec2& position, const geom::Vec2& scale);

    // Called when a texture or shader program is destroyed: every batch lets go of it.
    static void forget(const Texture& texture);
    static void forget(const ShaderProgram& program);

    // Draw calls made by all batches since the program started.
    static inline int totalRenderCalls = 0;

    RenderingContext* context = nullptr;  // null after destroy
    int size = 0;                         // capacity in quads
    std::unique_ptr<VertexBuffer> vertexBuffer;
    std::unique_ptr<IndexBuffer> indexBuffer;
    bool flipX = false;
    bool flipY = false;
    int stride = 48;
    // Attribute and uniform locations in the current shader (−1: the shader has none).
    int transformAttribute1 = -1;
    int transformAttribute2 = -1;
    int vertexPositionAttribute = -1;
    int texCoordAttribute = -1;
    int colorAttribute = -1;
    int projectionMatrixUniform = -1;
    int viewMatrixUniform = -1;
    int textureUniform = -1;
    std::optional<util::Mat4> projectionMatrix;    // until setProjection or resize
    std::optional<util::Mat4> viewMatrix;          // until setViewPositionAndScale
    Texture* texture = nullptr;                    // of the quads in the vertex array; not owned
    std::shared_ptr<ShaderProgram> defaultShader;  // shared with the context's other batches
    int idx = 0;                                   // floats written since the last flush
    bool drawing = false;
    int numComponents = 0;
    int spriteCount = 0;  // items drawn by the last flush
    // When set, addSprite appends each quad's bounding box in the space the batch's view
    // matrix takes (x min, y min, x max, y max): where a pass drew, for a reader of its target.
    std::vector<std::array<float, 4>>* quadBounds = nullptr;

protected:
    // For subclasses that lay out their own geometry: no buffers are made here; the
    // subclass's constructor calls its createVerticesAndIndices.
    struct NoGeometry {};
    SpriteBatch(RenderingContext& context, int size, NoGeometry);

    virtual void createVerticesAndIndices(int size);
    void _normalizeGLState();
    // Draws the pending items (binding the texture first, if any) and empties the array.
    void drawPending(int indicesPerItem, int floatsPerItem);
    // No room for one more item of `floats` floats at idx.
    bool full(int floats) const { return idx + floats > vertexCapacity_; }
    // Appends `count` vertices (corner k at vertices/uvs 2k, 2k+1), each with the transform
    // (a, b, c, d, tx, ty) and the colour.
    void writeVertices(int count, std::span<const float> vertices, std::span<const float> uvs, float color,
                       float a, float b, float c, float d, float tx, float ty);

    float* vertexData_ = nullptr;  // the vertex array's storage
    int vertexCapacity_ = 0;       // floats in the vertex array

    // The out-of-line steps of addSprite: a texture change, the bounds, and the failure.
    void changeTexture(Texture* texture);
    void recordBounds(std::span<const float> vertices, float a, float b, float c, float d, float tx, float ty);
    [[noreturn]] static void notDrawing();

private:
    std::shared_ptr<ShaderProgram> createDefaultShader();
    void lookUpLocations();
    void dropTexture(const Texture& gone);
    void dropShader(const ShaderProgram& gone);

    int blendSrc_ = BLEND_SRC_ALPHA;
    int blendDst_ = BLEND_ONE_MINUS_SRC_ALPHA;
    bool blendingEnabled_ = true;
    bool unwritten_ = false;  // a pending quad was counted unseen, its vertices not written
    ShaderProgram* shader_ = nullptr;  // the shader in use: the default or a caller's
    unsigned locationsOf_ = 0;         // the shader generation the locations were read from
};

// The per-quad path, inline: it runs for every sprite of every frame.

inline void SpriteBatch::addSprite(Texture* newTexture, const geom::Mat23& m, std::span<const float> vertices,
                                   std::span<const float> uvs, float color) {
    if (!drawing) notDrawing();
    if (!newTexture) return;
    if (newTexture != texture)
        changeTexture(newTexture);
    else if (full(48))
        flush();
    const auto c = static_cast<float>(flipX ? -m.c : m.c);
    const auto d = static_cast<float>(flipY ? -m.d : m.d);
    _addSprite(vertices, uvs, color, static_cast<float>(m.a), static_cast<float>(m.b), c, d,
               static_cast<float>(m.tx), static_cast<float>(m.ty));
    if (quadBounds)
        recordBounds(vertices, static_cast<float>(m.a), static_cast<float>(m.b), c, d, static_cast<float>(m.tx),
                     static_cast<float>(m.ty));
}

inline void SpriteBatch::addUnseenSprite(Texture* newTexture) {
    if (!drawing) notDrawing();
    QUENDREL_ASSERT(leavesOutQuads(), "a quad is counted unseen only while the batch leaves its draws out");
    if (!newTexture) return;
    if (newTexture != texture)
        changeTexture(newTexture);
    else if (full(48))
        flush();
    idx += 48;
    unwritten_ = true;
}

inline void SpriteBatch::_addSprite(std::span<const float> vertices, std::span<const float> uvs, float color,
                                    float a, float b, float c, float d, float tx, float ty) {
    QUENDREL_ASSERT(vertices.size() >= 8 && uvs.size() >= 8, "a quad has four corners");
    QUENDREL_ASSERT(!full(48), "no room for the quad");
    writeVertices(4, vertices, uvs, color, a, b, c, d, tx, ty);
}

inline void SpriteBatch::writeVertices(int count, std::span<const float> vertices, std::span<const float> uvs,
                                       float color, float a, float b, float c, float d, float tx, float ty) {
    float* out = vertexData_ + idx;
    for (int k = 0; k < count; ++k, out += 12) {
        out[0] = a;
        out[1] = b;
        out[2] = c;
        out[3] = d;
        out[4] = tx;
        out[5] = ty;
        out[6] = vertices[2 * k];
        out[7] = vertices[2 * k + 1];
        out[8] = uvs[2 * k];
        out[9] = uvs[2 * k + 1];
        out[10] = color;  // a plain float copy keeps the packed bits (never a NaN)
    }
    idx += 12 * count;
}

}  // namespace tarnwick::engine::rendering
