/*
 * Compiles a vertex and a fragment shader read from assets, links them into one GL program and
 * manages that program's life. The constructor loads both sources and registers with the context
 * before it calls `create`, which runs `createShader` twice and then `createProgram`. Those two
 * report failure as 0, and `create` turns a 0 into a raised error through `fail`. The stored
 * sources let `create` run again without reading the assets, until `destroy` drops them.
 */
#include "engine/rendering/gpu/ShaderProgram.h"

#include <epoxy/gl.h>

#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "runtime/Assets.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::rendering {
namespace {

std::string trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    // Some non-blank character exists here, so this search succeeds. For " ab " first is 1 and
    // last is 2, giving a length of 2.
    std::size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// A source that cannot be read compiles as an empty one, whose error names no file: the line
// before it does.
std::string assetText(std::string_view path) {
    std::optional<std::string> text = runtime::assets::readText(path);
    if (!text) TRACE("WARNING: Could not read shader file: " + std::string(path));
    return text ? trimmed(*text) : std::string();
}

// Serves shaders and programs alike: the caller passes the matching pair of GL query functions.
template <class Length, class Log>
std::string infoLog(GLuint object, Length length, Log log) {
    // GL counts the terminating null in this length, and 0 means there is no log. A log "bad\n"
    // reports 5, and the loop below strips the null and the newline to leave "bad".
    GLint size = 0;
    length(object, GL_INFO_LOG_LENGTH, &size);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) log(object, size, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

}  // namespace

ShaderProgram::ShaderProgram(RenderingContext* context_, std::string_view vertexShaderPath,
                             std::string_view fragmentShaderPath) {
    if (!context_) runtime::raise(runtime::Value("RenderingContext cannot be null"));
    if (vertexShaderPath.empty() || fragmentShaderPath.empty())
        runtime::raise(runtime::Value("vertex and fragment shaders paths cannot be null or empty"));
    context = context_;
    vertSource = assetText(vertexShaderPath);
    fragSource = assetText(fragmentShaderPath);
    // Registration comes before `create` because a failure there takes the entry out again through
    // `fail`.
    context->addManagedObject(*this);
    create();
}

ShaderProgram::~ShaderProgram() {
    // After `destroy` the program is 0, so the GL delete below does not run twice.
    SpriteBatch::forget(*this);
    if (program != 0 && registeredContext() && registeredContext()->valid) glDeleteProgram(program);
}

void ShaderProgram::create() {
    vertShader = createShader(vertSource, VERTEX_SHADER);
    fragShader = createShader(fragSource, FRAGMENT_SHADER);
    // Checked only after both compiles, so one run traces the errors of both shaders. Whichever
    // did compile is deleted here.
    if (vertShader == 0 || fragShader == 0) {
        if (vertShader != 0) glDeleteShader(vertShader);
        if (fragShader != 0) glDeleteShader(fragShader);
        fail("Error returned when calling createShader");
    }
    const unsigned shaders[] = {vertShader, fragShader};
    program = createProgram(shaders);
    // The program keeps its shaders alive in GL as long as it needs them.
    glDeleteShader(vertShader);
    glDeleteShader(fragShader);
    if (program == 0) fail("Error returned when calling createProgram");
    // Reached only after a successful link, since `fail` does not return: 1 after the first, 2
    // after a rebuild.
    ++generation;
}

// Zeroes the names before raising, so that an object outliving a failed rebuild does not delete a
// stale program later.
void ShaderProgram::fail(const char* message) {
    vertShader = fragShader = 0;
    program = 0;
    // Nothing to rebuild after a restore: keeping it registered would raise again there.
    unregister();
    runtime::raise(runtime::Value(message));
}

void ShaderProgram::destroy() {
    SpriteBatch::forget(*this);
    if (program != 0 && contextLive()) glDeleteProgram(program);
    unregister();
    vertShader = fragShader = program = 0;
    vertSource.clear();
    // `clear` alone may keep the buffer; this asks for its memory back.
    vertSource.shrink_to_fit();
    fragSource.clear();
    fragSource.shrink_to_fit();
    context = nullptr;
}

void ShaderProgram::bind() {
    // The flag belongs to this object and is not compared with GL's current program. While it is
    // set no GL call is made, so call `unbind` before another program is put to use.
    if (bound) return;
    bound = true;
    glUseProgram(program);
}

void ShaderProgram::unbind() {
    bound = false;
    glUseProgram(0);
}

unsigned ShaderProgram::createShader(const std::string& source, int type) {
    GLuint shader = glCreateShader(static_cast<GLenum>(type));
    const char* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    // The explicit length lets an empty source through as zero characters, which then shows up as
    // a compile or link error.
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) return shader;
    TRACE("Error compiling shader! " + std::to_string(shader));
    // The log has to be read before the delete, which ends the shader's name.
    TRACE(infoLog(shader, glGetShaderiv, glGetShaderInfoLog));
    glDeleteShader(shader);
    // A failed compile does not itself set a GL error, so this code can be 0 even here.
    TRACE("ERROR: " + std::to_string(glGetError()));
    return 0;
}

unsigned ShaderProgram::createProgram(std::span<const unsigned> shaders) {
    GLuint linked = glCreateProgram();
    for (unsigned shader : shaders) glAttachShader(linked, shader);
    glLinkProgram(linked);
    GLint status = GL_FALSE;
    glGetProgramiv(linked, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) return linked;
    TRACE("Error in program linking!");
    TRACE(infoLog(linked, glGetProgramiv, glGetProgramInfoLog));
    GLint validate = 0;
    glGetProgramiv(linked, GL_VALIDATE_STATUS, &validate);
    TRACE("VALIDATE_STATUS: " + std::to_string(validate));
    TRACE("ERROR: " + std::to_string(glGetError()));
    glDeleteProgram(linked);
    return 0;
}

}  // namespace tarnwick::engine::rendering
