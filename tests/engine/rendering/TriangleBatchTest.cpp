// The triangle batch on the offscreen GL context: what it draws, its draw calls and
// uploads, and the untextured path.
#include <cmath>

#include "Quads.h"
#include "RenderingFixture.h"
#include "engine/rendering/gpu/IndexBuffer.h"
#include "engine/rendering/gpu/TriangleBatch.h"
#include "engine/rendering/gpu/VertexBuffer.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {
namespace {

using namespace rendering_testing;

// Batches are made with the view at the origin and scale 1, so one unit is one pixel and (0, 0) is
// the window's centre, pixel (32, 24).
class TriangleBatchTest : public RenderingTest {
protected:
    // The size counts triangles, not vertices or indices.
    std::unique_ptr<TriangleBatch> make(int size) {
        auto batch = std::make_unique<TriangleBatch>(*context, size);
        batch->resize(kWidth, kHeight);
        batch->setViewPositionAndScale({0, 0}, {1, 1});
        return batch;
    }
    // One small untextured triangle, for tests that count calls and do not look at the pixels.
    void plain(TriangleBatch& batch) {
        batch.addTriangleWithFloatsNoTexture({}, white(), 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0);
    }
};

TEST_F(TriangleBatchTest, TexturedTrianglesAreDrawnWhereTheirTransformPutsThem) {
    clearWindow(0, 0, 0);
    // A single white texel leaves the vertex colour as it is, wherever the uvs point.
    Texture texture(*context, solidImage(1, 1, {255, 255, 255, 255}));
    auto batch = make(16);
    const float corners[] = {-20, -10, 20, -10, 0, 15};
    const float uvs[] = {0, 0, 1, 0, 0.5f, 1};
    batch->set_blendingEnabled(false);  // packed alpha is at most 254: exact colours need no blending
    batch->begin(nullptr, nullptr, true, true);  // the flips do not apply to triangles
    // The translation moves (-20, -10) to (-26, -8), (20, -10) to (14, -8) and (0, 15) to (-6,
    // 17).
    batch->addTriangle(&texture, geom::Mat23::translation(-6, 2), corners, uvs, packed(255, 0, 0));
    // Scaled first, then moved: (-20, -10) becomes (-5, -2.5) and then (17, -16.5); the top corner
    // (0, 15) ends at (22, -10.25).
    batch->addTriangleWithFloats(&texture,
                                 geom::Mat23::scaling(0.25, 0.25).concat(geom::Mat23::translation(22, -14)),
                                 packed(0, 255, 0), -20, -10, 20, -10, 0, 15, 0, 0, 1, 0, 0.5f, 1);
    EXPECT_EQ(batch->vertexBuffer->vertices[2], 0.0f) << "c is written as it is";
    EXPECT_EQ(batch->vertexBuffer->vertices[3], 1.0f) << "d is written as it is";
    batch->end();
    Picture picture = readWindow(kWidth, kHeight);
    savePicture("triangles", picture);

    // Inside, outside or on the edge of the triangle (-26, -8), (14, -8), (-6, 17).
    auto side = [](double px, double py, double ax, double ay, double bx, double by) {
        // Signed distance in pixels from the line a to b, positive on its left. The corners run
        // counter-clockwise, so a point inside has all three distances positive and the smallest
        // one decides.
        return ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / std::hypot(bx - ax, by - ay);
    };
    int checked = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The centre of the pixel, moved from window to world coordinates.
            const double wx = x + 0.5 - 32, wy = y + 0.5 - 24;
            const double d = std::min(
                {side(wx, wy, -26, -8, 14, -8), side(wx, wy, 14, -8, -6, 17), side(wx, wy, -6, 17, -26, -8)});
            // Pixels within 1 of an edge line may fall either way when rasterised. The box right
            // of 12 and below -8 holds the whole green triangle, whose left end is at 17.
            if (std::abs(d) < 1 || (wx > 12 && wy < -8)) continue;  // edges, and the small one
            ++checked;
            EXPECT_EQ(rgb(picture.at(x, y)), rgb(d > 0 ? kRed : kBlack)) << x << ", " << y;
        }
    // Of the 64 x 48 = 3072 pixels most must really have been compared, so the skips above cannot
    // empty the test.
    EXPECT_GT(checked, 2500);
    expectColourNear(picture.at(32 + 22, 24 - 14 + 0), kGreen);
}

TEST_F(TriangleBatchTest, DrawCallsFollowTheCapacityAndTheTexture) {
    auto a = quadrants(*context);
    Texture b(*context, solidImage(1, 1, {255, 255, 255, 255}));
    const float v[] = {0, 0, 1, 0, 0, 1};
    {
        auto batch = make(2);
        batch->begin();
        // Created after begin(), so that only the calls made by adding and ending are counted.
        GLSpy spy;
        for (int i = 0; i < 3; ++i) plain(*batch);
        batch->end();
        // The batch holds two triangles: the third forces a draw of 6 indices, and end() draws the
        // remaining 3.
        EXPECT_EQ(spy.drawCounts(), (std::vector<long long>{6, 3}));
        // A triangle is 36 floats of 4 bytes, 144 bytes, so each upload covers just the triangles
        // in use.
        EXPECT_EQ(spy.uploads(), (std::vector<long long>{288, 144}));
        EXPECT_EQ(spy.count("glBlendFunc"), 2) << "every draw re-applies the blend factors";
        EXPECT_EQ(spy.textureAtDraw, (std::vector<GLuint>{0, 0}));
    }
    {
        auto batch = make(8);
        batch->begin();
        GLSpy spy;
        for (Texture* t : {a.get(), a.get(), &b, a.get()}) batch->addTriangle(t, {}, v, v, white());
        batch->end();
        // Capacity 8 is never reached, so each split comes from a texture change. Only neighbours
        // are joined: the last triangle uses the first texture again and still needs its own draw.
        EXPECT_EQ(spy.drawCounts(), (std::vector<long long>{6, 3, 3}));
        EXPECT_EQ(spy.textureAtDraw, (std::vector<GLuint>{a->id, b.id, a->id}));
    }
    {
        auto batch = make(8);
        batch->begin();
        GLSpy spy;
        batch->addTriangle(a.get(), {}, v, v, white());
        plain(*batch);
        // Going from textured to untextured draws what is waiting and unbinds the texture at once,
        // before end().
        EXPECT_EQ(batch->texture, nullptr);
        EXPECT_FALSE(a->bound);
        batch->end();
        EXPECT_EQ(spy.textureAtDraw, (std::vector<GLuint>{a->id, 0}))
            << "the untextured triangle is drawn with no texture bound";
    }
    {
        auto batch = make(8);
        batch->begin();
        GLSpy spy;
        batch->addTriangle(nullptr, {}, v, v, white());
        // A null texture makes addTriangle drop the triangle; untextured ones have their own
        // method.
        EXPECT_EQ(batch->idx, 0);
        batch->end();
        EXPECT_TRUE(spy.drawCounts().empty());
        EXPECT_EQ(spy.count("glBlendFunc"), 0) << "no draw, no blend";
    }
}

TEST_F(TriangleBatchTest, TheIndexArrayCountsUpAndTheLimitsAreTheSpriteBatchs) {
    auto batch = make(500);
    // Three indices per triangle, each naming its own vertex: no corner is shared between
    // triangles.
    ASSERT_EQ(batch->indexBuffer->indices.size(), 1500u);
    for (std::size_t i = 0; i < 1500; ++i) ASSERT_EQ(batch->indexBuffer->indices[i], i);
    EXPECT_EQ(batch->vertexBuffer->vertices.size(), 500u * 36);
    EXPECT_EQ(failureText([&] { TriangleBatch(*context, 10923); }),
              "Can't have more than 10922 sprites per batch: 10923");
    EXPECT_EQ(failureText([&] { plain(*batch); }), "Illegal State: trying to draw a batch before begin()");
    const float v[] = {0, 0, 1, 0, 0, 1};
    // The begin() check comes before the null-texture check: inside a batch this same call is
    // silently dropped, outside it fails.
    EXPECT_EQ(failureText([&] { batch->addTriangle(nullptr, {}, v, v, white()); }),
              "Illegal State: trying to draw a batch before begin()");
}

}  // namespace
}  // namespace tarnwick::engine::rendering
