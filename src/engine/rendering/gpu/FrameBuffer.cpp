/*
 * Wraps an OpenGL frame buffer with one colour texture: makes it, draws into it between begin()
 * and end(), and reads its pixels back. createMaxSizeAndQuality settles the size and prefers a
 * buffer kept by the context over a new one. The reading methods check the caller's room and then
 * meet in read(), which binds the buffer only if no pass has done so. `bound` and the context's
 * `boundTarget` track the pass, so read() can return to the right target.
 */
#include "engine/rendering/gpu/FrameBuffer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>

#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/Texture.h"
#include "runtime/Reflect.h"
#include "util/MathUtils.h"

namespace tarnwick::engine::rendering {
namespace {

// An unlisted status gives an empty text, so the message in create() then ends without a cause.
const char* incompleteCause(GLenum status) {
    switch (status) {
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
            return ": incomplete attachment";
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
            return ": missing attachment";
        case 0x8CD9:  // FRAMEBUFFER_INCOMPLETE_DIMENSIONS, which only GL ES still names
            return ": incomplete dimensions";
        case GL_FRAMEBUFFER_UNSUPPORTED:
            return ": unsupported";
        default:
            return "";
    }
}

// Four bytes per RGBA pixel, so 640 x 480 needs 1228800. Negative sides count as 0, and the
// product is formed in std::size_t so that large sizes do not overflow an int.
std::size_t bytesOf(int width, int height) {
    return static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)) * 4;
}

// Runs before any GL call, because glReadPixels gets a bare pointer and cannot tell where the
// buffer ends. A larger buffer is accepted.
void checkRoom(std::span<std::uint8_t> buffer, int width, int height) {
    const std::size_t needed = bytesOf(width, height);
    if (buffer.size() >= needed) return;
    runtime::raise(runtime::Value("FrameBuffer: a buffer of " + std::to_string(buffer.size()) +
                                  " bytes cannot hold " + std::to_string(width) + " x " +
                                  std::to_string(height) + " pixels (" + std::to_string(needed) + " bytes)"));
}

// A texture uploaded without pixels holds undefined bytes until something draws into it: the
// bound frame buffer is cleared to its blank colour on the GL side, with the clear colour and
// the scissor test left as they were.
void clearToBlank(const std::array<float, 4>& blank) {
    GLfloat colour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    // glClear keeps to the scissor box, so an active one would leave undefined pixels outside it.
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glClearColor(blank[0], blank[1], blank[2], blank[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

}  // namespace

FrameBuffer::FrameBuffer(RenderingContext& context_, std::shared_ptr<Image> image, std::array<float, 4> blank_)
    : context(&context_), blank(blank_) {
    texture = std::make_unique<Texture>(*context, std::move(image), Texture::LINEAR, Texture::LINEAR,
                                        Texture::CLAMP_TO_EDGE, Texture::CLAMP_TO_EDGE, false, Texture::RGBA,
                                        Texture::UNSIGNED_BYTE);
    // Registered before create(), whose failure path runs destroy() and so unregisters the object
    // again.
    context->addManagedObject(*this);
    create();
}

FrameBuffer::~FrameBuffer() {
    if (context && context->boundTarget == this) context->boundTarget = nullptr;
    // After destroy() the id is 0 and there is nothing to delete. Otherwise the name is deleted
    // only while its context is registered and valid.
    if (id != 0 && registeredContext() && registeredContext()->valid) glDeleteFramebuffers(1, &id);
}

std::unique_ptr<FrameBuffer> FrameBuffer::createMaxSizeAndQuality(RenderingContext& context, int width,
                                                                  int height) {
    width = std::min(width, RenderingContext::maxTextureSize);
    height = std::min(height, RenderingContext::maxTextureSize);
    if (RenderingContext::fboQuality != 1.0) {
        // Fractions are cut off: at quality 0.5, a width of 801 becomes 400. The limit applies
        // before this step and the power-of-two rounding after it.
        width = static_cast<int>(RenderingContext::fboQuality * width);
        height = static_cast<int>(RenderingContext::fboQuality * height);
    }
    if (!RenderingContext::nonPowerOfTwoTextures) {
        width = util::MathUtils::closestPow2(width);
        height = util::MathUtils::closestPow2(height);
    }
    // Asked for last, with the final size, because that is the size the kept buffers were made at.
    if (std::unique_ptr<FrameBuffer> kept = context.takeFrameBuffer(width, height)) return kept;
    return std::make_unique<FrameBuffer>(context, Image::sizeOnly(width, height));
}

// Both ways out leave the window's frame buffer bound, not the one bound before, so a pass on
// another buffer has to end before a new one is made.
void FrameBuffer::create() {
    texture->bind();
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    id = name;
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, static_cast<GLenum>(texture->target),
                           texture->id, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The texture was bound only to be attached: leaving it bound and marked would make a
    // batch that draws with it later skip its bind while another texture is bound.
    texture->unbind();
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        // `holds` names a colour only right after the clear; a texture that came with pixels
        // leaves it empty.
        holds.reset();
        if (texture->bitmapData->pixels().empty()) {
            clearToBlank(blank);
            holds = blank;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A constructor that throws never reaches its own destructor, so the GL name, the texture and
    // the registration are given up here before the error is raised.
    destroy();
    runtime::raise(runtime::Value(std::string("Framebuffer not complete") + incompleteCause(status)));
}

// Clears the id, texture and context as it goes, so the destructor finds nothing left to delete
// and the size reads as 0 from then on.
void FrameBuffer::destroy() {
    if (context && context->boundTarget == this) context->boundTarget = nullptr;
    holds.reset();
    if (texture) texture->destroy();
    if (id != 0 && contextLive()) glDeleteFramebuffers(1, &id);
    unregister();
    id = 0;
    texture.reset();
    context = nullptr;
}

void FrameBuffer::begin() {
    // A repeated begin() changes nothing, and a single end() closes the pass.
    if (bound) return;
    glViewport(0, 0, get_width(), get_height());
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    // Channels masked off by earlier drawing would otherwise stay unwritten in this buffer. end()
    // does not put the old mask back.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    bound = true;
    if (context) context->boundTarget = this;
}

// Returns to the window and its viewport, not to an outer buffer, so passes must follow one
// another and not nest.
void FrameBuffer::end() {
    bound = false;
    if (context && context->boundTarget == this) context->boundTarget = nullptr;
    if (context) glViewport(0, 0, context->width, context->height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

int FrameBuffer::get_width() const { return texture ? texture->width : 0; }
int FrameBuffer::get_height() const { return texture ? texture->height : 0; }

// Takes `glRow` counted from the bottom, as GL does. When the buffer is incomplete it returns
// false and leaves `out` untouched.
bool FrameBuffer::read(int x, int glRow, int width, int height, std::uint8_t* out) {
    const bool bindHere = !bound;
    if (bindHere) glBindFramebuffer(GL_FRAMEBUFFER, id);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // Rows must be packed tightly to match bytesOf: with an alignment of 8, a row of 3 pixels
        // would take 16 bytes instead of 12 and overrun the checked size.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, glRow, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    }
    // Back to the target that was bound: another frame buffer in its pass, else the window.
    if (bindHere) {
        const FrameBuffer* other = context ? context->boundTarget : nullptr;
        glBindFramebuffer(GL_FRAMEBUFFER, other && other != this ? other->id : 0);
    }
    return complete;
}

std::optional<std::vector<std::uint8_t>> FrameBuffer::readAllPixels() {
    std::vector<std::uint8_t> pixels(bytesOf(get_width(), get_height()));
    if (!readAllPixels(pixels)) return std::nullopt;
    return pixels;
}

bool FrameBuffer::readAllPixels(std::span<std::uint8_t> buffer) {
    checkRoom(buffer, get_width(), get_height());
    // GL delivers the bottom row first, so the first bytes belong to the lower left corner.
    return read(0, 0, get_width(), get_height(), buffer.data());
}

std::optional<std::vector<std::uint8_t>> FrameBuffer::readPixels(int x, int y, int width, int height) {
    std::vector<std::uint8_t> pixels(bytesOf(width, height));
    if (!readPixels(x, y, width, height, pixels)) return std::nullopt;
    return pixels;
}

bool FrameBuffer::readPixels(int x, int y, int width, int height, std::span<std::uint8_t> buffer) {
    checkRoom(buffer, width, height);
    // Turns a `y` counted from the top into GL's lowest row: in a buffer 100 high, y 10 and height
    // 20 give row 70, covering rows 70 to 89. The block's own rows still arrive bottom first. It
    // has to lie inside the buffer, as GL leaves pixels outside undefined.
    return read(x, get_height() - y - height, width, height, buffer.data());
}

std::optional<std::array<std::uint8_t, 4>> FrameBuffer::readPixel(int x, int y) {
    std::array<std::uint8_t, 4> pixel{};
    if (!readPixel(x, y, pixel)) return std::nullopt;
    return pixel;
}

bool FrameBuffer::readPixel(int x, int y, std::span<std::uint8_t> buffer) {
    checkRoom(buffer, 1, 1);
    // The same flip for a single row: in a buffer 100 high, y 0 reads GL row 99.
    return read(x, get_height() - 1 - y, 1, 1, buffer.data());
}

}  // namespace tarnwick::engine::rendering
