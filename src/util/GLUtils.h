// Static helpers over OpenGL: shader sources from the asset folder, compiling and linking
// programs with diagnostics in the trace log, and the GPU's largest texture size. Nothing is
// thrown: a failure is traced and gives null.
//
// Shaders and programs are handed out as small wrapper objects holding the GL name; a deleted
// one is invalidated (`valid` false, `id` 0). Needs a current GL context.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Bind.h"

namespace tarnwick::util {

class GLShader final : public runtime::Object {
    QUENDREL_CLASS(GLShader)
public:
    GLShader(unsigned id, int type) : id(id), type(type) {}
    // "[GLShader <id> VERTEX|FRAGMENT]"; an invalidated one reads "[GLShader invalid]".
    std::string toString() const override;
    void invalidate() {
        id = 0;
        valid = false;
    }
    unsigned id;
    int type;
    bool valid = true;
};

class GLProgram final : public runtime::Object {
    QUENDREL_CLASS(GLProgram)
public:
    explicit GLProgram(unsigned id) : id(id) {}
    std::string toString() const override;
    void invalidate() {
        id = 0;
        valid = false;
    }
    unsigned id;
    bool valid = true;
    std::vector<runtime::Ref<GLShader>> shaders;  // attached, in attachment order
};

class GLUtils {
public:
    // GL_VERTEX_SHADER and GL_FRAGMENT_SHADER (the GL headers take those names as macros).
    static constexpr int VERTEX_SHADER = 0x8B31;
    static constexpr int FRAGMENT_SHADER = 0x8B30;

    // The cached answer of getMaxTextureSize; 0 means not asked yet. Writable by name.
    static inline std::int32_t MAX_TEXTURE_SIZE = 0;

    // The text of the asset at path, or nullopt. `type` is not used.
    static std::optional<std::string> readShaderSource(const std::string& path, int type = 0);
    // A compiled shader, or null after a failure (traced: "Error compiling shader! " with the
    // shader's text, the info log, "ERROR: " with the GL error code). A missing source is a
    // failure too, traced without touching GL.
    static runtime::Ref<GLShader> createShader(const std::optional<std::string>& source, int type);
    // A linked program with the shaders attached, or null after a failure (traced: "Error in
    // program linking!", the info log, "VALIDATE_STATUS: " and "ERROR: " lines).
    static runtime::Ref<GLProgram> createProgram(const std::vector<runtime::Ref<GLShader>>& shaders);
    // Both shaders are attempted; on success the program is returned with both shaders
    // already deleted and invalidated (the linked program keeps working).
    static runtime::Ref<GLProgram> createProgramFromShaderPaths(const std::string& vertexPath,
                                                                const std::string& fragmentPath);
    // The GPU's limit in texels; asks GL only while the cache is 0.
    static std::int32_t getMaxTextureSize();
};

// Makes "tarnwick.util.GLUtils" (its statics) and the two wrapper classes findable by name.
void registerGLUtilsClasses();

}  // namespace tarnwick::util
