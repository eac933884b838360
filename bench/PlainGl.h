// What the benchmarks that draw the same passes in plain GL share: a program of a vertex and a
// fragment source (attributes 0, 1, 2: a_position, a_texCoord, a_color), the clip-space quad
// shaders, and the engine's GL state kept around the plain draws (the batches remember what
// they bound, so what the plain passes change is put back).
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace bench::plain_gl {

inline GLuint compile(GLenum kind, const std::string& source) {
    const GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

inline GLuint program(const std::string& vertex, const std::string& fragment) {
    const GLuint p = glCreateProgram();
    const GLuint v = compile(GL_VERTEX_SHADER, vertex), f = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glBindAttribLocation(p, 0, "a_position");
    glBindAttribLocation(p, 1, "a_texCoord");
    glBindAttribLocation(p, 2, "a_color");
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

// Quads given in clip space.
constexpr const char* kVertex = R"(#version 330 core
in vec2 a_position;
in vec2 a_texCoord;
in vec4 a_color;
out vec2 v_texCoord;
out vec4 v_color;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
})";
// The texel on unit 0 tinted by the vertex colour, as the engine's sprites are drawn.
constexpr const char* kSprite = R"(#version 330 core
uniform sampler2D u_texture;
in vec2 v_texCoord;
in vec4 v_color;
out vec4 fragColor;
void main() { fragColor = texture(u_texture, v_texCoord) * v_color; })";

struct KeepState {
    GLint vertexArray = 0, program = 0, active = 0, textures[3] = {}, blendSrc = 0, blendDst = 0, framebuffer = 0;
    GLint viewport[4] = {};
    GLboolean blend = GL_FALSE;
    KeepState() {
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int unit = 0; unit < 3; ++unit) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures[unit]);
        }
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrc);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDst);
        blend = glIsEnabled(GL_BLEND);
    }
    ~KeepState() {
        for (int unit = 0; unit < 3; ++unit) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textures[unit]));
        }
        glActiveTexture(static_cast<GLenum>(active));
        glUseProgram(static_cast<GLuint>(program));
        glBindVertexArray(static_cast<GLuint>(vertexArray));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glBlendFunc(static_cast<GLenum>(blendSrc), static_cast<GLenum>(blendDst));
        if (blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
    }
    KeepState(const KeepState&) = delete;
    KeepState& operator=(const KeepState&) = delete;
};

}  // namespace bench::plain_gl
