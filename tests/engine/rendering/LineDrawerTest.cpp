// The line drawer on the offscreen GL context: the packed style, segments, circles and
// progress arcs as drawn pixels, flushes past the batch's capacity and the blend state.
#include <cmath>
#include <cstring>
#include <numbers>

#include "Quads.h"
#include "RenderingFixture.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/gpu/TriangleBatch.h"
#include "engine/rendering/layers/LineDrawer.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {
namespace {

using namespace rendering_testing;

std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

class LineDrawerTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        camera = Component::create<CameraComponent>();
        camera->resize(kWidth, kHeight);
        lines = std::make_unique<LineDrawer>(*context);
    }
    void TearDown() override {
        lines.reset();
        RenderingTest::TearDown();
    }
    // Pixels of the window's colour `c` (rgb only).
    static int count(const Picture& p, std::array<int, 3> c) {
        int n = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) n += near(rgb(p.at(x, y)), c);
        return n;
    }
    // Blended at alpha 254, a full channel reads 254.
    static bool near(std::array<int, 3> got, std::array<int, 3> want) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i] - want[i]) > 2) return false;
        return true;
    }
    runtime::Ref<CameraComponent> camera;
    std::unique_ptr<LineDrawer> lines;
};

TEST_F(LineDrawerTest, StyleStoresHalfTheThicknessAndTheColourWithoutTheLowAlphaBit) {
    lines->lineStyle(4, 0xFF0000, 1);
    EXPECT_EQ(lines->thickness, 2);
    EXPECT_EQ(bitsOf(lines->colorABGR), 0xFE0000FFu);
    lines->lineStyle(1, 0x102030, 0.5);
    EXPECT_EQ(bitsOf(lines->colorABGR), 0x7E302010u);
}

TEST_F(LineDrawerTest, LinesCircleAndArcAreDrawnWhereTheCameraLooks) {
    // The camera looks at (10, 5) at zoom 1: world (x, y) lands at window pixel (x + 22, y + 19).
    auto transform = Component::create<core::TransformComponent>();
    transform->localPositionFromValues(10, 5);
    camera->transform = transform.get();
    clearWindow(0, 0, 0);
    glEnable(GL_BLEND);
    lines->begin(*camera);
    lines->lineStyle(2, 0xFF0000, 1);
    lines->moveTo(-12, -14);  // a horizontal red bar over window rows 4 and 5, x 10..30
    lines->lineTo(8, -14);
    lines->lineTo(8, 6);      // and up at window columns 29, 30
    lines->lineStyle(2, 0x00FF00, 1);
    lines->drawCircle(30, 10, 8);  // window centre (52, 29)
    lines->lineStyle(2, 0x0000FF, 1);
    lines->drawProgress(0.25, 6, -2, 18, std::numbers::pi / 2);  // a quarter from the top, clockwise
    lines->end();
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "blending was on at begin";
    camera->transform = nullptr;
    Picture p = readWindow(kWidth, kHeight);
    savePicture("lines", p);

    const std::array<int, 3> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, black{0, 0, 0};
    for (int x = 12; x < 28; ++x) {
        EXPECT_TRUE(near(rgb(p.at(x, 4)), red)) << x;
        EXPECT_TRUE(near(rgb(p.at(x, 5)), red)) << x;
        EXPECT_TRUE(near(rgb(p.at(x, 7)), black)) << x;
    }
    for (int y = 8; y < 24; ++y) EXPECT_TRUE(near(rgb(p.at(30, y)), red)) << y;
    // The circle: a ring around (52, 29), its inside and outside empty.
    EXPECT_TRUE(near(rgb(p.at(52, 29)), black));
    EXPECT_TRUE(near(rgb(p.at(52 + 8, 29)), green));
    EXPECT_TRUE(near(rgb(p.at(52 - 9, 29)), green));
    EXPECT_TRUE(near(rgb(p.at(52, 29 + 8)), green));
    EXPECT_TRUE(near(rgb(p.at(52, 29 - 9)), green));
    EXPECT_TRUE(near(rgb(p.at(52 + 12, 29)), black));
    // The arc runs from the top (20, 43) to the right (26, 37) only.
    EXPECT_TRUE(near(rgb(p.at(24, 40)), blue));
    EXPECT_TRUE(near(rgb(p.at(14, 41)), black));
    EXPECT_TRUE(near(rgb(p.at(20, 31)), black));
    EXPECT_GT(count(p, blue), 10);
}

TEST_F(LineDrawerTest, ArcsAndCirclesDrawTheirSegmentCountAcrossFlushes) {
    struct Case {
        double progress;
        int segments;
        int triangles;
    };
    const Case cases[] = {{0.25, 32, 16}, {0.26, 32, 18}, {1, 32, 64}, {0, 32, 0}, {1, 100, 200}};
    lines->lineStyle(1, 0xFFFFFF, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        const int before = SpriteBatch::totalRenderCalls;
        lines->begin(*camera);
        lines->drawProgress(c.progress, 10, 0, 0, 0, c.segments);
        const int pending = lines->triangleBatch->idx / 36;
        lines->end();
        const int calls = SpriteBatch::totalRenderCalls - before;
        EXPECT_EQ(pending + (calls - (pending > 0)) * LineDrawer::BATCH_SIZE, c.triangles);
    }
    // The last point of a partial arc is exactly at its fraction of the circle.
    lines->begin(*camera);
    lines->drawProgress(0.26, 10, 3, 4, 0.5);
    lines->end();
    const double r = 10 / std::cos(std::numbers::pi / 32), a = 0.5 - 0.26 * 2 * std::numbers::pi;
    EXPECT_NEAR(lines->previousX, 3 + std::cos(a) * r, 1e-9);
    EXPECT_NEAR(lines->previousY, 4 + std::sin(a) * r, 1e-9);
}

TEST_F(LineDrawerTest, EndRestoresBlendingOffAndDrawingOutsideAPassRaises) {
    glDisable(GL_BLEND);
    lines->begin(*camera);
    lines->lineTo(5, 5);
    lines->lineTo(5, 5);  // no length: nothing to see, nothing raised
    lines->end();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    std::string raised;
    try {
        lines->lineTo(1, 1);
    } catch (const runtime::Failure& failure) {
        raised = runtime::toString(failure.value);
    }
    EXPECT_EQ(raised, "Illegal State: trying to draw a batch before begin()");
    lines->destroy();
    EXPECT_EQ(lines->triangleBatch, nullptr);
    EXPECT_EQ(lines->camera, nullptr);
}

}  // namespace
}  // namespace tarnwick::engine::rendering
