// Frame buffers on the offscreen GL context: sizes from the rendering settings, drawing into
// one and reading it back with top-left row addressing, binding, the refusal of a buffer too
// small for the pixels asked for, an incomplete target, the clears skipped where a target
// already holds nothing but the colour, and the draws left out of the frames nobody looks at.
#include "Quads.h"
#include "RenderingFixture.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "platform/Stage.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {
namespace {

using namespace rendering_testing;

std::array<int, 4> pixel(const std::vector<std::uint8_t>& rgba, int width, int x, int glRow) {
    const std::size_t i = (static_cast<std::size_t>(glRow) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

TEST_F(RenderingTest, TheTargetSizeFollowsTheRenderingSettings) {
    struct Case {
        const char* label;
        int maxSize;
        double quality;
        bool npot;
        int width, height, wantWidth, wantHeight;
    };
    const Case cases[] = {
        {"as asked", 2048, 1.0, true, 300, 200, 300, 200},
        {"half quality", 2048, 0.5, true, 1000, 700, 500, 350},
        {"half quality, powers of two", 2048, 0.5, false, 1000, 700, 512, 512},
        {"clamped before the quality", 512, 0.5, true, 1000, 700, 256, 256},
        {"the smallest power of two is 2", 2048, 1.0, false, 1, 1, 2, 2},
        {"640 rounds up", 2048, 1.0, false, 640, 2, 1024, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RenderingContext::maxTextureSize = c.maxSize;
        RenderingContext::fboQuality = c.quality;
        RenderingContext::nonPowerOfTwoTextures = c.npot;
        auto target = FrameBuffer::createMaxSizeAndQuality(*context, c.width, c.height);
        EXPECT_EQ(target->get_width(), c.wantWidth);
        EXPECT_EQ(target->get_height(), c.wantHeight);
        EXPECT_EQ(target->texture->minFilter, GL_LINEAR);
        EXPECT_EQ(target->texture->magFilter, GL_LINEAR);
    }
}

// A sized target keeps no copy of its pixels in main memory, yet reads back blank (transparent
// black) before anything draws into it, whatever the clear colour and scissor test were; both
// stay as they were.
TEST_F(RenderingTest, ASizedTargetStartsBlankWithoutAPixelCopy) {
    RenderingContext::nonPowerOfTwoTextures = true;
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    auto target = FrameBuffer::createMaxSizeAndQuality(*context, 24, 8);
    EXPECT_TRUE(target->texture->bitmapData->pixels().empty());
    EXPECT_EQ(target->texture->bitmapData->width(), 24);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST)) << "the scissor test is on again";
    glDisable(GL_SCISSOR_TEST);
    GLfloat colour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    EXPECT_FLOAT_EQ(colour[1], 0.5f) << "the clear colour is kept";
    const auto all = target->readAllPixels();
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, std::vector<std::uint8_t>(24 * 8 * 4, 0));
}

// A target of a size-only image given a blank colour starts cleared to it, knows it holds
// nothing else (its first clear to the colour is skipped), and is that colour again after a
// context restore: the same pixels as a target made from a picture filled with the colour.
TEST_F(RenderingTest, ASizedTargetStartsAsItsBlankColourAlsoAfterARestore) {
    const RenderingContext::Colour black = RenderingContext::opaque(0);
    FrameBuffer sized(*context, Image::sizeOnly(16, 16), black);
    std::vector<std::uint8_t> opaque(16 * 16 * 4, 0);
    for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    FrameBuffer filled(*context, std::make_shared<Image>(16, 16, opaque));
    EXPECT_TRUE(sized.texture->bitmapData->pixels().empty());
    EXPECT_EQ(sized.holds, black);
    EXPECT_EQ(sized.readAllPixels(), filled.readAllPixels());
    EXPECT_EQ(sized.readAllPixels(), opaque);
    // Drawn into, lost and restored: blank again, as the filled one is uploaded again.
    sized.begin();
    context->clearTarget(1, 0, 0, 1);
    sized.end();
    EXPECT_NE(sized.readAllPixels(), opaque);
    // Wired the way the shell wires it.
    stage().addEventListener(platform::events::CONTEXT_LOST, [this](const platform::StageEvent&) { context->contextLost(); });
    stage().addEventListener(platform::events::CONTEXT_RESTORED,
                             [this](const platform::StageEvent&) { context->contextRestored(); });
    ASSERT_TRUE(stage().simulateContextLoss());
    ASSERT_TRUE(stage().simulateContextRestore());
    EXPECT_EQ(sized.readAllPixels(), opaque);
    EXPECT_EQ(sized.holds, black);
}

TEST_F(RenderingTest, AFrameBufferIsRegisteredAfterItsTexture) {
    FrameBuffer target(*context, std::make_shared<Image>(8, 8));
    ASSERT_EQ(context->managedObjects().size(), 2u);
    EXPECT_EQ(context->managedObjects().front(), target.texture.get());
    EXPECT_EQ(context->managedObjects().back(), &target);
    EXPECT_TRUE(glIsFramebuffer(target.id));
    EXPECT_FALSE(target.texture->bound) << "attaching leaves the texture unbound";
    target.destroy();
    EXPECT_TRUE(context->managedObjects().empty());
    EXPECT_EQ(target.id, 0u);
    EXPECT_EQ(target.texture, nullptr);
    EXPECT_EQ(target.context, nullptr);
}

TEST_F(RenderingTest, DrawnIntoAndReadBackFromTheTopLeft) {
    RenderingContext::nonPowerOfTwoTextures = true;
    auto target = FrameBuffer::createMaxSizeAndQuality(*context, 32, 16);
    SpriteBatch batch(*context, 8);
    batch.resize(32, 16);
    batch.setViewPositionAndScale({0, 0}, {1, 1});
    batch.set_blendingEnabled(false);  // packed alpha is at most 254: exact colours need no blending
    Texture white1(*context, solidImage(1, 1, {255, 255, 255, 255}));

    target->begin();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 32);
    EXPECT_EQ(viewport[3], 16);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    batch.begin();
    // An 8 x 8 red square in the top-left corner, a green one in the bottom-right corner.
    batch.addSprite(&white1, geom::Mat23::translation(-12, 4), quad(8, 8), fullUvs(), packed(255, 0, 0));
    batch.addSprite(&white1, geom::Mat23::translation(12, -4), quad(8, 8), fullUvs(), packed(0, 255, 0));
    batch.end();

    // Reading while bound leaves the binding.
    ASSERT_TRUE(target->readPixel(0, 0));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), target->id);
    target->end();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kWidth) << "end restores the window's viewport";

    auto all = target->readAllPixels();
    ASSERT_TRUE(all);
    savePicture("frame-buffer", Picture{32, 16, *all});
    // readAllPixels: GL rows, bottom first; the others count rows from the top.
    EXPECT_EQ(rgb(pixel(*all, 32, 0, 15)), rgb(kRed));
    EXPECT_EQ(rgb(pixel(*all, 32, 31, 0)), rgb(kGreen));
    auto topLeft = target->readPixel(0, 0);
    ASSERT_TRUE(topLeft);
    EXPECT_EQ((std::array<int, 3>{(*topLeft)[0], (*topLeft)[1], (*topLeft)[2]}), rgb(kRed));
    auto bottomRight = target->readPixel(31, 15);
    EXPECT_EQ((std::array<int, 3>{(*bottomRight)[0], (*bottomRight)[1], (*bottomRight)[2]}), rgb(kGreen));
    EXPECT_EQ((*target->readPixel(8, 0))[2], 255) << "right of the red square: the clear colour";

    // The top-left 8 x 8 rectangle is all red; rows come bottom first as GL gives them.
    auto square = target->readPixels(0, 0, 8, 8);
    ASSERT_TRUE(square);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(rgb(pixel(*square, 8, i % 8, i / 8)), rgb(kRed)) << i;
    auto strip = target->readPixels(4, 6, 8, 4);  // rows 6..9 from the top, columns 4..11
    EXPECT_EQ(rgb(pixel(*strip, 8, 0, 3)), rgb(kRed)) << "(4, 6) is red";
    EXPECT_EQ(pixel(*strip, 8, 0, 1), (std::array<int, 4>{0, 0, 255, 255})) << "(4, 8) is below it";

    // Into a caller's buffer.
    std::vector<std::uint8_t> mine(4 * 4 * 4, 7);
    EXPECT_TRUE(target->readPixels(0, 0, 4, 4, mine));
    EXPECT_EQ(rgb(pixel(mine, 4, 3, 3)), rgb(kRed));
}

TEST_F(RenderingTest, ABufferTooSmallForThePixelsIsRefused) {
    FrameBuffer target(*context, std::make_shared<Image>(16, 8));
    std::vector<std::uint8_t> small(10, 0);
    EXPECT_EQ(failureText([&] { target.readPixels(0, 0, 4, 4, small); }),
              "FrameBuffer: a buffer of 10 bytes cannot hold 4 x 4 pixels (64 bytes)");
    EXPECT_EQ(failureText([&] { target.readAllPixels(small); }),
              "FrameBuffer: a buffer of 10 bytes cannot hold 16 x 8 pixels (512 bytes)");
    std::vector<std::uint8_t> three(3, 0);
    EXPECT_EQ(failureText([&] { target.readPixel(0, 0, three); }),
              "FrameBuffer: a buffer of 3 bytes cannot hold 1 x 1 pixels (4 bytes)");
    EXPECT_EQ(small, std::vector<std::uint8_t>(10, 0)) << "nothing was written";
    std::vector<std::uint8_t> exact(4, 0);
    EXPECT_TRUE(target.readPixel(0, 0, exact));
}

TEST_F(RenderingTest, BeginBindsOnceAndEndAlwaysUnbinds) {
    FrameBuffer target(*context, std::make_shared<Image>(8, 8));
    GLSpy spy;
    target.begin();
    target.begin();
    EXPECT_TRUE(target.bound);
    target.end();
    target.end();
    EXPECT_FALSE(target.bound);
    EXPECT_EQ(spy.count("glBindFramebuffer"), 3);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

// A whole clear runs only when it changes a pixel: a target that holds nothing but the colour
// since its last whole clear (or since it was made blank) keeps it; a draw or a clear inside a
// scissor rectangle in between makes the next whole clear run. Each step names itself.
TEST_F(RenderingTest, AClearThatWouldChangeNoPixelIsSkipped) {
    RenderingContext::nonPowerOfTwoTextures = true;
    auto target = FrameBuffer::createMaxSizeAndQuality(*context, 16, 8);
    SpriteBatch batch(*context, 8);
    batch.resize(16, 8);
    batch.setViewPositionAndScale({0, 0}, {1, 1});
    batch.set_blendingEnabled(false);
    Texture white1(*context, solidImage(1, 1, {255, 255, 255, 255}));
    auto colourAt = [&](int x, int y) {
        const auto p = *target->readPixel(x, y);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    auto drawGreen = [&] {
        batch.begin();
        batch.addSprite(&white1, geom::Mat23(), quad(16, 8), fullUvs(), packed(0, 255, 0));
        batch.end();
    };
    auto clears = [&](const char* step, auto&& work) {
        SCOPED_TRACE(step);
        GLSpy spy;
        work();
        return spy.count("glClear");
    };
    target->begin();
    EXPECT_EQ(context->boundTarget, target.get());
    EXPECT_EQ(clears("made blank: transparent black", [&] { context->clearTarget(0, 0, 0, 0); }), 0);
    EXPECT_EQ(clears("to red", [&] { context->clearTarget(1, 0, 0, 1); }), 1);
    EXPECT_EQ(clears("red again", [&] { context->clearTarget(1, 0, 0, 1); }), 0);
    drawGreen();
    EXPECT_EQ(clears("red after a draw", [&] { context->clearTarget(1, 0, 0, 1); }), 1);
    EXPECT_EQ(colourAt(8, 4), rgb(kRed)) << "the green square was cleared away";
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    EXPECT_EQ(clears("blue in a scissor rectangle", [&] { context->clearTarget(0, 0, 1, 1); }), 1);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(clears("red after the scissored clear", [&] { context->clearTarget(1, 0, 0, 1); }), 1);
    EXPECT_EQ(colourAt(0, 7), rgb(kRed)) << "the blue corner was cleared away";
    target->end();
    EXPECT_EQ(context->boundTarget, nullptr);

    // The window: what the stage cleared it to, then a draw.
    context->noteWindowCleared(0, 0, 0, 1);
    EXPECT_EQ(clears("the window, as the stage left it", [&] { context->clearTarget(0, 0, 0, 1); }), 0);
    EXPECT_EQ(clears("the window, to another colour", [&] { context->clearTarget(0, 0, 1, 1); }), 1);
    drawGreen();
    EXPECT_EQ(clears("the window after a draw", [&] { context->clearTarget(0, 0, 1, 1); }), 1);
    EXPECT_EQ(rgb(readWindow(kWidth, kHeight).at(0, 0)), rgb(kBlue));

    // The target keeps what it held while another is drawn into.
    auto other = FrameBuffer::createMaxSizeAndQuality(*context, 16, 8);
    other->begin();
    drawGreen();
    other->end();
    target->begin();
    EXPECT_EQ(clears("red, with the other target drawn meanwhile", [&] { context->clearTarget(1, 0, 0, 1); }), 0);
    target->end();
}

// Frames nobody looks at: while the pictures are unseen, the draws and clears into the window
// and into a target redrawn whole each pass are left out (their batches still empty), and such
// a target counts as holding nothing known, so the first clear drawn again runs and the picture
// comes back whole; every other target (one read back, one that keeps what frames before drew)
// is drawn as always. Each case names its target.
TEST_F(RenderingTest, UnseenPicturesLeaveOutOnlyTheWindowAndTheTargetsRedrawnEachPass) {
    RenderingContext::nonPowerOfTwoTextures = true;
    SpriteBatch batch(*context, 8);
    batch.resize(16, 8);
    batch.setViewPositionAndScale({0, 0}, {1, 1});
    batch.set_blendingEnabled(false);
    Texture white1(*context, solidImage(1, 1, {255, 255, 255, 255}));
    auto drawGreen = [&] {
        batch.begin();
        batch.addSprite(&white1, geom::Mat23(), quad(16, 8), fullUvs(), packed(0, 255, 0));
        batch.end();
    };
    struct Case {
        const char* label;
        bool frameBuffer;
        bool redrawnEachPass;
        bool leftOut;
    };
    const Case cases[] = {
        {"the window", false, false, true},
        {"a camera's target, redrawn each pass", true, true, true},
        {"a target read back or kept between frames", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto target = FrameBuffer::createMaxSizeAndQuality(*context, 16, 8);
        target->redrawnEachPass = c.redrawnEachPass;
        auto colourAt = [&](int x, int y) {
            if (!c.frameBuffer) return rgb(readWindow(kWidth, kHeight).at(x, y));
            const auto p = *target->readPixel(x, y);
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        if (c.frameBuffer) target->begin();
        context->clearTarget(1, 0, 0, 1);  // red, seen
        context->picturesUnseen = true;
        {
            GLSpy spy;
            context->clearTarget(0, 0, 1, 1);
            drawGreen();
            EXPECT_EQ(spy.count("glClear"), c.leftOut ? 0 : 1);
            EXPECT_EQ(spy.count("glDrawElements"), c.leftOut ? 0 : 1);
            EXPECT_EQ(batch.idx, 0) << "the batch emptied either way";
        }
        EXPECT_EQ(colourAt(0, 0), c.leftOut ? rgb(kRed) : rgb(kGreen)) << "what the unseen frame left";
        context->picturesUnseen = false;
        {
            GLSpy spy;
            context->clearTarget(1, 0, 0, 1);
            EXPECT_EQ(spy.count("glClear"), 1) << "a clear to the colour it held before the unseen frame runs";
        }
        EXPECT_EQ(colourAt(0, 0), rgb(kRed));
        drawGreen();
        EXPECT_EQ(colourAt(4, 4), rgb(kGreen)) << "drawn again";
        if (c.frameBuffer) target->end();
    }
}

// Reading one target while another is bound leaves the other bound, for the pass going on.
TEST_F(RenderingTest, ReadingATargetKeepsTheBoundOne) {
    FrameBuffer drawing(*context, std::make_shared<Image>(8, 8));
    FrameBuffer read(*context, std::make_shared<Image>(8, 8));
    drawing.begin();
    ASSERT_TRUE(read.readPixel(0, 0));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), drawing.id);
    drawing.end();
}

TEST_F(RenderingTest, AnIncompleteTargetDestroysItselfAndRaises) {
    std::string text = failureText([&] { FrameBuffer(*context, std::make_shared<Image>(0, 0)); });
    EXPECT_EQ(text.rfind("Framebuffer not complete", 0), 0u) << text;
    EXPECT_TRUE(context->managedObjects().empty()) << "neither the texture nor the frame buffer stays";
}

}  // namespace
}  // namespace tarnwick::engine::rendering
