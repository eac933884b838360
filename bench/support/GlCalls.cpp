/*
 * Swaps the GL loader's function pointers for counting functions while a GlCalls object lives, and
 * puts the saved ones back when it ends. The counting functions reach the object and the current
 * target through file-level variables, so only one count can be open at a time.
 */
#include "support/GlCalls.h"

#include <epoxy/gl.h>

namespace bench {
namespace {

GlCalls* open = nullptr;
unsigned boundTarget = 0;
decltype(epoxy_glClear) driverClear = nullptr;
decltype(epoxy_glBindFramebuffer) driverBind = nullptr;
decltype(epoxy_glDrawElements) driverDraw = nullptr;

void EPOXY_CALLSPEC countedClear(GLbitfield mask) {
    ++open->clears;
    if (boundTarget == 0) ++open->windowClears;
    ++open->clearsByTarget[boundTarget];
    driverClear(mask);
}

void EPOXY_CALLSPEC countedDraw(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    ++open->drawsByTarget[boundTarget];
    driverDraw(mode, count, type, indices);
}

void EPOXY_CALLSPEC countedBind(GLenum target, GLuint framebuffer) {
    ++open->binds;
    // A bind to GL_READ_FRAMEBUFFER adds to binds but leaves the draw target as it was.
    if (target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER) boundTarget = framebuffer;
    driverBind(target, framebuffer);
}

}  // namespace

GlCalls::GlCalls() {
    GLint bound = 0;
    // Binds made before the count opened went uncounted, so the starting target is read from GL.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    boundTarget = static_cast<unsigned>(bound);
    open = this;
    driverClear = epoxy_glClear;
    driverBind = epoxy_glBindFramebuffer;
    driverDraw = epoxy_glDrawElements;
    epoxy_glClear = countedClear;
    epoxy_glBindFramebuffer = countedBind;
    epoxy_glDrawElements = countedDraw;
}

GlCalls::~GlCalls() {
    epoxy_glClear = driverClear;
    epoxy_glBindFramebuffer = driverBind;
    epoxy_glDrawElements = driverDraw;
    open = nullptr;
}

}  // namespace bench
