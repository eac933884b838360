/*
 * Gathers quads of one texture in a client-side float array and sends them to OpenGL in a single
 * indexed draw. The constructor fixes the capacity, writes the indices once and reads the shader's
 * locations; begin then sets up GL state, and quads pile up at idx until drawPending uploads them
 * and sets idx back to 0. State setters flush first while drawing, so pending quads are drawn with
 * the state they were added under. A list of live batches lets a dying texture or shader be
 * dropped from any batch that still points to it.
 */
#include "engine/rendering/gpu/SpriteBatch.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/rendering/gpu/IndexBuffer.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/ShaderProgram.h"
#include "engine/rendering/gpu/Texture.h"
#include "engine/rendering/gpu/VertexBuffer.h"
#include "runtime/Assert.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {
namespace {

constexpr int kVertexSize = 12;
// 48 has two meanings here: the floats in a quad (4 vertices × 12), and the bytes in one vertex
// (12 floats × 4), which is how pointAttribute uses it as the stride. A change to the vertex size
// has to keep both uses right.
constexpr int kQuadFloats = 4 * kVertexSize;

// Every live batch, so that a destroyed texture or shader can be let go of. Never destroyed:
// textures held by static objects may still go after the end of main.
std::vector<SpriteBatch*>& liveBatches() {
    static auto* batches = new std::vector<SpriteBatch*>();
    return *batches;
}

[[noreturn]] void fail(const char* message) { runtime::raise(runtime::Value(message)); }

// GL ties the attribute to the array buffer bound at this moment, so the vertex buffer must be
// bound first. The offset is in bytes.
void pointAttribute(int location, int components, GLenum type, bool normalised, int offset) {
    if (location < 0) return;  // the shader does not use it
    const auto index = static_cast<GLuint>(location);
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, type, normalised ? GL_TRUE : GL_FALSE, kQuadFloats,
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
}

void disableAttribute(int location) {
    if (location >= 0) glDisableVertexAttribArray(static_cast<GLuint>(location));
}

}  // namespace

// A virtual call in a constructor reaches this class's own createVerticesAndIndices, not an
// override; subclasses therefore take the NoGeometry constructor and call theirs themselves.
SpriteBatch::SpriteBatch(RenderingContext& context_, int size_) : SpriteBatch(context_, size_, NoGeometry{}) {
    createVerticesAndIndices(size);
}

SpriteBatch::SpriteBatch(RenderingContext& context_, int size_, NoGeometry)
    : context(&context_), size(size_) {
    // At the limit, 10922 × 6 = 65532 indices and the highest vertex number is 10922 × 4 - 1 =
    // 43687, which still fits in 16 bits.
    if (size > MAX_SIZE)
        runtime::raise(
            runtime::Value("Can't have more than 10922 sprites per batch: " + std::to_string(size)));
    QUENDREL_ASSERT(size >= 1, "a batch holds at least one item");
    defaultShader = createDefaultShader();
    shader_ = defaultShader.get();
    lookUpLocations();
    // Registered after the steps above, so a constructor left early by an exception leaves no
    // dangling pointer in the list. If making the buffers throws later, the destructor does run,
    // because the delegated constructor has finished.
    liveBatches().push_back(this);
}

SpriteBatch::~SpriteBatch() {
    auto& batches = liveBatches();
    batches.erase(std::remove(batches.begin(), batches.end(), this), batches.end());
}

std::shared_ptr<ShaderProgram> SpriteBatch::createDefaultShader() {
    return context->sharedProgram("engine/shaders/vertex.vert", "engine/shaders/fragment.frag");
}

void SpriteBatch::lookUpLocations() {
    const GLuint program = shader_ ? shader_->program : 0;
    // begin compares this generation with the shader's own to tell whether the locations below are
    // stale.
    locationsOf_ = shader_ ? shader_->generation : 0;
    // With no program to ask, the locations become -1: pointAttribute and disableAttribute skip
    // those, and GL ignores a uniform upload to -1.
    if (program == 0) {
        transformAttribute1 = transformAttribute2 = vertexPositionAttribute = texCoordAttribute =
            colorAttribute = -1;
        textureUniform = projectionMatrixUniform = viewMatrixUniform = -1;
        return;
    }
    transformAttribute1 = glGetAttribLocation(program, "a_transformRow1");
    transformAttribute2 = glGetAttribLocation(program, "a_transformRow2");
    vertexPositionAttribute = glGetAttribLocation(program, "a_vertexPosition");
    texCoordAttribute = glGetAttribLocation(program, "a_texCoord");
    colorAttribute = glGetAttribLocation(program, "a_color");
    textureUniform = glGetUniformLocation(program, "u_texture");
    projectionMatrixUniform = glGetUniformLocation(program, "u_projectionMatrix");
    viewMatrixUniform = glGetUniformLocation(program, "u_viewMatrix");
}

void SpriteBatch::createVerticesAndIndices(int quads) {
    vertexBuffer = std::make_unique<VertexBuffer>(*context, quads * 4, kVertexSize, false, true);
    indexBuffer = std::make_unique<IndexBuffer>(*context, quads * 6, true, false);
    std::uint16_t* index = indexBuffer->indices.data();
    for (int k = 0; k < quads; ++k) {
        // Quad 1 starts at vertex 4 and gets the indices 4, 5, 6 and 4, 6, 7: two triangles
        // sharing the diagonal from corner 0 to corner 2.
        const auto corner = static_cast<std::uint16_t>(4 * k);
        *index++ = corner;
        *index++ = static_cast<std::uint16_t>(corner + 1);
        *index++ = static_cast<std::uint16_t>(corner + 2);
        *index++ = corner;
        *index++ = static_cast<std::uint16_t>(corner + 2);
        *index++ = static_cast<std::uint16_t>(corner + 3);
    }
    indexBuffer->create();
    // writeVertices writes through this cached pointer, so the buffer's vertex storage must not be
    // resized or moved afterwards.
    vertexData_ = vertexBuffer->vertices.data();
    vertexCapacity_ = static_cast<int>(vertexBuffer->vertices.size());
}

// ---- blend state and shader ----------------------------------------------------------------

int SpriteBatch::set_blendSrc(int factor) {
    if (drawing) {
        flush();
        // With blending off the factor is just stored; set_blendingEnabled passes both factors to
        // GL when it turns blending on.
        if (blendingEnabled_) glBlendFunc(static_cast<GLenum>(factor), static_cast<GLenum>(blendDst_));
    }
    return blendSrc_ = factor;
}

int SpriteBatch::set_blendDst(int factor) {
    if (drawing) {
        flush();
        if (blendingEnabled_) glBlendFunc(static_cast<GLenum>(blendSrc_), static_cast<GLenum>(factor));
    }
    return blendDst_ = factor;
}

bool SpriteBatch::set_blendingEnabled(bool enabled) {
    const bool old = blendingEnabled_;
    if (drawing) flush();
    blendingEnabled_ = enabled;
    if (drawing && enabled != old) {
        if (enabled) {
            glEnable(GL_BLEND);
            glBlendFunc(static_cast<GLenum>(blendSrc_), static_cast<GLenum>(blendDst_));
        } else {
            glDisable(GL_BLEND);
        }
    }
    return enabled;
}

void SpriteBatch::setBlendFunction(int src, int dst) {
    if (drawing) {
        flush();
        if (blendingEnabled_) glBlendFunc(static_cast<GLenum>(src), static_cast<GLenum>(dst));
    }
    // The setters store the factors; while drawing, their own flushes find the array empty and
    // return without a draw.
    set_blendSrc(src);
    set_blendDst(dst);
}

ShaderProgram* SpriteBatch::set_shader(ShaderProgram* program) {
    const bool wasDrawing = drawing;
    // end draws the pending quads with the old shader and disables the attribute arrays at the old
    // locations, so it must come before the new lookup. The begin below needs stored matrices,
    // even if the batch was opened with matrices passed in.
    if (wasDrawing) end();
    ShaderProgram* next = program ? program : defaultShader.get();
    // A shader left in use by end(false) must not believe it still is once another one runs.
    if (shader_ && shader_ != next && shader_->bound) shader_->unbind();
    shader_ = next;
    lookUpLocations();
    if (wasDrawing) begin();
    return shader_;
}

// ---- begin and end ---------------------------------------------------------------------------

void SpriteBatch::begin(const util::Mat4* projection, const util::Mat4* view, bool flipX_, bool flipY_) {
    if (drawing) fail("batch.end() must be called before begin");
    // Both matrices are checked before anything changes, so a begin that fails leaves the
    // batch idle and the next one can succeed.
    if (!projection) projection = projectionMatrix ? &*projectionMatrix : nullptr;
    if (!projection)
        fail(
            "Cannot render without projection matrix, eihter pass it as a parameter or call resize() or "
            "setProjection()");
    if (!view) view = viewMatrix ? &*viewMatrix : nullptr;
    if (!view)
        fail(
            "Cannot render without view matrix, eihter pass it as a parameter or call "
            "setViewPositionAndScale()");
    QUENDREL_ASSERT(vertexBuffer, "the batch was destroyed");

    drawing = true;
    flipX = flipX_;
    flipY = flipY_;
    // A shader left bound by end(false) skips the bind and the sampler setup, but the matrices are
    // uploaded either way.
    if (!shader_->bound) {
        // A context restore links the program anew; its locations may have moved.
        if (locationsOf_ != shader_->generation) lookUpLocations();
        shader_->bind();
        glUniform1i(textureUniform, 0);
    }
    glUniformMatrix4fv(projectionMatrixUniform, 1, GL_FALSE, projection->data());
    glUniformMatrix4fv(viewMatrixUniform, 1, GL_FALSE, view->data());
    vertexBuffer->bind();
    pointAttribute(transformAttribute1, 4, GL_FLOAT, false, 0);
    pointAttribute(transformAttribute2, 2, GL_FLOAT, false, 16);
    pointAttribute(vertexPositionAttribute, 2, GL_FLOAT, false, 24);
    pointAttribute(texCoordAttribute, 2, GL_FLOAT, false, 32);
    // Float 10 of the vertex is at byte 40. Normalising maps its four bytes from 0..255 to 0..1,
    // so 255 reaches the shader as 1.0.
    pointAttribute(colorAttribute, 4, GL_UNSIGNED_BYTE, true, 40);
    indexBuffer->bind();
    if (blendingEnabled_) {
        glEnable(GL_BLEND);
        glBlendFunc(static_cast<GLenum>(blendSrc_), static_cast<GLenum>(blendDst_));
    }
    glDepthMask(GL_FALSE);
    // drawPending binds textures on the active unit, which must be unit 0, the one the sampler
    // uniform was pointed at.
    glActiveTexture(GL_TEXTURE0);
}

void SpriteBatch::end(bool normalizeGLState) {
    if (!drawing) fail("batch.begin() must be called before end");
    // Must precede the clean-up below, since the draw needs the buffers, attributes and shader
    // still bound.
    if (idx > 0) flush();
    drawing = false;
    if (normalizeGLState) _normalizeGLState();
    if (blendingEnabled_) glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void SpriteBatch::_normalizeGLState() {
    disableAttribute(transformAttribute1);
    disableAttribute(transformAttribute2);
    disableAttribute(vertexPositionAttribute);
    disableAttribute(texCoordAttribute);
    disableAttribute(colorAttribute);
    if (vertexBuffer) vertexBuffer->unbind();
    if (indexBuffer) indexBuffer->unbind();
    // The texture stays the batch's current one with its bound mark cleared, so the next draw
    // binds it again even if the texture has not changed.
    if (texture) texture->unbind();
    if (shader_) shader_->unbind();
}

// ---- quads -------------------------------------------------------------------------------------

void SpriteBatch::changeTexture(Texture* newTexture) {
    // The pending quads belong to the old texture and go out before the switch. The array is then
    // empty, which is why addSprite checks for room only when the texture stays the same.
    flush();
    if (texture) texture->bound = false;
    texture = newTexture;
}

void SpriteBatch::recordBounds(std::span<const float> vertices, float a, float b, float c, float d, float tx,
                               float ty) {
    std::array<float, 4> box{};
    for (int k = 0; k < 4; ++k) {
        const float px = vertices[static_cast<std::size_t>(2 * k)], py = vertices[static_cast<std::size_t>(2 * k + 1)];
        // c and d arrive with the flips already applied. With a = d = 2, b = c = 0, tx = 10 and ty
        // = 0, the corner (3, 4) lands at (16, 8).
        const float x = a * px + c * py + tx, y = b * px + d * py + ty;
        // The first corner starts the box; starting from zeros would stretch it to the origin.
        box = k == 0 ? std::array<float, 4>{x, y, x, y}
                     : std::array<float, 4>{std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
    quadBounds->push_back(box);
}

bool SpriteBatch::leavesOutQuads() const { return !quadBounds && context && context->leavesOutDraws(); }

void SpriteBatch::notDrawing() { fail("Illegal State: trying to draw a batch before begin()"); }

void SpriteBatch::flush() { drawPending(6, kQuadFloats); }

void SpriteBatch::drawPending(int indicesPerItem, int floatsPerItem) {
    if (idx == 0) return;
    // makeResident creates the texture anew and leaves it unbound, so this has to come before the
    // bind check below.
    if (texture && texture->storageReleased()) texture->makeResident();  // first drawn in this scene
    if (texture) {
        texture->keptUndrawn = false;
        // The stamp grows with each draw of a texture in the context, so a higher lastDrawn means
        // a more recent draw.
        if (texture->context) texture->lastDrawn = ++texture->context->drawStamp;
    }
    if (texture && !texture->bound) {
        texture->bound = true;
        glBindTexture(static_cast<GLenum>(texture->target), texture->id);
    }
    numComponents = kVertexSize;
    // With 96 floats pending and 48 per quad, 2 quads are drawn with 12 indices.
    spriteCount = idx / floatsPerItem;
    const bool leftOut = context && context->leavesOutDraws();
    QUENDREL_ASSERT(leftOut || !unwritten_, "quads counted unseen are left out with their draw");
    // Quads counted by addUnseenSprite have no vertices of their own in the array, only whatever
    // was there before, so they must not be uploaded.
    if (!leftOut && !unwritten_) {
        // Only the part written since the last draw goes to the GPU.
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(idx) * 4, vertexData_);
        // The null pointer means byte offset 0 in the bound index buffer; the fixed indices start
        // at quad 0, as the upload does.
        glDrawElements(GL_TRIANGLES, spriteCount * indicesPerItem, GL_UNSIGNED_SHORT, nullptr);
    }
    if (context) context->noteDrawn();
    idx = 0;
    unwritten_ = false;
    // Left-out draws are counted too; a flush with nothing pending returned earlier and is not.
    ++totalRenderCalls;
}

// ---- matrices -----------------------------------------------------------------------------------

void SpriteBatch::setProjection(int halfWidth, int halfHeight) {
    if (!projectionMatrix) projectionMatrix = util::MathUtils::createMat4();
    util::Mat4& m = *projectionMatrix;
    m.fill(0.0f);
    // A half width of 400 puts x = 400 at 1, the right edge of clip space. Neither half size may
    // be 0, as the division would give infinity.
    m[0] = static_cast<float>(1.0 / halfWidth);
    m[5] = static_cast<float>(1.0 / halfHeight);
    m[10] = -0.001f;
    m[15] = 1.0f;
    if (drawing) {
        // The GPU still holds the old matrix here, so the pending quads are drawn with it although
        // m has already changed.
        flush();
        glUniformMatrix4fv(projectionMatrixUniform, 1, GL_FALSE, m.data());
    }
}

void SpriteBatch::resize(int width, int height) {
    setProjection(static_cast<int>(width * 0.5), static_cast<int>(height * 0.5));
}

void SpriteBatch::setViewPositionAndScale(const geom::Vec2& position, const geom::Vec2& scale) {
    if (!viewMatrix) viewMatrix = util::MathUtils::createMat4();
    util::Mat4& m = *viewMatrix;
    util::MathUtils::identityMat4(m);
    util::MathUtils::scaleMat4(m, scale.x, scale.y, 0.0);
    // Scaling before translating makes the position count in world units: with position 10 and
    // scale 2, x = 15 lands at (15 - 10) × 2 = 10.
    util::MathUtils::translateMat4(m, -position.x, -position.y, 0.0);
    if (drawing) {
        flush();
        glUniformMatrix4fv(viewMatrixUniform, 1, GL_FALSE, m.data());
    }
}

// ---- lifetime -----------------------------------------------------------------------------------

void SpriteBatch::destroy() {
    context = nullptr;
    if (vertexBuffer) vertexBuffer->destroy();
    if (indexBuffer) indexBuffer->destroy();
    vertexBuffer.reset();
    indexBuffer.reset();
    vertexData_ = nullptr;
    vertexCapacity_ = 0;
    // Emptied before the default shader is released: if that was its last owner, forget may come
    // back to this batch, and the flush in dropShader then has nothing to draw.
    idx = 0;
    texture = nullptr;
    defaultShader.reset();
    shader_ = nullptr;
}

void SpriteBatch::forget(const Texture& gone) {
    // Batches stay listed until their destructor, even after destroy; their null texture and
    // shader then match nothing. The list must not change during this loop.
    for (SpriteBatch* batch : liveBatches()) batch->dropTexture(gone);
}

void SpriteBatch::forget(const ShaderProgram& gone) {
    for (SpriteBatch* batch : liveBatches()) batch->dropShader(gone);
}

void SpriteBatch::dropTexture(const Texture& gone) {
    // Comparing the current texture is enough, because changeTexture flushes and so no quads of an
    // earlier one are pending.
    if (texture != &gone) return;
    idx = 0;  // the pending quads have nothing left to be drawn with
    texture = nullptr;
}

void SpriteBatch::dropShader(const ShaderProgram& gone) {
    if (shader_ != &gone || shader_ == defaultShader.get()) return;
    if (drawing) flush();  // while its program still exists
    shader_ = defaultShader.get();
    // Locations belong to one program, so those of the departing shader mean nothing in the
    // default one.
    lookUpLocations();
}

}  // namespace tarnwick::engine::rendering
