// The sprite batch on the offscreen GL context: what it draws (read back pixel by pixel and
// saved as pictures), its state machine and its failures, and the GL calls behind its
// performance rules (one draw per texture run, only the used prefix uploaded, the index
// buffer written once).
#include <bit>
#include <cmath>
#include <functional>
#include <optional>

#include "Quads.h"
#include "RenderingFixture.h"
#include "engine/rendering/gpu/IndexBuffer.h"
#include "engine/rendering/gpu/ShaderProgram.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "engine/rendering/gpu/VertexBuffer.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {
namespace {

using namespace rendering_testing;
using Colour = std::array<int, 4>;

// Compares every pixel whose expected colour is known: `expected` gets the pixel centre in
// world units (origin in the window's centre, y up, one unit per pixel) and answers nothing
// for pixels on an edge, where rasterisers may differ.
void expectPicture(const Picture& picture,
                   const std::function<std::optional<Colour>(double, double)>& expected, int tolerance = 0) {
    int checked = 0, wrong = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Adding 0.5 takes the pixel's centre: in a picture 64 wide, column 0 is at 0.5 − 32 =
            // −31.5.
            std::optional<Colour> want =
                expected(x + 0.5 - picture.width / 2.0, y + 0.5 - picture.height / 2.0);
            if (!want) continue;
            ++checked;
            Colour got = picture.at(x, y);
            bool same = true;
            // Only red, green and blue are compared, each within the tolerance; alpha is left out.
            for (int c = 0; c < 3; ++c) same = same && std::abs(got[c] - (*want)[c]) <= tolerance;
            // `wrong` is raised before the limit is tested, so it counts every bad pixel although
            // only the first five are printed.
            if (!same && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got[0] << "," << got[1] << ","
                              << got[2] << " instead of " << (*want)[0] << "," << (*want)[1] << ","
                              << (*want)[2];
        }
    EXPECT_EQ(wrong, 0) << "of " << checked << " pixels checked";
    // Without this, an expectation that answers nothing almost everywhere would pass with no wrong
    // pixel.
    EXPECT_GT(checked, picture.width * picture.height / 2) << "most pixels are away from edges";
}

// The quadrant texture on a quad of half size `half` seen through `matrix`, over `background`.
std::function<std::optional<Colour>(double, double)> quadrantsThrough(const geom::Mat23& matrix, double half,
                                                                      Colour background, double margin) {
    // Going from the window back to the quad needs the inverse, so the matrix must be invertible:
    // the optional is dereferenced unchecked. The lambda copies what it uses and may outlive the
    // arguments.
    geom::Mat23 inverse = *matrix.inverse();
    return [=](double wx, double wy) -> std::optional<Colour> {
        geom::Vec2 local = inverse.transformPoint(wx, wy);
        const double ax = std::abs(local.x), ay = std::abs(local.y);
        // The margin is in the quad's own units, so the matrix scales it too: 0.5 under a scale of
        // 2 skips one pixel each side. With half 16 and margin 1, points beyond 17 are background,
        // while those from 15 to 17, or within 1 of the lines between the quadrants, are left
        // unchecked.
        if (ax > half + margin || ay > half + margin) return background;
        if (ax > half - margin || ay > half - margin || ax < margin || ay < margin) return std::nullopt;
        if (local.y > 0) return local.x < 0 ? kRed : kGreen;
        return local.x < 0 ? kBlue : kWhite;
    };
}

// Gives each test a batch of the default capacity with both matrices set, over a black window, so
// that a bare begin() works. Tests that need missing matrices or another capacity make their own
// batch.
class SpriteBatchTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        batch = std::make_unique<SpriteBatch>(*context);
        batch->resize(kWidth, kHeight);
        batch->setViewPositionAndScale({0, 0}, {1, 1});
        clearWindow(0, 0, 0);
    }
    void TearDown() override {
        // The batch's GL objects live on the fixture's context, so the batch goes before the base
        // class tears down.
        batch.reset();
        RenderingTest::TearDown();
    }
    // The picture is saved before the caller compares it, so a failing test still leaves its image
    // behind.
    Picture frame(const std::string& name) {
        Picture picture = readWindow(kWidth, kHeight);
        savePicture(name, picture);
        return picture;
    }
    std::unique_ptr<SpriteBatch> batch;
};

// ---- pixels ---------------------------------------------------------------------------------

TEST_F(SpriteBatchTest, ATexturedQuadShowsItsTextureUpright) {
    auto texture = quadrants(*context);
    batch->set_blendingEnabled(false);  // packed alpha is at most 254: exact colours need no blending
    batch->begin();
    batch->addSprite(texture.get(), geom::Mat23(), quad(32, 32), fullUvs(), white());
    batch->end();
    expectPicture(frame("textured-quad"), quadrantsThrough(geom::Mat23(), 16, kBlack, 1));
}

TEST_F(SpriteBatchTest, TheVertexColourTintsTheTexture) {
    Texture texture(*context, solidImage(1, 1, {255, 255, 255, 255}));
    Texture grey(*context, solidImage(1, 1, {200, 100, 50, 255}));
    batch->begin();
    batch->addSprite(&texture, geom::Mat23::translation(-12, 0), quad(20, 20), fullUvs(),
                     packed(255, 128, 0));
    batch->addSprite(&grey, geom::Mat23::translation(12, 0), quad(20, 20), fullUvs(), packed(255, 255, 0));
    batch->end();
    // The origin is at pixel (32, 24), so the quads centred at −12 and 12 are sampled at x 20 and
    // 44. The tint multiplies each channel: blue 50 × 0 / 255 = 0, while red and green keep 200
    // and 100. Pixel (32, 5) is outside both quads.
    Picture picture = frame("tinted-quads");
    expectColourNear(picture.at(20, 24), {255, 128, 0, 255});
    expectColourNear(picture.at(44, 24), {200, 100, 0, 255});
    expectColourNear(picture.at(32, 5), {0, 0, 0, 255});
}

TEST_F(SpriteBatchTest, OverlappingQuadsBlendByTheirAlpha) {
    Texture texture(*context, solidImage(1, 1, {255, 255, 255, 255}));
    batch->begin();
    batch->addSprite(&texture, geom::Mat23::translation(-8, 0), quad(32, 32), fullUvs(), packed(255, 0, 0));
    batch->addSprite(&texture, geom::Mat23::translation(8, 0), quad(32, 32), fullUvs(),
                     packed(0, 0, 255, 128));
    batch->end();
    // The quads span world x −24 to 8 and −8 to 24. Pixel 32 is in both, 12 only in the red one
    // and 52 only in the blue one. In the overlap red keeps 255 × 127 / 255 = 127 and blue adds
    // 128. Where alpha is taken from the picture itself, it is in effect not checked.
    Picture picture = frame("blended-quads");
    // Source alpha 128/255 over what is there.
    expectColourNear(picture.at(32, 24), {127, 0, 128, picture.at(32, 24)[3]});
    expectColourNear(picture.at(12, 24), {255, 0, 0, 255});
    expectColourNear(picture.at(52, 24), {0, 0, 128, picture.at(52, 24)[3]});
    // With blending off the second quad simply covers the first.
    clearWindow(0, 0, 0);
    batch->set_blendingEnabled(false);
    batch->begin();
    batch->addSprite(&texture, geom::Mat23::translation(-8, 0), quad(32, 32), fullUvs(), packed(255, 0, 0));
    batch->addSprite(&texture, geom::Mat23::translation(8, 0), quad(32, 32), fullUvs(),
                     packed(0, 0, 255, 128));
    batch->end();
    expectColourNear(readWindow(kWidth, kHeight).at(32, 24), {0, 0, 255, 128});
}

TEST_F(SpriteBatchTest, EachQuadIsPlacedByItsOwnTransform) {
    auto texture = quadrants(*context);
    const double angle = 0.5;
    // A turn by 0.5 radians with the local x axis stretched by 1.5 and the y axis shrunk to 0.75,
    // then a move to (5, −3). Unequal scales together with a turn show up a swapped or transposed
    // matrix entry, which a plain scale would hide.
    const geom::Mat23 turned(1.5 * std::cos(angle), 1.5 * std::sin(angle), -0.75 * std::sin(angle),
                             0.75 * std::cos(angle), 5, -3);
    const geom::Mat23 small = geom::Mat23::scaling(0.5, 0.5).concat(geom::Mat23::translation(-22, 14));
    batch->set_blendingEnabled(false);  // packed alpha is at most 254: exact colours need no blending
    batch->begin();
    batch->addSprite(texture.get(), turned, quad(24, 24), fullUvs(), white());
    batch->addSprite(texture.get(), small, quad(16, 16), fullUvs(), white());
    batch->end();
    Picture picture = frame("transformed-quads");
    auto big = quadrantsThrough(turned, 12, kBlack, 1.5);
    // The quad is drawn at half size, so a margin of 2.5 local units is 1.25 pixels on screen.
    auto little = quadrantsThrough(small, 8, kBlack, 2.5);
    expectPicture(picture, [&](double x, double y) -> std::optional<Colour> {
        std::optional<Colour> a = big(x, y), b = little(x, y);
        if (!a || !b) return std::nullopt;
        // The two quads do not overlap, so at most one of them differs from the background and the
        // order of the test does not matter.
        return *a != kBlack ? a : b;
    });
}

TEST_F(SpriteBatchTest, TheViewMatrixMovesAndScalesTheWorld) {
    auto texture = quadrants(*context);
    batch->setViewPositionAndScale({10, -5}, {2, 2});
    batch->set_blendingEnabled(false);  // packed alpha is at most 254: exact colours need no blending
    batch->begin();
    batch->addSprite(texture.get(), geom::Mat23::translation(10, -5), quad(10, 10), fullUvs(), white());
    batch->end();
    // The quad's centre is the view's position: in the window's centre, twice as large.
    expectPicture(frame("view-matrix"), quadrantsThrough(geom::Mat23::scaling(2, 2), 5, kBlack, 0.5));
}

TEST_F(SpriteBatchTest, TheFlipsNegateTheMatrixColumnsInTheVertices) {
    Texture texture(*context, solidImage(1, 1, {255, 255, 255, 255}));
    const geom::Mat23 m(1, 2, 3, 4, 5, 6);
    // The fourth argument of begin negates float 3 of each vertex, and the third, used further
    // down, negates float 2. For this matrix those floats hold 4 and 3.
    batch->begin(nullptr, nullptr, false, true);
    batch->addSprite(&texture, m, quad(2, 2), fullUvs(), white());
    const std::vector<float>& v = batch->vertexBuffer->vertices;
    // A vertex takes 12 floats and each of the four corners carries its own copy of the matrix, so
    // all four must be flipped.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v[12 * k + 2], 3.0f);
        EXPECT_EQ(v[12 * k + 3], -4.0f);
    }
    batch->end();
    batch->begin(nullptr, nullptr, true, false);
    batch->addSprite(&texture, m, quad(2, 2), fullUvs(), white());
    EXPECT_EQ(v[2], -3.0f);
    EXPECT_EQ(v[3], 4.0f);
    // The float only carries four packed bytes, so its bits are compared: by value, a pattern that
    // happens to be NaN would differ even from itself.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v[10]), std::bit_cast<std::uint32_t>(white()))
        << "the colour's bits";
    batch->end();
}

// ---- state machine -----------------------------------------------------------------------------

TEST_F(SpriteBatchTest, MisuseRaisesTheBatchMessages) {
    Texture texture(*context, solidImage(1, 1, {255, 255, 255, 255}));
    EXPECT_EQ(failureText([&] { batch->end(); }), "batch.begin() must be called before end");
    EXPECT_EQ(failureText([&] { batch->addSprite(&texture, {}, quad(1, 1), fullUvs(), white()); }),
              "Illegal State: trying to draw a batch before begin()");
    batch->begin();
    EXPECT_EQ(failureText([&] { batch->begin(); }), "batch.end() must be called before begin");
    // The refused begin leaves the running batch open, so the end below still succeeds.
    EXPECT_TRUE(batch->drawing);
    batch->end();
    EXPECT_FALSE(batch->drawing);
}

// Each sprite takes 6 indices, so 10922 sprites need 65532, which still fits in 16 bits, while
// 10923 would need 65538. The default 500 sprites hold 4 vertices of 12 floats each, hence 48
// floats per sprite.
TEST_F(SpriteBatchTest, TheCapacityIsLimitedTo10922Sprites) {
    EXPECT_EQ(batch->size, 500);
    EXPECT_EQ(batch->vertexBuffer->vertices.size(), 500u * 48);
    EXPECT_EQ(batch->indexBuffer->indices.size(), 500u * 6);
    EXPECT_NO_THROW(SpriteBatch(*context, 10922));
    EXPECT_EQ(failureText([&] { SpriteBatch(*context, 10923); }),
              "Can't have more than 10922 sprites per batch: 10923");
    // Neither the temporary batch of 10922 nor the refused constructor may leave an object
    // registered with the context.
    EXPECT_EQ(context->managedObjects().size(), 3u) << "only the batch of the fixture is left";
}

TEST_F(SpriteBatchTest, ABeginWithoutMatricesFailsAndLeavesTheBatchIdle) {
    // The fixture's batch already has both matrices, so a new one is needed. The projection is
    // checked before the view, which is why the second message appears only after resize.
    SpriteBatch fresh(*context, 4);
    EXPECT_EQ(failureText([&] { fresh.begin(); }),
              "Cannot render without projection matrix, eihter pass it as a parameter or call resize() or "
              "setProjection()");
    EXPECT_FALSE(fresh.drawing);
    fresh.resize(800, 600);
    EXPECT_EQ(
        failureText([&] { fresh.begin(); }),
        "Cannot render without view matrix, eihter pass it as a parameter or call setViewPositionAndScale()");
    EXPECT_FALSE(fresh.drawing) << "a failed begin must not block the next one";
    fresh.setViewPositionAndScale({0, 0}, {1, 1});
    EXPECT_NO_THROW(fresh.begin());
    fresh.end();
    // Matrices passed to begin serve without stored ones.
    SpriteBatch passed(*context, 4);
    util::Mat4 identity = util::MathUtils::createMat4();
    EXPECT_NO_THROW(passed.begin(&identity, &identity));
    passed.end();
    EXPECT_FALSE(passed.projectionMatrix) << "a matrix given to begin is not stored";
}

TEST_F(SpriteBatchTest, TheProjectionCoversHalfTheSizeEachWay) {
    // Odd sizes are halved to whole units: 801 gives 400 and 601 gives 300, so the scales are
    // 1/400 and 1/300 rather than 1/400.5 and 1/300.5.
    batch->resize(801, 601);
    const util::Mat4& m = *batch->projectionMatrix;
    EXPECT_FLOAT_EQ(m[0], 1.0f / 400);
    EXPECT_FLOAT_EQ(m[5], 1.0f / 300);
    EXPECT_FLOAT_EQ(m[10], -0.001f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14}) EXPECT_EQ(m[i], 0.0f) << i;
    // The translation is the negated position times the scale: −3 × 2 = −6 and −4 × 5 = −20,
    // stored in elements 12 and 13.
    batch->setViewPositionAndScale({3, 4}, {2, 5});
    const util::Mat4& v = *batch->viewMatrix;
    EXPECT_FLOAT_EQ(v[0], 2);
    EXPECT_FLOAT_EQ(v[5], 5);
    EXPECT_FLOAT_EQ(v[10], 0);
    EXPECT_FLOAT_EQ(v[12], -6);
    EXPECT_FLOAT_EQ(v[13], -20);
}

// ---- draw calls and uploads ------------------------------------------------------------------------

TEST_F(SpriteBatchTest, OneDrawPerRunOfATextureAndOnlyTheUsedPrefixUploaded) {
    auto a = quadrants(*context);
    Texture b(*context, solidImage(1, 1, {255, 255, 255, 255}));
    struct Case {
        const char* label;
        int capacity;
        std::vector<Texture*> quads;
        std::vector<long long> draws, uploads;
    };
    // A quad draws 6 indices and uploads 4 vertices × 12 floats × 4 bytes = 192 bytes. With room
    // for 2, the third sprite forces out the first two (12 indices, 384 bytes) and end draws the
    // last one (6 and 192). A null texture is skipped without breaking the run, so the two quads
    // around it share one draw.
    const Case cases[] = {
        {"a full array draws first", 2, {a.get(), a.get(), a.get()}, {12, 6}, {384, 192}},
        {"each texture change draws", 8, {a.get(), &b, a.get()}, {6, 6, 6}, {192, 192, 192}},
        {"one run of one texture", 500, std::vector<Texture*>(100, a.get()), {600}, {19200}},
        {"a null texture adds nothing", 8, {a.get(), nullptr, a.get()}, {12}, {384}},
        {"nothing to draw", 8, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SpriteBatch small(*context, c.capacity);
        small.resize(kWidth, kHeight);
        small.setViewPositionAndScale({0, 0}, {1, 1});
        small.begin();
        // The spy starts after the constructor and begin, so the creation of the buffers is not
        // counted and any glBufferData seen here would come from drawing.
        GLSpy spy;
        // The counter is static and runs on across batches and tests, so only its difference means
        // anything.
        const int before = SpriteBatch::totalRenderCalls;
        for (Texture* t : c.quads) small.addSprite(t, {}, quad(4, 4), fullUvs(), white());
        small.end();
        EXPECT_EQ(spy.drawCounts(), c.draws);
        EXPECT_EQ(spy.uploads(), c.uploads);
        EXPECT_EQ(SpriteBatch::totalRenderCalls - before, static_cast<int>(c.draws.size()));
        EXPECT_EQ(spy.count("glBufferData"), 0) << "no buffer is reallocated while drawing";
    }
}

TEST_F(SpriteBatchTest, TheIndexBufferIsWrittenOnceWithTheQuadPattern) {
    // The spy has to exist before the batch, because the buffers are filled in its constructor:
    // the vertex buffer first, then the index buffer, the order in which `data` is read below.
    GLSpy spy;
    SpriteBatch small(*context, 3);
    auto data = spy.named("glBufferData");
    ASSERT_EQ(data.size(), 2u) << "the vertex and the index buffer, once each";
    EXPECT_EQ(data[1].args[0], GL_ELEMENT_ARRAY_BUFFER);
    EXPECT_EQ(data[1].args[2], GL_STATIC_DRAW);
    EXPECT_EQ(data[0].args[2], GL_DYNAMIC_DRAW);
    std::vector<std::uint16_t> onGpu(18);
    // The contents are read back from the GPU, not from the `indices` array, to prove what was
    // uploaded: 3 sprites × 6 indices × 2 bytes = 36 bytes. The binding is put back to 0
    // afterwards because this call bypasses the batch.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, small.indexBuffer->buffer);
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 36, onGpu.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Sprite k uses vertices 4k + {0, 1, 2, 0, 2, 3}, two triangles sharing a diagonal; for k = 2
    // that is 8, 9, 10, 8, 10, 11.
    EXPECT_EQ(onGpu, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
}

TEST_F(SpriteBatchTest, ObjectsMarkedBoundAreNotBoundAgain) {
    auto texture = quadrants(*context);
    GLSpy spy;
    batch->begin();
    for (int i = 0; i < 3; ++i) batch->addSprite(texture.get(), {}, quad(4, 4), fullUvs(), white());
    // Passing false leaves the program and the texture bound and marked so, and the second begin
    // and addSprite find them in place. The two calls counted below are thus one bind and one
    // unbind.
    batch->end(false);
    batch->begin();
    batch->addSprite(texture.get(), {}, quad(4, 4), fullUvs(), white());
    batch->end();
    EXPECT_EQ(spy.count("glUseProgram"), 2) << "bound once, unbound by the normalising end";
    EXPECT_EQ(spy.count("glBindTexture"), 2);
    // The normalising end leaves a clean GL state.
    GLint value = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Starting from false means that only a value really read from GL can satisfy the check.
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_TRUE(depthMask);
    // The marks must follow the GL state: one left set after the unbinding would make the next
    // batch skip a bind it needs.
    EXPECT_FALSE(texture->bound);
    EXPECT_FALSE(batch->get_shader()->bound);
}

TEST_F(SpriteBatchTest, BlendChangesWhileDrawingDrawFirstAndApplyAtOnce) {
    auto texture = quadrants(*context);
    batch->begin();
    // Created after begin, so the blend calls made by begin itself do not enter the counts.
    GLSpy spy;
    batch->addSprite(texture.get(), {}, quad(4, 4), fullUvs(), white());
    batch->set_blendingEnabled(true);  // unchanged: draws, but no glEnable
    EXPECT_EQ(spy.drawCounts().size(), 1u);
    EXPECT_EQ(spy.count("glEnable") + spy.count("glDisable"), 0);
    batch->addSprite(texture.get(), {}, quad(4, 4), fullUvs(), white());
    // The sprite already added belongs to the old blend function, so it is drawn before the new
    // one takes effect. Otherwise it would blend by a rule set after it was added.
    batch->setBlendFunction(GL_ONE, GL_ONE);
    EXPECT_EQ(spy.drawCounts().size(), 2u);
    auto blends = spy.named("glBlendFunc");
    ASSERT_FALSE(blends.empty());
    EXPECT_EQ(blends.back().args[0], GL_ONE);
    EXPECT_EQ(blends.back().args[1], GL_ONE);
    batch->set_blendingEnabled(false);
    EXPECT_EQ(spy.count("glDisable"), 1);
    batch->end();
    EXPECT_EQ(batch->get_blendSrc(), GL_ONE);
    EXPECT_EQ(batch->get_blendDst(), GL_ONE);
    // Outside begin/end they are only stored.
    spy.clear();
    // Nothing is pending and no GL state is touched here; the next begin applies the stored
    // values.
    batch->set_blendSrc(GL_SRC_ALPHA);
    batch->set_blendingEnabled(true);
    EXPECT_TRUE(spy.calls.empty());
}

// ---- shaders and lifetime ------------------------------------------------------------------------

// The batches of a context share one default program: each begin gives it that batch's own
// matrices, and the program goes with the last batch.
TEST_F(SpriteBatchTest, BatchesShareTheDefaultProgramAndEachDrawsWithItsOwnMatrices) {
    auto texture = quadrants(*context);
    auto zoomed = std::make_unique<SpriteBatch>(*context, 4);
    ASSERT_EQ(zoomed->get_shader(), batch->get_shader());
    // Matrices are uniforms, and those belong to the program, not to the batch. With a shared
    // program, a begin that skipped its upload would draw with the values of whichever batch came
    // before.
    zoomed->resize(kWidth, kHeight);
    // The view is centred on the quad added below at (−10, 5), so it appears in the middle of the
    // window at twice its size: 12 pixels wide, clear of the quads 24 units to either side.
    zoomed->setViewPositionAndScale({-10, 5}, {2, 2});
    batch->set_blendingEnabled(false);  // packed alpha is at most 254: exact colours need no blending
    zoomed->set_blendingEnabled(false);
    // One batch, the other, and the first again: none draws with the matrices of the one before.
    const geom::Mat23 left = geom::Mat23::translation(-24, 0), right = geom::Mat23::translation(24, 0);
    batch->begin();
    batch->addSprite(texture.get(), left, quad(12, 12), fullUvs(), white());
    batch->end();
    zoomed->begin();
    zoomed->addSprite(texture.get(), geom::Mat23::translation(-10, 5), quad(6, 6), fullUvs(), white());
    zoomed->end();
    batch->begin();
    batch->addSprite(texture.get(), right, quad(12, 12), fullUvs(), white());
    batch->end();
    auto first = quadrantsThrough(left, 6, kBlack, 1.5), third = quadrantsThrough(right, 6, kBlack, 1.5);
    auto second = quadrantsThrough(geom::Mat23::scaling(2, 2), 3, kBlack, 0.75);
    expectPicture(frame("batches-sharing-a-program"), [&](double x, double y) -> std::optional<Colour> {
        // A pixel near an edge of any of the three is left unchecked; otherwise the one quad that
        // covers it gives the colour, as they do not overlap.
        for (const auto* quadAt : {&first, &second, &third}) {
            const std::optional<Colour> c = (*quadAt)(x, y);
            if (!c) return std::nullopt;
            if (*c != kBlack) return c;
        }
        return kBlack;
    });

    // The name is copied now because the shader object itself is gone once the last batch is
    // released.
    const GLuint program = batch->get_shader()->program;
    const auto programs = [&] {
        int n = 0;
        for (ManagedObject* object : context->managedObjects()) n += dynamic_cast<ShaderProgram*>(object) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(programs(), 1);
    // Releasing one of two users must keep the shared program; only the second release may delete
    // it.
    zoomed.reset();
    EXPECT_TRUE(glIsProgram(program)) << "the program stays with a batch that draws with it";
    batch.reset();
    EXPECT_FALSE(glIsProgram(program)) << "the program goes with its last batch";
    EXPECT_EQ(programs(), 0);
    batch = std::make_unique<SpriteBatch>(*context, 4);
    EXPECT_NE(batch->get_shader(), nullptr) << "a batch made later makes the program again";
    EXPECT_TRUE(glIsProgram(batch->get_shader()->program));
}

TEST_F(SpriteBatchTest, AShaderChangeWhileDrawingBeginsAgainWithoutFlips) {
    ShaderProgram* ownShader = batch->get_shader();
    ASSERT_EQ(ownShader, batch->defaultShader.get());
    ShaderProgram other(context.get(), "engine/shaders/vertex.vert", "engine/shaders/fragment.frag");
    batch->begin(nullptr, nullptr, true, true);
    // Changing the shader inside a batch ends it and begins again with the default arguments,
    // which is how the flips are lost. A caller that needs them has to end, change the shader and
    // begin with the flips itself.
    EXPECT_EQ(batch->set_shader(&other), &other);
    EXPECT_TRUE(batch->drawing);
    EXPECT_FALSE(batch->flipX);
    EXPECT_FALSE(batch->flipY);
    GLint inUse = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
    EXPECT_EQ(static_cast<GLuint>(inUse), other.program);
    // Null means a return to the default shader, and the setter answers with the shader now in
    // effect, not with null.
    EXPECT_EQ(batch->set_shader(nullptr), ownShader);
    glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
    EXPECT_EQ(static_cast<GLuint>(inUse), ownShader->program);
    // Uniform locations belong to one program, so they are looked up again at each change; GL
    // answers −1 for a name it does not find.
    EXPECT_GE(batch->projectionMatrixUniform, 0);
    batch->end();
}

TEST_F(SpriteBatchTest, AShaderLeftInUseByAnUnnormalisedEndIsNotTakenForBoundLater) {
    ShaderProgram other(context.get(), "engine/shaders/vertex.vert", "engine/shaders/fragment.frag");
    ShaderProgram* own = batch->get_shader();
    batch->begin();
    batch->end(false);  // the own shader stays in use and marked
    batch->set_shader(&other);
    // Once another shader takes over, the old mark no longer tells the truth. Were it kept, the
    // begin after the return to the own shader would skip glUseProgram and draw with `other`.
    EXPECT_FALSE(own->bound);
    batch->begin();
    batch->end(false);
    batch->set_shader(nullptr);
    batch->begin();
    GLint inUse = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
    EXPECT_EQ(static_cast<GLuint>(inUse), own->program) << "the batch draws with the shader it was given";
    batch->end();
}

TEST_F(SpriteBatchTest, DestroyReleasesTheBatchsOwnShaderButNotOneHandedToIt) {
    ShaderProgram other(context.get(), "engine/shaders/vertex.vert", "engine/shaders/fragment.frag");
    batch->set_shader(&other);
    // The default shader is still alive although another one is in use, so its name can be read
    // here, before destroy.
    const GLuint own = batch->defaultShader->program;
    batch->destroy();
    EXPECT_FALSE(glIsProgram(own)) << "the default shader goes with its batch";
    // The batch's two buffers are released along with its shader, so only the handed-in program
    // stays registered. TearDown later resets this batch as well, so its destructor also runs
    // after destroy.
    ASSERT_EQ(context->managedObjects().size(), 1u);
    EXPECT_EQ(context->managedObjects().front(), &other);
    EXPECT_TRUE(glIsProgram(other.program));
    EXPECT_EQ(batch->context, nullptr);
    EXPECT_EQ(batch->get_shader(), nullptr);
}

TEST_F(SpriteBatchTest, ATextureOrShaderDestroyedUnderTheBatchIsLetGoOf) {
    // Held by pointers so that the test can destroy them while the batch still refers to both.
    auto doomed = std::make_unique<Texture>(*context, solidImage(1, 1, {255, 0, 0, 255}));
    Texture kept(*context, solidImage(1, 1, {0, 255, 0, 255}));
    auto shader = std::make_unique<ShaderProgram>(context.get(), "engine/shaders/vertex.vert",
                                                  "engine/shaders/fragment.frag");
    batch->set_shader(shader.get());
    batch->begin();
    batch->addSprite(doomed.get(), {}, quad(8, 8), fullUvs(), white());
    // Without normalising, the batch goes on holding the texture and shader of this draw, the
    // state in which their destruction matters.
    batch->end(false);
    doomed.reset();
    shader.reset();
    // A pointer kept here would dangle, and a later texture allocated at the same address could
    // pass for the current one.
    EXPECT_EQ(batch->texture, nullptr);
    EXPECT_EQ(batch->get_shader(), batch->defaultShader.get());
    batch->begin();
    batch->addSprite(&kept, {}, quad(8, 8), fullUvs(), white());
    batch->end();
    // The centre pixel is covered by both 8 × 8 quads, so green shows that the second draw worked
    // with the default shader and the remaining texture.
    expectColourNear(readWindow(kWidth, kHeight).at(32, 24), kGreen);
}

}  // namespace
}  // namespace tarnwick::engine::rendering
