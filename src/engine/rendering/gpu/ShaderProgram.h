// One linked GLSL program of a vertex and a fragment shader, read from two asset files.
//
// A managed object of the rendering context: the sources are kept in main memory, so that
// `create` can compile and link the program again after a loss of the GL context. The
// program does not look up attributes or uniforms; its users query `program` themselves
// (and should look again when `generation` changed: a re-linked program may place them
// elsewhere).
//
// A program that does not compile or link is an error of the build's own content: the
// diagnostics go to the trace log, the object leaves the context's registry (there is
// nothing to rebuild) and the failure is raised.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/rendering/gpu/ManagedObject.h"
#include "engine/rendering/gpu/fwd.h"

namespace tarnwick::engine::rendering {

class ShaderProgram : public ManagedObject {
public:
    static constexpr int VERTEX_SHADER = 0x8B31;
    static constexpr int FRAGMENT_SHADER = 0x8B30;

    // Reads both sources (trimmed of surrounding white space), registers and creates.
    // Raises "RenderingContext cannot be null", "vertex and fragment shaders paths cannot be
    // null or empty" (both before anything is read or registered), and the failures of
    // `create`.
    ShaderProgram(RenderingContext* context, std::string_view vertexShaderPath,
                  std::string_view fragmentShaderPath);
    ~ShaderProgram() override;

    // Compiles both shaders and links them. A shader that does not compile raises "Error
    // returned when calling createShader" (both are compiled first); a program that does
    // not link raises "Error returned when calling createProgram". Either way nothing of
    // the attempt is left in GL, `program` is 0 and the object has left the registry.
    void create() override;
    // Leaves the registry and deletes the program; the sources go, so it cannot be created
    // again. `bound` is left as it was.
    void destroy() override;
    // glUseProgram unless marked bound.
    void bind();
    // Always takes any program out of use.
    void unbind();

    // A compiled shader of the GL type, or 0 (traced: "Error compiling shader! " and the
    // shader's name, its info log, "ERROR: " and the GL error code).
    unsigned createShader(const std::string& source, int type);
    // A program linked from the shaders in order, or 0 (traced: "Error in program
    // linking!", its info log, "VALIDATE_STATUS: " and "ERROR: " lines).
    unsigned createProgram(std::span<const unsigned> shaders);

    RenderingContext* context = nullptr;  // null after destroy
    std::string vertSource;
    unsigned vertShader = 0;  // of the last create; already deleted in GL once linked
    std::string fragSource;
    unsigned fragShader = 0;
    unsigned program = 0;  // 0 before create, after a failure and after destroy
    // Counts the successful links, so users know when to look their locations up again.
    unsigned generation = 0;

private:
    [[noreturn]] void fail(const char* message);
};

}  // namespace tarnwick::engine::rendering
