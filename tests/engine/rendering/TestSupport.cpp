/*
 * Swaps libepoxy's GL function pointers for recording hooks, reads drawn pixels back, writes and
 * encodes PNGs, and builds the rendering fixture's context. While a GLSpy lives, each hooked call
 * made through libepoxy is appended to its list and then passed on to the driver. The spy's
 * queries filter that list by function name and pick out an argument by its position. The fixture
 * resets the context's static settings before building the context, so one test's values do not
 * reach the next.
 */
#include <SDL.h>

#include <cstdio>
#include <fstream>

#include "RenderingFixture.h"
#include "runtime/Assets.h"

#include <stb/stb_image_write.h>

namespace rendering_testing {
namespace {

// The hooks are plain functions with no object to work on, so they find the spy here. Only one spy
// may live at a time: the saved pointers are shared, and a second spy would save the hooks as if
// they were libepoxy's own.
GLSpy* activeSpy = nullptr;

void record(const char* name, std::array<long long, 4> args) {
    if (activeSpy) activeSpy->calls.push_back({name, args});
}

// Each hook records and calls the driver's function, looked up by name (libepoxy's own
// resolving stub cannot be called once its pointer is replaced).
#define SPY_HOOK(fn, params, args, ...)       \
    decltype(epoxy_##fn) real_##fn = nullptr; \
    void EPOXY_CALLSPEC hook_##fn params {    \
        record(#fn, {__VA_ARGS__});           \
        real_##fn args;                       \
    }

// The arguments after the second parenthesised group are the ones recorded, so data pointers are
// left out. Their order fixes the positions: for glBufferSubData the size is args[2], which
// uploads() reads.
SPY_HOOK(glBindBuffer, (GLenum t, GLuint b), (t, b), t, b)
SPY_HOOK(glBufferData, (GLenum t, GLsizeiptr n, const void* d, GLenum u), (t, n, d, u), t, n, u)
SPY_HOOK(glBufferSubData, (GLenum t, GLintptr o, GLsizeiptr n, const void* d), (t, o, n, d), t, o, n)
SPY_HOOK(glBindTexture, (GLenum t, GLuint x), (t, x), t, x)
SPY_HOOK(glActiveTexture, (GLenum u), (u), u)
SPY_HOOK(glUseProgram, (GLuint p), (p), p)
SPY_HOOK(glEnable, (GLenum c), (c), c)
SPY_HOOK(glDisable, (GLenum c), (c), c)
SPY_HOOK(glBlendFunc, (GLenum s, GLenum d), (s, d), s, d)
SPY_HOOK(glBindFramebuffer, (GLenum t, GLuint f), (t, f), t, f)
SPY_HOOK(glClear, (GLbitfield m), (m), m)

decltype(epoxy_glDrawElements) real_glDrawElements = nullptr;
// Written out by hand because it also notes the bound texture, which is not among the call's
// arguments.
void EPOXY_CALLSPEC hook_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) {
    record("glDrawElements", {mode, count, type, 0});
    if (activeSpy) {
        GLint texture = 0;
        // Asked before the draw is passed on. glGetIntegerv is not hooked, so the question leaves
        // no entry in the list; the answer is 0 when no texture is bound.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        activeSpy->textureAtDraw.push_back(static_cast<GLuint>(texture));
    }
    real_glDrawElements(mode, count, type, offset);
}

#define SPY_ALL(X)                                                                                  \
    X(glBindBuffer)                                                                                 \
    X(glBufferData)                                                                                 \
    X(glBufferSubData) X(glBindTexture) X(glActiveTexture) X(glUseProgram) X(glEnable) X(glDisable) \
        X(glBlendFunc) X(glBindFramebuffer) X(glClear) X(glDrawElements)

// What libepoxy's pointer held before the swap. It is kept apart from real_, which is the driver's
// own address, because this is the value that must go back.
#define SAVED(fn) decltype(epoxy_##fn) saved_##fn = nullptr;
SPY_ALL(SAVED)
#undef SAVED

}  // namespace

// Needs a current GL context, since SDL looks the driver's functions up for it. Calls made before
// this point are not in the list.
GLSpy::GLSpy() {
    activeSpy = this;
#define INSTALL(fn)                                                                 \
    saved_##fn = epoxy_##fn;                                                        \
    real_##fn = reinterpret_cast<decltype(epoxy_##fn)>(SDL_GL_GetProcAddress(#fn)); \
    EXPECT_TRUE(real_##fn) << #fn;                                                  \
    epoxy_##fn = hook_##fn;
    SPY_ALL(INSTALL)
#undef INSTALL
}

GLSpy::~GLSpy() {
#define REMOVE(fn) epoxy_##fn = saved_##fn;
    SPY_ALL(REMOVE)
#undef REMOVE
    activeSpy = nullptr;
}

std::vector<GLCall> GLSpy::named(const std::string& name) const {
    std::vector<GLCall> out;
    for (const GLCall& call : calls)
        if (call.name == name) out.push_back(call);
    return out;
}

// args[1] is the index count, three per triangle: a draw of two triangles gives 6.
std::vector<long long> GLSpy::drawCounts() const {
    std::vector<long long> out;
    for (const GLCall& call : named("glDrawElements")) out.push_back(call.args[1]);
    return out;
}

// Sizes in bytes, one entry per glBufferSubData call, in call order.
std::vector<long long> GLSpy::uploads() const {
    std::vector<long long> out;
    for (const GLCall& call : named("glBufferSubData")) out.push_back(call.args[2]);
    return out;
}

Picture readWindow(int width, int height) {
    Picture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    // Reads the window's own framebuffer and leaves it bound. The first row of the result is the
    // bottom one.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    return picture;
}

std::filesystem::path savePicture(const std::string& name, const Picture& picture) {
    std::filesystem::path dir = std::filesystem::path(RENDERING_PICTURES_DIR);
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / (name + ".png");
    // GL rows come bottom first.
    stbi_flip_vertically_on_write(1);
    stbi_write_png(file.string().c_str(), picture.width, picture.height, 4, picture.rgba.data(),
                   picture.width * 4);
    // The flip flag is global to stb, so it is put back; otherwise encodePng would write its rows
    // upside down.
    stbi_flip_vertically_on_write(0);
    return file;
}

std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> bytes;
    stbi_write_png_to_func(
        [](void* into, void* data, int size) {
            const auto* from = static_cast<const std::uint8_t*>(data);
            // stb hands over the whole PNG in one call, so assign, not append, is enough.
            static_cast<std::vector<std::uint8_t>*>(into)->assign(from, from + size);
        },
        &bytes, width, height, 4, rgba.data(), width * 4);
    return bytes;
}

void RenderingTest::SetUp() {
    GLTest::SetUp();
    previousRoot_ = runtime::assets::root();
    runtime::assets::setRoot(std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets");
    using tarnwick::engine::rendering::RenderingContext;
    // These are static members and outlive each context, so they must be set before the
    // constructor below runs.
    RenderingContext::textureQuality = 1.0;
    RenderingContext::fboQuality = 1.0;
    RenderingContext::maxTextureSize = 64;
    RenderingContext::nonPowerOfTwoTextures = false;
    RenderingContext::gpuPropertiesChecked = false;
    ::testing::internal::CaptureStdout();
    context = std::make_unique<RenderingContext>(kWidth, kHeight);
    ::testing::internal::GetCapturedStdout();
}

void RenderingTest::TearDown() {
    // The context is null if SetUp stopped early, and no longer valid if a test destroyed it
    // itself; neither is destroyed here.
    if (context && context->valid) context->destroy();
    context.reset();
    runtime::assets::setRoot(previousRoot_);
    GLTest::TearDown();
}

}  // namespace rendering_testing
