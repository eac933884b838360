/*
 * Compiles and links OpenGL shaders, and registers the same operations with the runtime's class
 * registry. A path is read to text, the text compiled to a GLShader, and the shaders linked into a
 * GLProgram; a failure at compile or link is traced and comes back as a null reference. GL objects
 * are deleted explicitly and their handles invalidated, since other references may still hold the
 * handle. These calls need a current GL context.
 */
#include "util/GLUtils.h"

#include <epoxy/gl.h>

#include "runtime/Assets.h"
#include "runtime/Trace.h"
#include "util/Package.h"

namespace tarnwick::util {
namespace {

std::string shaderInfoLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL's reported length counts the terminating null, so the buffer has room for it; the loop
    // below then strips it together with trailing newlines. A length of 0 gives an empty string.
    std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

std::string programInfoLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

const char* typeName(int type) {
    switch (type) {
        case GLUtils::VERTEX_SHADER:
            return "VERTEX";
        case GLUtils::FRAGMENT_SHADER:
            return "FRAGMENT";
        default:
            return "UNKNOWN";
    }
}

// Checking valid first keeps an invalidated handle from deleting an id that GL may have given to
// another object since.
void deleteShader(GLShader& shader) {
    if (shader.valid) glDeleteShader(shader.id);
    shader.invalidate();
}

}  // namespace

std::string GLShader::toString() const {
    if (!valid) return "[GLShader invalid]";
    return "[GLShader " + std::to_string(id) + " " + typeName(type) + "]";
}

std::string GLProgram::toString() const {
    if (!valid) return "[GLProgram invalid]";
    return "[GLProgram " + std::to_string(id) + "]";
}

QUENDREL_DEFINE_CLASS(GLShader, nullptr, [](auto& b) {
    b.field("id",
            std::function<runtime::Value(GLShader&)>([](GLShader& s) { return runtime::Value(int(s.id)); }));
    QUENDREL_FIELDS(b, type, valid);
})

QUENDREL_DEFINE_CLASS(GLProgram, nullptr, [](auto& b) {
    b.field("id", std::function<runtime::Value(GLProgram&)>(
                      [](GLProgram& p) { return runtime::Value(int(p.id)); }));
    QUENDREL_FIELD(b, valid);
})

std::optional<std::string> GLUtils::readShaderSource(const std::string& path, int) {
    // An empty optional can go straight into createShader, which traces it and returns null.
    return runtime::assets::readText(path);
}

runtime::Ref<GLShader> GLUtils::createShader(const std::optional<std::string>& source, int type) {
    if (!source) {
        TRACE(std::string("Error compiling shader! no source for a ") + typeName(type) + " shader");
        return nullptr;
    }
    auto shader = runtime::make<GLShader>(glCreateShader(static_cast<GLenum>(type)), type);
    const char* text = source->c_str();
    // Passing the length makes GL take exactly that many bytes instead of searching for a null. GL
    // copies the text during the call, so source need not outlive it.
    GLint length = static_cast<GLint>(source->size());
    glShaderSource(shader->id, 1, &text, &length);
    glCompileShader(shader->id);
    GLint status = 0;
    glGetShaderiv(shader->id, GL_COMPILE_STATUS, &status);
    if (status != 0) return shader;
    // The traces come before the deletion: toString() prints the id only while the handle is
    // valid, and the info log belongs to the live shader object.
    TRACE("Error compiling shader! " + shader->toString());
    TRACE(shaderInfoLog(shader->id));
    deleteShader(*shader);
    // glGetError reports and clears a recorded error flag, so the number may stem from an earlier
    // GL call.
    TRACE("ERROR: " + std::to_string(glGetError()));
    return nullptr;
}

runtime::Ref<GLProgram> GLUtils::createProgram(const std::vector<runtime::Ref<GLShader>>& shaders) {
    auto program = runtime::make<GLProgram>(glCreateProgram());
    for (const auto& shader : shaders) {
        // Null entries are skipped, so the result of a failed createShader can be in the list.
        if (!shader) continue;
        // The program keeps references to the handles, which stay readable after their GL shaders
        // are deleted.
        program->shaders.push_back(shader);
        glAttachShader(program->id, shader->id);
    }
    glLinkProgram(program->id);
    GLint status = 0;
    glGetProgramiv(program->id, GL_LINK_STATUS, &status);
    if (status != 0) return program;
    TRACE("Error in program linking!");
    // The log must be read before glDeleteProgram below. Deleting the program detaches its shaders
    // but leaves them to the caller, who still has to delete them.
    TRACE(programInfoLog(program->id));
    GLint validate = 0;
    glGetProgramiv(program->id, GL_VALIDATE_STATUS, &validate);
    TRACE("VALIDATE_STATUS: " + std::to_string(validate));
    TRACE("ERROR: " + std::to_string(glGetError()));
    glDeleteProgram(program->id);
    program->invalidate();
    return nullptr;
}

runtime::Ref<GLProgram> GLUtils::createProgramFromShaderPaths(const std::string& vertexPath,
                                                              const std::string& fragmentPath) {
    // Both stages are compiled before either result is checked, so one run traces the errors of
    // both.
    runtime::Ref<GLShader> vertex = createShader(readShaderSource(vertexPath, VERTEX_SHADER), VERTEX_SHADER);
    runtime::Ref<GLShader> fragment =
        createShader(readShaderSource(fragmentPath, FRAGMENT_SHADER), FRAGMENT_SHADER);
    if (!vertex || !fragment) {
        // The one that compiled is of no use alone.
        if (vertex) deleteShader(*vertex);
        if (fragment) deleteShader(*fragment);
        return nullptr;
    }
    runtime::Ref<GLProgram> program = createProgram({vertex, fragment});
    // Deleting after the link is fine: GL only marks an attached shader for deletion and frees it
    // once the program goes. If linking failed, the program is already deleted and the shaders are
    // freed at once. Either way the caller owns just the program.
    deleteShader(*vertex);
    deleteShader(*fragment);
    return program;
}

std::int32_t GLUtils::getMaxTextureSize() {
    // Zero means not queried yet. The first call asks GL and later calls return the stored number;
    // if the query leaves size at 0, the next call asks again.
    if (MAX_TEXTURE_SIZE == 0) {
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        MAX_TEXTURE_SIZE = size;
    }
    return MAX_TEXTURE_SIZE;
}

void registerGLUtilsClasses() {
    GLShader::staticClass();
    GLProgram::staticClass();
    // A repeated call stops here, so the static members are added to the class once.
    if (runtime::findClass("tarnwick.util.GLUtils")) return;
    runtime::Class& c = runtime::Registry::instance().addClass("tarnwick.util.GLUtils");
    using runtime::Args;
    using runtime::Value;
    // The getter hands out the stored number without asking GL. Writing 0 from a script makes the
    // next getMaxTextureSize() query again.
    c.addStatic({"MAX_TEXTURE_SIZE",
                 [] { return Value(GLUtils::MAX_TEXTURE_SIZE); },
                 [](const Value& v) { GLUtils::MAX_TEXTURE_SIZE = runtime::toInt(v); },
                 {}});
    c.addStatic({"getMaxTextureSize", {}, {}, [](Args) { return Value(GLUtils::getMaxTextureSize()); }});
    c.addStatic({"readShaderSource", {}, {}, [](Args a) {
                     std::optional<std::string> text =
                         GLUtils::readShaderSource(a.empty() ? std::string() : runtime::toString(a[0]));
                     // A failed read becomes a null value, distinct from the empty string of an
                     // empty file.
                     return text ? Value(*text) : Value();
                 }});
    c.addStatic({"createShader", {}, {}, [](Args a) {
                     std::optional<std::string> source;
                     // Only a real string counts as source. Anything else leaves the optional
                     // empty, so createShader reports missing source instead of compiling the
                     // value's text form.
                     if (!a.empty() && a[0].isString()) source = a[0].asString();
                     return Value(GLUtils::createShader(source, a.size() > 1 ? runtime::toInt(a[1]) : 0));
                 }});
    c.addStatic({"createProgram", {}, {}, [](Args a) {
                     std::vector<runtime::Ref<GLShader>> shaders;
                     // A first argument that is not an array gives an empty list, and elements
                     // that are not GLShader objects are dropped.
                     if (auto* array = a.empty() ? nullptr : a[0].as<runtime::Array>())
                         for (const Value& v : array->items)
                             if (auto* s = v.as<GLShader>()) shaders.emplace_back(s);
                     return Value(GLUtils::createProgram(shaders));
                 }});
    c.addStatic({"createProgramFromShaderPaths", {}, {}, [](Args a) {
                     // Missing arguments become empty paths.
                     auto text = [&](std::size_t i) {
                         return i < a.size() ? runtime::toString(a[i]) : std::string();
                     };
                     return Value(GLUtils::createProgramFromShaderPaths(text(0), text(1)));
                 }});
}

}  // namespace tarnwick::util
