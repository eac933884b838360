// The camera's maths: sizing and projections, the view matrix with and without pixel
// snapping, and the six conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "ecs/Ecs.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "runtime/Reflect.h"

using geom::Vec2;
using runtime::Ref;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::rendering::CameraComponent;

namespace {

// Checks the camera's arithmetic with no engine and no GL context. The usual path is to set flags
// and a virtual size, call resize for the viewport and projection, call setViewPositionAndScale
// for the view, and then read the matrices or convert points. Resize has to come before anything
// that uses the viewport's size. The conversions take position and scale from the linked transform
// and work even when no view was set, so Placed holds the transform as long as the camera that
// points to it.
struct Placed {
    Ref<TransformComponent> transform = Component::create<TransformComponent>();
    Ref<CameraComponent> camera = Component::create<CameraComponent>();
    Placed(double x, double y, double scale) {
        transform->localPositionFromValues(x, y);
        transform->localScaleFromValues(scale, scale);
        camera->transform = transform.get();
    }
};

struct ResizeCase {
    const char* name;
    int virtualWidth, virtualHeight, stageWidth, stageHeight;
    bool screenProjection;
    int width, height, halfWidth, halfHeight;
    double aspect;
};

TEST(CameraComponent, ResizeFitsTheVirtualAspectAndWritesTheProjection) {
    // The viewport is the largest area of the virtual aspect that fits the stage, with a fraction
    // rounded up: for 1279 × 799 the height limits, and 799 × 1.6 = 1278.4 gives 1279. Pillarbox
    // is 1080 × 1.6 = 1728. If either virtual side is 0 the whole stage is used.
    const ResizeCase cases[] = {
        {"no virtual size, odd stage", 0, 0, 1281, 801, false, 1281, 801, 640, 400, 1281.0 / 801},
        {"pillarbox", 1280, 800, 1920, 1080, false, 1728, 1080, 864, 540, 1.6},
        {"letterbox", 1280, 800, 1280, 1024, false, 1280, 800, 640, 400, 1.6},
        {"wide and short", 1280, 800, 1366, 768, false, 1229, 768, 614, 384, 1.6},
        {"odd stage, odd fit", 1280, 800, 1279, 799, false, 1279, 799, 639, 399, 1.6},
        {"only a virtual width", 1280, 0, 1000, 701, false, 1000, 701, 500, 350, 1000.0 / 701},
        {"only a virtual height", 0, 800, 999, 700, false, 999, 700, 499, 350, 999.0 / 700},
        {"screen projection", 0, 0, 800, 600, true, 800, 600, 400, 300, 800.0 / 600},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto camera = Component::create<CameraComponent>();
        camera->set_virtualWidth(c.virtualWidth);
        camera->set_virtualHeight(c.virtualHeight);
        camera->screenProjection = c.screenProjection;
        camera->resize(c.stageWidth, c.stageHeight);
        // The stage's own width is kept beside the fitted one: 1920 against 1728 in the pillarbox
        // case.
        EXPECT_EQ(camera->screenWidth, c.stageWidth);
        EXPECT_EQ(camera->_width, c.width);
        EXPECT_EQ(camera->_height, c.height);
        // Halves are whole numbers with the fraction dropped, so 1281 gives 640 and the projection
        // uses 1/640, not 1/640.5.
        EXPECT_EQ(camera->halfWidth, c.halfWidth);
        EXPECT_EQ(camera->halfHeight, c.halfHeight);
        // With a full virtual size this is the virtual aspect, not the rounded viewport's: 1.6,
        // although 1279 / 799 is slightly more.
        EXPECT_DOUBLE_EQ(camera->aspect, c.aspect);
        const auto& m = camera->projectionMatrix;
        EXPECT_FLOAT_EQ(m[0], 1.0f / static_cast<float>(c.halfWidth));
        // A screen projection has y running down from the top-left corner, hence the negative
        // scale here and the offsets of -1 and 1 below: on a width of 800, x = 0 lands at -1 and x
        // = 800 at 1.
        EXPECT_FLOAT_EQ(m[5], (c.screenProjection ? -1.0f : 1.0f) / static_cast<float>(c.halfHeight));
        EXPECT_EQ(m[10], -1.0f);
        EXPECT_EQ(m[12], c.screenProjection ? -1.0f : 0.0f);
        EXPECT_EQ(m[13], c.screenProjection ? 1.0f : 0.0f);
        // Checks the sign bit because negative zero equals zero in a comparison and would go
        // unnoticed.
        EXPECT_TRUE(std::signbit(m[14]));
        EXPECT_EQ(m[15], 1.0f);
        for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11}) EXPECT_EQ(m[static_cast<std::size_t>(i)], 0.0f) << i;
    }
}

TEST(CameraComponent, HalvesFollowTheSettersAndTheDefinition) {
    // Sizes given in the definition must update the halves just as the setters do; no resize runs
    // here to work them out.
    auto definition = runtime::newRecord();
    definition->set("virtualWidth", 1281);
    definition->set("virtualHeight", 801);
    definition->set("width", 333);
    auto camera = Component::create<CameraComponent>(runtime::Value(definition));
    EXPECT_EQ(camera->halfVirtualWidth, 640);
    EXPECT_EQ(camera->halfVirtualHeight, 400);
    EXPECT_EQ(camera->halfWidth, 166);
    // The setter hands back the value it was given, negative ones included.
    EXPECT_EQ(camera->set_height(-7), -7);
    EXPECT_EQ(camera->halfHeight, -3);  // toward zero
}

struct SnapCase {
    double x, y, scale;
    bool snap;
    float e12, e13;  // the view's translation in pixels: scale × t
};

TEST(CameraComponent, ViewTranslationSnapsToWholePixels) {
    // Snapping rounds minus scale times position up to a whole pixel: -20.6 becomes -20, 20.6
    // becomes 21, and -3.99 becomes -3. In world units the result need not be whole, as 21 / 2 =
    // 10.5 shows. Unsnapped, the product is stored as it is.
    const SnapCase cases[] = {
        {10.3, 0, 2, true, -20, 0},     // tx = −10
        {-10.3, 0, 2, true, 21, 0},     // tx = 10.5
        {10.3, -4.26, 2, false, -20.6f, 8.52f},
        {0.7, 0.7, 1, true, 0, 0},
        {-0.2, 3.99, 1, true, 1, -3},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << " at " << c.scale << (c.snap ? " snapped" : ""));
        auto camera = Component::create<CameraComponent>();
        camera->snapPositionToPixelCoordinates = c.snap;
        camera->setViewPositionAndScale({c.x, c.y}, {c.scale, c.scale});
        const auto& m = camera->viewMatrix;
        EXPECT_FLOAT_EQ(m[0], static_cast<float>(c.scale));
        EXPECT_FLOAT_EQ(m[5], static_cast<float>(c.scale));
        EXPECT_EQ(m[10], 0.0f);
        EXPECT_NEAR(m[12], c.e12, 1e-5);
        EXPECT_NEAR(m[13], c.e13, 1e-5);
    }
}

TEST(CameraComponent, AVirtualSizeMakesTheViewAPureScale) {
    auto camera = Component::create<CameraComponent>();
    camera->set_virtualWidth(1280);
    camera->set_virtualHeight(800);
    camera->resize(1920, 1080);
    // This position and scale leave no trace in the matrix. With both virtual sides set, the view
    // only stretches design units to the viewport: 1728 / 1280 = 1080 / 800 = 1.35.
    camera->setViewPositionAndScale({55.5, -12}, {3, 3});
    const auto& m = camera->viewMatrix;
    EXPECT_FLOAT_EQ(m[0], 1728.0f / 1280.0f);
    EXPECT_FLOAT_EQ(m[5], 1080.0f / 800.0f);
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(m[13], 0.0f);
}

// Where the matrices put a world point, in pixels from the viewport's top-left corner.
Vec2 drawnAt(const CameraComponent& c, Vec2 p) {
    const auto& v = c.viewMatrix;
    const auto& m = c.projectionMatrix;
    // The matrices are stored by columns, so elements 12 and 13 hold the translation. The view is
    // applied first, then the projection.
    const double vx = v[0] * p.x + v[4] * p.y + v[12];
    const double vy = v[1] * p.x + v[5] * p.y + v[13];
    const double cx = m[0] * vx + m[4] * vy + m[12];
    const double cy = m[1] * vx + m[5] * vy + m[13];
    // Clip space runs from -1 to 1 with y up, and pixels run from 0 with y down, so y is flipped.
    // Clip (0, 0) on 800 × 600 gives (400, 300).
    return {(cx + 1) * 0.5 * c._width, (1 - cy) * 0.5 * c._height};
}

TEST(CameraComponent, AnOrdinaryCameraConvertsAsItDraws) {
    Placed p(100, 50, 2);
    p.camera->snapPositionToPixelCoordinates = false;
    p.camera->resize(800, 600);
    // The view is filled from the same transform the conversions read, so both routes start from
    // one placement.
    p.camera->setViewPositionAndScale(p.transform->get_position(), p.transform->get_scale());
    for (Vec2 world : {Vec2(100, 50), Vec2(-100, 200), Vec2(123.25, -7.5)}) {
        SCOPED_TRACE(world.toString());
        Vec2 screen;
        p.camera->worldToScreen(screen, world);
        const Vec2 drawn = drawnAt(*p.camera, world);
        // The drawn point comes through float matrices and gets a loose tolerance; the way there
        // and back stays in double and is held to 1e-9.
        EXPECT_NEAR(screen.x, drawn.x, 1e-3);
        EXPECT_NEAR(screen.y, drawn.y, 1e-3);
        Vec2 back;
        p.camera->screenToWorld(back, screen);
        EXPECT_NEAR(back.x, world.x, 1e-9);
        EXPECT_NEAR(back.y, world.y, 1e-9);
    }
}

struct ConversionCase {
    const char* name;
    // A member pointer lets one loop run all six conversions, which share this signature: the
    // result first, then the point.
    Vec2& (CameraComponent::*convert)(Vec2&, const Vec2&);
    Vec2 in, out;
};

TEST(CameraComponent, SixConversionsOfAnOrdinaryCamera) {
    Placed p(100, 50, 2);  // 800 × 600: halves 400, 300
    p.camera->resize(800, 600);
    // The corner case works out as x = 100 + (0 - 400) / 2 = -100 and y = 50 + (300 - 0) / 2 =
    // 200. Viewport coordinates divide by the size: 200 / 800 = 0.25 and 600 / 600 = 1.
    const ConversionCase cases[] = {
        {"screenToWorld centre", &CameraComponent::screenToWorld, {400, 300}, {100, 50}},
        {"screenToWorld corner", &CameraComponent::screenToWorld, {0, 0}, {-100, 200}},
        {"worldToScreen centre", &CameraComponent::worldToScreen, {100, 50}, {400, 300}},
        {"worldToScreen corner", &CameraComponent::worldToScreen, {-100, 200}, {0, 0}},
        {"screenToViewport", &CameraComponent::screenToViewport, {200, 600}, {0.25, 1}},
        {"viewportToScreen", &CameraComponent::viewportToScreen, {0.25, 1}, {200, 600}},
        {"viewportToWorld", &CameraComponent::viewportToWorld, {0.5, 0.5}, {100, 50}},
        {"worldToViewport", &CameraComponent::worldToViewport, {-100, 200}, {0, 0}},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No expected coordinate is -1, so a component left unwritten fails the check.
        Vec2 out(-1, -1);
        Vec2& r = ((*p.camera).*c.convert)(out, c.in);
        // The result is the caller's own vector, not a copy, which allows calls to be chained.
        EXPECT_EQ(&r, &out);
        EXPECT_DOUBLE_EQ(out.x, c.out.x);
        EXPECT_DOUBLE_EQ(out.y, c.out.y);
        // Sharing one vector works only if a conversion has finished reading x and y before it
        // overwrites them.
        Vec2 inPlace = c.in;  // out and point the same vector
        ((*p.camera).*c.convert)(inPlace, inPlace);
        EXPECT_DOUBLE_EQ(inPlace.x, c.out.x);
        EXPECT_DOUBLE_EQ(inPlace.y, c.out.y);
    }
}

TEST(CameraComponent, AScreenProjectionCameraGivesStagePixels) {
    Placed p(0, 0, 1);
    p.camera->screenProjection = true;
    p.camera->set_virtualWidth(1280);
    p.camera->set_virtualHeight(800);
    p.camera->resize(1366, 768);  // 1229 × 768, offset 68, 0
    Vec2 out;
    p.camera->worldToScreen(out, {640, 400});
    // Design units are scaled to the viewport and then moved by the bar beside it: 640 × 1229 /
    // 1280 = 614.5, plus 68, gives 682.5. The bar is (1366 - 1229) / 2, cut to a whole pixel.
    EXPECT_DOUBLE_EQ(out.x, 1229.0 / 1280 * 640 + 68);
    EXPECT_DOUBLE_EQ(out.y, 768.0 / 800 * 400);
    p.camera->screenToWorld(out, {30, 40});  // pixels from the corner, no design scale
    EXPECT_DOUBLE_EQ(out.x, 30);
    EXPECT_DOUBLE_EQ(out.y, 40);
}

TEST(CameraComponent, AScreenProjectionCameraWithoutAFullVirtualSizeConvertsToFinitePoints) {
    // The virtual height stays 0 in both rounds, so scaling by viewport over virtual size would
    // divide by zero.
    for (int vw : {0, 1280}) {
        SCOPED_TRACE(vw);
        Placed p(10, 20, 2);
        p.camera->screenProjection = true;
        p.camera->set_virtualWidth(vw);
        p.camera->resize(800, 600);
        Vec2 out;
        p.camera->worldToScreen(out, {15, 30});
        // With no design scale this is (15 - 10) × 2 = 10 and (30 - 20) × 2 = 20; y is not
        // flipped.
        EXPECT_DOUBLE_EQ(out.x, 10);  // design units are viewport pixels
        EXPECT_DOUBLE_EQ(out.y, 20);
        p.camera->worldToViewport(out, {15, 30});
        EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
    }
}

TEST(CameraComponent, ConversionsByNameWriteIntoTheGivenVector) {
    tarnwick::engine::core::registerCoreClasses();
    Placed p(100, 50, 2);
    p.camera->resize(800, 600);
    auto out = runtime::newRecord();
    out->set("x", 0.0);
    out->set("y", 0.0);
    auto point = runtime::newRecord();
    // Whole numbers in the record have to be accepted as coordinates too; (400, 300) is the
    // centre, so the answer is the camera's position.
    point->set("x", 400);
    point->set("y", 300);
    const runtime::Value args[] = {runtime::Value(out), runtime::Value(point)};
    const runtime::Value fn = runtime::getField(runtime::Value(p.camera), "screenToWorld");
    const runtime::Value r = runtime::callFunction(runtime::Value(p.camera), fn, args);
    // The same record comes back, so a caller by name sees its own object changed.
    EXPECT_EQ(r.as<runtime::Record>(), out.get());
    EXPECT_DOUBLE_EQ(runtime::toNumber(out->get("x")), 100);
    EXPECT_DOUBLE_EQ(runtime::toNumber(out->get("y")), 50);
}

}  // namespace
