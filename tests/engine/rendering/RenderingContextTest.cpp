// The rendering context on a real GL context: GPU probe and command-line options, the viewport,
// the registry of managed objects, and the loss and restoration of the GL context with
// objects rebuilt from their main-memory copies.
#include <string>
#include <vector>

#include "GLFixture.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "platform/OpenGLView.h"
#include "platform/Stage.h"

namespace tarnwick::engine::rendering {
namespace {

using rendering_testing::expectColourNear;
using rendering_testing::GLTest;
using runtime::Value;

// The process-wide settings as before any context was made.
void resetSettings() {
    // These settings are static and outlive any single context, so one test's options would leak
    // into the next without this reset.
    RenderingContext::textureQuality = 1.0;
    RenderingContext::fboQuality = 1.0;
    RenderingContext::maxTextureSize = 64;
    RenderingContext::nonPowerOfTwoTextures = false;
    // While this flag is true, a new context skips the GPU probe and keeps the size and
    // power-of-two settings it finds; clearing it makes the next constructor ask the driver again.
    RenderingContext::gpuPropertiesChecked = false;
}

// Asks the driver directly, so the expected value does not depend on the probe under test. Needs a
// current GL context.
int gpuMaxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

bool gpuHasNpotExtension() {
    GLint count = 0;
    // The extensions are read one by one through glGetStringi, because core profiles no longer
    // offer them as one string. Names are compared whole, and either the desktop or the ES name is
    // enough.
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        std::string name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
        if (name == "GL_ARB_texture_non_power_of_two" || name == "GL_OES_texture_npot") return true;
    }
    return false;
}

// A managed 1x1 texture whose colour lives in main memory, with a log of what happened to it.
class SolidTexture final : public ManagedObject {
public:
    SolidTexture(RenderingContext& context, std::array<unsigned char, 4> rgba, std::vector<std::string>& log,
                 std::string name)
        : context_(context), rgba_(rgba), log_(log), name_(std::move(name)) {
        // Registers before creating, so each texture's log begins with its "create" entry; tests
        // that care about later events clear the log first.
        context_.addManagedObject(*this);
        create();
    }
    // Frees the texture without logging and without touching context_, which may already be gone
    // when the object outlives it. Leaving the registry is therefore the base class's work here.
    // After destroy() the handle is 0 and nothing is deleted twice.
    ~SolidTexture() override {
        if (handle) glDeleteTextures(1, &handle);
    }
    // Overwrites handle without deleting the old name. That suits a rebuild after a loss, when the
    // old names went with the GL context; the pixels come from rgba_, so nothing has to be read
    // back from the GPU.
    void create() override {
        log_.push_back("create " + name_);
        glGenTextures(1, &handle);
        glBindTexture(GL_TEXTURE_2D, handle);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void destroy() override {
        log_.push_back("destroy " + name_);
        if (handle) glDeleteTextures(1, &handle);
        // Zero marks "no texture" and keeps the destructor from deleting the same name again.
        handle = 0;
        // Unregisters from inside destroy(), so the context's list shrinks while
        // RenderingContext::destroy() is still working through it.
        context_.removeManagedObject(*this);
    }
    void bind() {
        glBindTexture(GL_TEXTURE_2D, handle);
        // Sets the flag that a context loss is expected to clear.
        bound = true;
    }

    GLuint handle = 0;

private:
    RenderingContext& context_;
    std::array<unsigned char, 4> rgba_;
    // Shared by all the textures of a test, so its entries show the order of events across
    // objects.
    std::vector<std::string>& log_;
    std::string name_;
};

// The texel of a texture, read back through a frame buffer.
std::array<int, 4> texelOf(GLuint texture) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // Attaching texture 0 leaves the frame buffer without an image, hence incomplete, and the -1
    // values below are returned.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // -1 lies outside the 0 to 255 range of a real channel, so an unreadable texture cannot pass
    // for an opaque colour.
    std::array<int, 4> texel{-1, -1, -1, -1};
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        texel = rendering_testing::pixelAt(0, 0);
    // Goes back to the window's own frame buffer, not to whichever one was bound before the call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return texel;
}

class RenderingContextTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        resetSettings();
    }
    void TearDown() override {
        // Resets again on the way out, so tests outside this fixture do not inherit a lowered size
        // or quality.
        resetSettings();
        GLTest::TearDown();
    }
};

// ---- probe, options and report ------------------------------------------------------------

TEST_F(RenderingContextTest, WithoutOptionsTakesTheGpusAnswersAndReportsThem) {
    ::testing::internal::CaptureStdout();
    RenderingContext context(64, 48);
    std::string report = ::testing::internal::GetCapturedStdout();

    EXPECT_TRUE(context.valid);
    ASSERT_TRUE(context.view);
    // The reset left 64 here, less than any GL 3 driver reports, so equality shows that the probe
    // really ran.
    EXPECT_EQ(RenderingContext::maxTextureSize, gpuMaxTextureSize());
    EXPECT_EQ(RenderingContext::nonPowerOfTwoTextures, gpuHasNpotExtension());
    EXPECT_EQ(RenderingContext::textureQuality, 1.0);
    EXPECT_EQ(RenderingContext::fboQuality, 1.0);
    EXPECT_TRUE(RenderingContext::gpuPropertiesChecked);

    // The whole text is compared, so line order, the final newline and the number format count: a
    // quality of 1.0 prints as "1" and the flag as a word.
    std::string expected =
        "GRAPHICS CARD:\n- Vendor: " + std::string(reinterpret_cast<const char*>(glGetString(GL_VENDOR))) +
        "\n- Card: " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
        "\n- Driver: " + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
        "\n- GLSL Version: " + reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)) +
        "\n- Max texture size: " + std::to_string(gpuMaxTextureSize()) +
        "\n- Allow use of non power of two textures: " + (gpuHasNpotExtension() ? "true" : "false") +
        "\n- Texture quality: 1\n- FBO quality: 1\n";
    EXPECT_EQ(report, expected);
}

TEST_F(RenderingContextTest, CommandLineOptionsOfTheRightKindOverrideTheSettings) {
    const int gpu = gpuMaxTextureSize();
    // The row that asks for 512 only proves a lowering if the GPU allows more than that.
    ASSERT_GT(gpu, 512);
    struct Case {
        const char* label;
        Value textureQuality, fboQuality, maxTextureSize, noNpot;
        double wantTexture, wantFbo;
        int wantMax;
        int wantNpot;  // -1: the probe's answer
    };
    // An empty Value() stands for an option not given. Integer qualities follow n / 4 held between
    // 0.25 and 1: 0 gives 0.25, 2 gives 0.5, 3 gives 0.75 and 9 gives 1. A value of another type
    // leaves the setting alone, even the float 2.0.
    const Case cases[] = {
        {"quality 0 and 3", Value(0), Value(3), Value(), Value(), 0.25, 0.75, gpu, -1},
        {"quality 9 and 2", Value(9), Value(2), Value(), Value(), 1.0, 0.5, gpu, -1},
        {"quality of the wrong kind", Value(true), Value("high"), Value(), Value(), 1.0, 1.0, gpu, -1},
        {"quality as a float", Value(2.0), Value(1), Value(), Value(), 1.0, 0.25, gpu, -1},
        {"size lowers the limit", Value(), Value(), Value(512), Value(), 1.0, 1.0, 512, -1},
        {"size cannot raise it", Value(), Value(), Value(100000), Value(), 1.0, 1.0, gpu, -1},
        {"size as text is ignored", Value(), Value(), Value("512"), Value(), 1.0, 1.0, gpu, -1},
        {"npot forbidden", Value(), Value(), Value(), Value(true), 1.0, 1.0, gpu, 0},
        {"npot allowed", Value(), Value(), Value(), Value(false), 1.0, 1.0, gpu, 1},
        {"npot as an int is ignored", Value(), Value(), Value(), Value(1), 1.0, 1.0, gpu, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this, the 0.25 of the first row would still stand in later rows that give no
        // quality and expect 1.0, and only the first context would probe.
        resetSettings();
        ::testing::internal::CaptureStdout();
        RenderingContext context(64, 48, c.textureQuality, c.fboQuality, c.maxTextureSize, c.noNpot);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(RenderingContext::textureQuality, c.wantTexture);
        EXPECT_EQ(RenderingContext::fboQuality, c.wantFbo);
        EXPECT_EQ(RenderingContext::maxTextureSize, c.wantMax);
        bool npot = c.wantNpot < 0 ? gpuHasNpotExtension() : c.wantNpot == 1;
        EXPECT_EQ(RenderingContext::nonPowerOfTwoTextures, npot);
    }
}

TEST_F(RenderingContextTest, LaterContextsSkipTheProbeAndCanOnlyLowerTheSize) {
    ::testing::internal::CaptureStdout();
    RenderingContext first(64, 48, Value(2), Value(), Value(512));
    // Given no options, the second context must leave both the 512 and the 0.5 of the first in
    // place.
    RenderingContext second(64, 48);
    EXPECT_EQ(RenderingContext::maxTextureSize, 512) << "the probe must not run again";
    EXPECT_EQ(RenderingContext::textureQuality, 0.5);
    // 1024 is above the current 512 and changes nothing, whereas the 256 below is smaller and
    // takes effect.
    RenderingContext third(64, 48, Value(), Value(), Value(1024));
    EXPECT_EQ(RenderingContext::maxTextureSize, 512);
    RenderingContext fourth(64, 48, Value(), Value(), Value(256));
    EXPECT_EQ(RenderingContext::maxTextureSize, 256);
    std::string report = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(report.find("- Texture quality: 0.5\n"), std::string::npos);
}

TEST_F(RenderingContextTest, ResizeSetsTheViewport) {
    ::testing::internal::CaptureStdout();
    RenderingContext context(64, 48);
    ::testing::internal::GetCapturedStdout();
    // GL fills in x, y, width and height, so the size sits at indices 2 and 3.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 48);
    context.resize(32, 16);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 32);
    EXPECT_EQ(viewport[3], 16);
    EXPECT_EQ(context.width, 32);
    EXPECT_EQ(context.height, 16);
}

// ---- registry ---------------------------------------------------------------------------------

class ManagedObjectsTest : public RenderingContextTest {
protected:
    void SetUp() override {
        RenderingContextTest::SetUp();
        ::testing::internal::CaptureStdout();
        context = std::make_unique<RenderingContext>(64, 48);
        ::testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        // The context goes while the base fixture's GL set-up still stands. Textures local to a
        // test body have died by then.
        context.reset();
        RenderingContextTest::TearDown();
    }
    std::unique_ptr<RenderingContext> context;
    std::vector<std::string> log;
};

TEST_F(ManagedObjectsTest, RemovingTwiceGivesTheObjectThenNull) {
    SolidTexture a(*context, {1, 2, 3, 4}, log, "a");
    SolidTexture b(*context, {1, 2, 3, 4}, log, "b");
    // Removal only unregisters: the object lives on and frees its texture in its own destructor.
    EXPECT_EQ(context->removeManagedObject(a), &a);
    EXPECT_EQ(context->removeManagedObject(a), nullptr);
    ASSERT_EQ(context->managedObjects().size(), 1u);
    EXPECT_EQ(context->managedObjects().front(), &b);
}

TEST_F(ManagedObjectsTest, DestroyDestroysEachOnceWhileTheyUnregister) {
    auto a = std::make_unique<SolidTexture>(*context, std::array<unsigned char, 4>{1, 2, 3, 4}, log, "a");
    auto b = std::make_unique<SolidTexture>(*context, std::array<unsigned char, 4>{1, 2, 3, 4}, log, "b");
    auto c = std::make_unique<SolidTexture>(*context, std::array<unsigned char, 4>{1, 2, 3, 4}, log, "c");
    log.clear();
    // A plain index walk over a, b, c would skip b: once a removes itself, b moves to index 0 and
    // index 1 is c. The log checked next would then lack "destroy b".
    context->destroy();
    EXPECT_EQ(log, (std::vector<std::string>{"destroy a", "destroy b", "destroy c"}));
    EXPECT_TRUE(context->managedObjects().empty());
    EXPECT_FALSE(context->valid);
    EXPECT_FALSE(context->view);
    EXPECT_EQ(context->width, 0);
    EXPECT_EQ(context->height, 0);
}

TEST_F(ManagedObjectsTest, AnObjectThatDiesFirstLeavesTheRegistry) {
    { SolidTexture gone(*context, {1, 2, 3, 4}, log, "gone"); }
    EXPECT_TRUE(context->managedObjects().empty());
    SolidTexture kept(*context, {1, 2, 3, 4}, log, "kept");
    context.reset();  // the context dies first: the object must not point at it afterwards
    EXPECT_EQ(kept.registeredContext(), nullptr);
}

// ---- context loss -----------------------------------------------------------------------------

TEST_F(ManagedObjectsTest, LossAndRestoreRebuildEveryObjectInRegistrationOrder) {
    // Wired the way the shell wires it: the stage's context events drive the context.
    stage().addEventListener(platform::events::CONTEXT_LOST,
                             [&](const platform::StageEvent&) { context->contextLost(); });
    stage().addEventListener(platform::events::CONTEXT_RESTORED,
                             [&](const platform::StageEvent&) { context->contextRestored(); });
    std::vector<std::string> signals;
    // The signals are given a plain pointer to this recorder, so it must outlive every firing.
    // Comparing the argument with expected also checks which context is passed along.
    struct Recorder {
        std::vector<std::string>* out;
        RenderingContext* expected;
        void lost(RenderingContext* c) { out->push_back(c == expected ? "lost" : "lost: wrong context"); }
        void restored(RenderingContext* c) { out->push_back(c == expected ? "restored" : "restored: wrong"); }
    } recorder{&signals, context.get()};
    context->lost.add<&Recorder::lost>(&recorder);
    context->restored.add<&Recorder::restored>(&recorder);

    SolidTexture red(*context, {255, 0, 0, 255}, log, "red");
    SolidTexture green(*context, {0, 255, 0, 255}, log, "green");
    // Both are bound so that the loss has a true flag to clear.
    red.bind();
    green.bind();
    expectColourNear(texelOf(red.handle), {255, 0, 0, 255});
    // A size other than the initial 64 x 48 shows that the restore uses the latest size and not
    // the one from construction.
    context->resize(40, 30);
    // Drops the two "create" entries of the constructors, leaving only what loss and restore
    // cause.
    log.clear();

    ASSERT_TRUE(stage().simulateContextLoss());
    EXPECT_FALSE(context->valid);
    EXPECT_FALSE(red.bound);
    EXPECT_FALSE(green.bound);
    EXPECT_TRUE(log.empty()) << "loss makes no GL call and re-creates nothing";

    ASSERT_TRUE(stage().simulateContextRestore());
    EXPECT_TRUE(context->valid);
    EXPECT_EQ(log, (std::vector<std::string>{"create red", "create green"}));
    EXPECT_EQ(signals, (std::vector<std::string>{"lost", "restored"}));
    // create() does not register, so a rebuild must leave two entries in the same order, not four.
    ASSERT_EQ(context->managedObjects().size(), 2u);
    EXPECT_EQ(context->managedObjects().front(), &red);

    // The new GL objects hold the data again, and the viewport is back.
    EXPECT_TRUE(glIsTexture(red.handle));
    expectColourNear(texelOf(red.handle), {255, 0, 0, 255});
    expectColourNear(texelOf(green.handle), {0, 255, 0, 255});
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 40);
    EXPECT_EQ(viewport[3], 30);
}

}  // namespace
}  // namespace tarnwick::engine::rendering
