/*
 * Keeps 16-bit indices in main memory and mirrors them into a GL element-array buffer. The
 * constructor registers the object with its rendering context, create uploads the whole array, and
 * destroy undoes both. While the bound flag is set, bind makes no GL call, so the flag has to
 * match the GL state.
 */
#include "engine/rendering/IndexBuffer.h"

#include <epoxy/gl.h>

#include "engine/rendering/RenderingContext.h"
#include "runtime/Assert.h"

namespace tarnwick::engine::rendering {

IndexBuffer::IndexBuffer(RenderingContext& context_, int numIndices_, bool isStatic, bool createNow)
    : context(&context_), numIndices(numIndices_), usage(isStatic ? STATIC_DRAW : DYNAMIC_DRAW) {
    QUENDREL_ASSERT(numIndices >= 0, "an index buffer has no negative size");
    indices.assign(static_cast<std::size_t>(numIndices), 0);
    context->addManagedObject(*this);
    if (createNow) create();
}

IndexBuffer::~IndexBuffer() {
    // The GL name is deleted only while the registered context is still valid; after destroy it is
    // 0 and this does nothing.
    if (buffer != 0 && registeredContext() && registeredContext()->valid) glDeleteBuffers(1, &buffer);
}

void IndexBuffer::create() {
    GLuint name = 0;
    glGenBuffers(1, &name);
    buffer = name;
    bound = true;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.empty() ? nullptr : indices.data(), static_cast<GLenum>(usage));
    bound = false;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void IndexBuffer::destroy() {
    if (buffer != 0) {
        glDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    // A second destroy finds the context null and does not unregister again.
    if (context) {
        context->removeManagedObject(*this);
        context = nullptr;
    }
    indices = {};
}

void IndexBuffer::bind() {
    if (bound) return;
    bound = true;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

void IndexBuffer::unbind() {
    bound = false;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace tarnwick::engine::rendering
