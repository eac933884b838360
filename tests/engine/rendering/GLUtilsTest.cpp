// Shader loading, compiling and linking with traced diagnostics, and the cached texture-size
// query, on a real GL context.
#include <regex>

#include "GLFixture.h"
#include "runtime/Assets.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
#include "util/GLUtils.h"

namespace tarnwick::util {
namespace {

using rendering_testing::GLTest;

// Shader sources of this test folder stand in for the asset root.
class GLUtilsTest : public GLTest {
protected:
    // Runs the base SetUp first, so the window and its GL context exist before a test calls
    // GLUtils. The asset root and MAX_TEXTURE_SIZE outlive a single test, so the old root is
    // remembered before it is replaced, and the cached size goes back to 0, the state in which the
    // next query asks GL.
    void SetUp() override {
        GLTest::SetUp();
        previousRoot_ = runtime::assets::root();
        runtime::assets::setRoot(QUENDREL_TEST_DIR);
        GLUtils::MAX_TEXTURE_SIZE = 0;
    }
    // Undoes SetUp in reverse, with the GL context going last. Without the second reset, the 123
    // that one test writes into MAX_TEXTURE_SIZE would stay behind after that test.
    void TearDown() override {
        runtime::assets::setRoot(previousRoot_);
        GLUtils::MAX_TEXTURE_SIZE = 0;
        GLTest::TearDown();
    }

private:
    std::filesystem::path previousRoot_;
};

// GL_TRUE means the shader was deleted while still attached to a program, so GL keeps it until it
// is detached. If the query itself fails, status keeps its initial GL_FALSE.
GLint shaderDeleteStatus(GLuint shader) {
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_DELETE_STATUS, &status);
    return status;
}

TEST_F(GLUtilsTest, ABrokenShaderIsTracedDeletedAndGivesNull) {
    runtime::trace::Capture trace;
    auto source = GLUtils::readShaderSource("shaders/broken.frag", GLUtils::FRAGMENT_SHADER);
    ASSERT_TRUE(source);
    EXPECT_FALSE(GLUtils::createShader(source, GLUtils::FRAGMENT_SHADER));

    const auto& lines = trace.lines();
    ASSERT_EQ(lines.size(), 3u) << trace.text();
    std::smatch id;
    // createShader returns null, so the traced message is the one place to get the GL name from.
    // The capture group keeps its digits for the glIsShader check at the end.
    ASSERT_TRUE(std::regex_match(lines[0].message, id,
                                 std::regex(R"(Error compiling shader! \[GLShader (\d+) FRAGMENT\])")))
        << lines[0].message;
    EXPECT_FALSE(lines[1].message.empty()) << "the info log";
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // error number open.
    EXPECT_EQ(lines[2].message.rfind("ERROR: ", 0), 0u);
    EXPECT_FALSE(glIsShader(static_cast<GLuint>(std::stoul(id[1].str()))));
}

TEST_F(GLUtilsTest, AProgramFromPathsIsNullWhenEitherPartFails) {
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* traced;
    };
    // The rows fail at three stages: compiling, reading the source, and linking two parts that
    // each compile.
    const Case cases[] = {
        {"shaders/solid.vert", "shaders/broken.frag", "Error compiling shader!"},
        {"shaders/solid.vert", "shaders/missing.frag", "Error compiling shader! no source"},
        {"shaders/solid.vert", "shaders/unlinkable.frag", "Error in program linking!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        // A fresh capture for each row, so a message from an earlier row cannot satisfy this one.
        runtime::trace::Capture trace;
        EXPECT_FALSE(GLUtils::createProgramFromShaderPaths(c.vertex, c.fragment));
        EXPECT_TRUE(trace.contains(c.traced)) << trace.text();
    }
}

TEST_F(GLUtilsTest, LinkFailureTracesTheStatusLines) {
    runtime::trace::Capture trace;
    EXPECT_FALSE(GLUtils::createProgramFromShaderPaths("shaders/solid.vert", "shaders/unlinkable.frag"));
    ASSERT_EQ(trace.lines().size(), 4u) << trace.text();
    EXPECT_EQ(trace.lines()[0].message, "Error in program linking!");
    EXPECT_EQ(trace.lines()[2].message.rfind("VALIDATE_STATUS: ", 0), 0u);
    EXPECT_EQ(trace.lines()[3].message.rfind("ERROR: ", 0), 0u);
}

TEST_F(GLUtilsTest, ALinkedProgramDrawsAfterItsShadersWereDeleted) {
    runtime::trace::Capture trace;
    runtime::Ref<GLProgram> program =
        GLUtils::createProgramFromShaderPaths("shaders/solid.vert", "shaders/solid.frag");
    ASSERT_TRUE(program) << trace.text();
    EXPECT_TRUE(trace.lines().empty()) << trace.text();
    ASSERT_EQ(program->shaders.size(), 2u);
    for (const auto& shader : program->shaders) {
        EXPECT_FALSE(shader->valid);
        EXPECT_EQ(shader->id, 0u);
    }
    // Still attached, so GL only flags them; detaching must free them.
    GLuint attached[2] = {};
    GLsizei count = 0;
    // The wrappers' ids are already 0, so the shader names have to come from the program itself.
    glGetAttachedShaders(program->id, 2, &count, attached);
    ASSERT_EQ(count, 2);
    for (GLuint shader : attached) EXPECT_EQ(shaderDeleteStatus(shader), GL_TRUE) << "shader " << shader;

    glViewport(0, 0, 64, 48);
    // Black differs from the expected 255, 128, 64, so a draw that did nothing fails the check at
    // the window's centre, (32, 24).
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program->id);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // A program still in use would only be flagged by glDeleteProgram, not freed.
    glUseProgram(0);
    rendering_testing::expectColourNear(rendering_testing::pixelAt(32, 24), {255, 128, 64, 255});
    glDeleteProgram(program->id);
}

TEST_F(GLUtilsTest, MissingSourceReadsAsNothing) {
    EXPECT_FALSE(GLUtils::readShaderSource("shaders/none.frag"));
    runtime::trace::Capture trace;
    EXPECT_FALSE(GLUtils::createShader(std::nullopt, GLUtils::VERTEX_SHADER));
    EXPECT_TRUE(trace.contains("Error compiling shader!"));
}

TEST_F(GLUtilsTest, MaxTextureSizeIsCachedAndTheCacheIsWritableByName) {
    GLint gpu = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gpu);
    EXPECT_EQ(GLUtils::getMaxTextureSize(), gpu);
    EXPECT_EQ(GLUtils::MAX_TEXTURE_SIZE, gpu);

    registerGLUtilsClasses();
    const runtime::Class* cls = runtime::findClass("tarnwick.util.GLUtils");
    ASSERT_TRUE(cls);
    const runtime::StaticMember* cache = cls->findStatic("MAX_TEXTURE_SIZE");
    ASSERT_TRUE(cache && cache->write);
    // Getting 123 back, by name and directly, shows that both routes read the same cache and that
    // a nonzero value stops GL being asked again.
    cache->write(runtime::Value(123));
    const runtime::StaticMember* query = cls->findStatic("getMaxTextureSize");
    ASSERT_TRUE(query && query->call);
    EXPECT_EQ(query->call({}).asInt(), 123);
    EXPECT_EQ(GLUtils::getMaxTextureSize(), 123);
}

TEST_F(GLUtilsTest, FunctionsCanBeCalledByName) {
    registerGLUtilsClasses();
    const runtime::Class* cls = runtime::findClass("tarnwick.util.GLUtils");
    ASSERT_TRUE(cls);
    const runtime::StaticMember* make = cls->findStatic("createProgramFromShaderPaths");
    ASSERT_TRUE(make && make->call);
    runtime::Value args[] = {runtime::Value("shaders/solid.vert"), runtime::Value("shaders/solid.frag")};
    runtime::Value program = make->call(args);
    auto* p = program.as<GLProgram>();
    ASSERT_TRUE(p);
    EXPECT_TRUE(glIsProgram(p->id));
    EXPECT_EQ(runtime::getField(program, "valid").asBool(), true);
    glDeleteProgram(p->id);
}

}  // namespace
}  // namespace tarnwick::util
