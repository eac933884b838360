/*
 * Uploads a subclass's array into a GL buffer object and tracks its binding in one flag. Because
 * bind trusts that flag, createFrom ends by unbinding, so the next bind reaches GL with the new
 * name.
 */
#include "engine/rendering/gpu/GpuBuffer.h"

#include <epoxy/gl.h>

#include "engine/rendering/gpu/RenderingContext.h"

namespace tarnwick::engine::rendering {

GpuBuffer::GpuBuffer(RenderingContext& context_, unsigned target, bool isStatic)
    : context(&context_), usage(isStatic ? STATIC_DRAW : DYNAMIC_DRAW), target_(target) {
    context->addManagedObject(*this);
}

GpuBuffer::~GpuBuffer() {
    // Tests the registry link, not `context`: a context that dies first nulls only the link.
    if (buffer != 0 && registeredContext() && registeredContext()->valid) glDeleteBuffers(1, &buffer);
}

void GpuBuffer::createFrom(const void* data, std::size_t bytes) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    buffer = name;
    glBindBuffer(target_, buffer);
    glBufferData(target_, static_cast<GLsizeiptr>(bytes), bytes == 0 ? nullptr : data, static_cast<GLenum>(usage));
    unbind();
}

void GpuBuffer::destroy() {
    // Must come before unregister, which clears the link that contextLive reads.
    if (buffer != 0 && contextLive()) glDeleteBuffers(1, &buffer);
    buffer = 0;
    unregister();
    context = nullptr;
    releaseData();
}

void GpuBuffer::bind() {
    if (bound) return;
    bound = true;
    glBindBuffer(target_, buffer);
}

void GpuBuffer::unbind() {
    bound = false;
    glBindBuffer(target_, 0);
}

}  // namespace tarnwick::engine::rendering
