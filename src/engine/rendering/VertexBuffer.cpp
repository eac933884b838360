/*
 * Pairs a float array in main memory with a GL array buffer. Construction sizes the array and
 * registers with the context, create uploads all of it between bind and unbind, and destroy
 * deletes the GL buffer, unregisters and empties the array.
 */
#include "engine/rendering/VertexBuffer.h"

#include <epoxy/gl.h>

#include "engine/rendering/RenderingContext.h"
#include "runtime/Assert.h"

namespace tarnwick::engine::rendering {

VertexBuffer::VertexBuffer(RenderingContext& context_, int numVertices_, int vertexSize_, bool isStatic,
                           bool createNow)
    : context(&context_),
      numVertices(numVertices_),
      vertexSize(vertexSize_),
      usage(isStatic ? STATIC_DRAW : DYNAMIC_DRAW) {
    QUENDREL_ASSERT(numVertices >= 0 && vertexSize >= 0, "a vertex buffer has no negative size");
    // The cast widens the first factor so the product is computed in size_t, not in int, where
    // large counts could overflow. 4 vertices of 5 floats give 20 zeros.
    vertices.assign(static_cast<std::size_t>(numVertices) * vertexSize, 0.0f);
    context->addManagedObject(*this);
    if (createNow) create();
}

VertexBuffer::~VertexBuffer() {
    if (buffer != 0 && registeredContext() && registeredContext()->valid) glDeleteBuffers(1, &buffer);
}

void VertexBuffer::create() {
    GLuint name = 0;
    glGenBuffers(1, &name);
    buffer = name;
    bind();
    // The size is in bytes; an empty array passes size 0 and a null pointer.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.empty() ? nullptr : vertices.data(), static_cast<GLenum>(usage));
    unbind();
}

void VertexBuffer::destroy() {
    if (buffer != 0) {
        glDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    if (context) {
        context->removeManagedObject(*this);
        context = nullptr;
    }
    vertices = {};
}

void VertexBuffer::bind() {
    if (bound) return;
    bound = true;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

void VertexBuffer::unbind() {
    bound = false;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace tarnwick::engine::rendering
