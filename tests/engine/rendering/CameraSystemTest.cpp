// The camera system: which camera is current, the depth order, stage resizes in two steps,
// and the frame buffers it makes and releases.
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderScene.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "runtime/Reflect.h"

using namespace rendering_testing;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::rendering::CameraComponent;
using tarnwick::engine::rendering::CameraSystem;
using tarnwick::engine::rendering::FrameBuffer;

namespace {

// Joins cameras to the engine and reads back what the camera system keeps about them. Joining
// sizes, places and sorts a camera and may make it current; frame() then carries out what waits
// for an update, such as making, resizing or dropping frame buffers; removal clears the camera and
// lets its buffers go. Buffer tests measure the number of objects the context manages against a
// base taken beforehand, so a leak shows as a count that does not return to it.
class CameraSystemTest : public RenderScene {
protected:
    // A camera entity of the given depth, in the engine.
    CameraComponent& join(int depth, bool world = true) {
        Ref<Entity> e = world ? cameras->createDefaultWorldCamera({1}, depth) : cameras->createDefaultScreenCamera({7}, depth);
        engine->addEntity(e.get());
        return *e->get<CameraComponent>();
    }
    // Returned by value, so the list is a snapshot that later joins and removals do not change.
    std::vector<CameraComponent*> order() const { return cameras->depthSortedCameras; }
    // Counts everything the context manages, not just frame buffers, so only differences from a
    // base mean anything.
    int managed() const { return static_cast<int>(context->managedObjects().size()); }
};

TEST_F(CameraSystemTest, TheFirstCameraToJoinIsCurrent) {
    Ref<Entity> ui = cameras->createDefaultScreenCamera({7});
    EXPECT_EQ(cameras->screen.get(), ui->get<CameraComponent>());
    EXPECT_EQ(cameras->current, nullptr);  // the screen camera never sets current itself
    engine->addEntity(ui.get());
    EXPECT_EQ(cameras->current.get(), ui->get<CameraComponent>());
    Ref<Entity> world = cameras->createDefaultWorldCamera({1});
    EXPECT_EQ(cameras->current.get(), ui->get<CameraComponent>());  // already set
    const CameraComponent& w = *world->get<CameraComponent>();
    // The default world camera has the lower depth and clears; the default screen camera sorts
    // after it and does not, which keeps the world's picture under the interface.
    EXPECT_EQ(w.depth, 0);
    EXPECT_TRUE(w.clear);
    EXPECT_EQ(w.renderLayers, std::vector<int>{1});
    EXPECT_EQ(ui->get<CameraComponent>()->depth, 1);
    EXPECT_FALSE(ui->get<CameraComponent>()->clear);

    engine->removeEntity(ui.get());
    EXPECT_EQ(cameras->current, nullptr);  // nobody is promoted
    EXPECT_EQ(cameras->screen, nullptr);
    // The world camera was created while another was current, so creation left current alone;
    // joining now finds it null and fills it.
    engine->addEntity(world.get());
    EXPECT_EQ(cameras->current.get(), world->get<CameraComponent>());
}

TEST_F(CameraSystemTest, CamerasAreKeptInStableDepthOrder) {
    CameraComponent& a = join(0);
    CameraComponent& b = join(0);
    CameraComponent& c = join(-1);
    // Depth -1 comes first; a and b share depth 0 and stay in the order they joined.
    EXPECT_EQ(order(), (std::vector<CameraComponent*>{&c, &a, &b}));
    a.depth = 5;  // takes effect at the next join
    EXPECT_EQ(order(), (std::vector<CameraComponent*>{&c, &a, &b}));
    // This join sorts the whole list again and picks up the changed depth of a: c -1, b 0, d 2, a
    // 5.
    CameraComponent& d = join(2);
    EXPECT_EQ(order(), (std::vector<CameraComponent*>{&c, &b, &d, &a}));
    engine->removeEntity(b.entity);
    EXPECT_EQ(order(), (std::vector<CameraComponent*>{&c, &d, &a}));
    // Leaving the engine also drops the camera's link to its transform and its layer list.
    EXPECT_EQ(b.transform, nullptr);
    EXPECT_TRUE(b.renderLayers.empty());
}

TEST_F(CameraSystemTest, ACameraIsSizedAndPlacedWhenItJoins) {
    Ref<Entity> e = cameras->createDefaultWorldCamera({1});
    // Placed before it joins, and no frame runs afterwards, so the view matrix checked below can
    // only come from joining.
    e->get<TransformComponent>()->localPositionFromValues(2, 3);
    e->get<TransformComponent>()->localScaleFromValues(10, 10);
    engine->addEntity(e.get());
    const CameraComponent& c = *e->get<CameraComponent>();
    EXPECT_EQ(c._width, kWidth);
    EXPECT_EQ(c._height, kHeight);
    EXPECT_EQ(c.entity, e.get());
    EXPECT_EQ(c.transform, e->get<TransformComponent>());
    // The translation is minus scale times position: -(10 × 2) = -20 and -(10 × 3) = -30.
    EXPECT_FLOAT_EQ(c.viewMatrix[12], -20);
    EXPECT_FLOAT_EQ(c.viewMatrix[13], -30);
}

TEST_F(CameraSystemTest, AStageResizeRefreshesBuffersAndViewsOnTheNextUpdateOnly) {
    CameraComponent& keeps = join(0);
    CameraComponent& follows = join(1);
    keeps.resizeWhenStageResizes = false;
    keeps.renderToTexture = follows.renderToTexture = true;
    frame();
    FrameBuffer* kept = keeps.frameBuffer.get();
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(follows.frameBuffer, nullptr);
    keeps.transform->localScaleFromValues(2, 2);
    keeps.updateViewMatrixWhenTransformChanges = false;  // only a resize could rebuild it
    game.resizeStage(200, 100);
    EXPECT_TRUE(cameras->stageResized);
    EXPECT_EQ(keeps._width, 200);  // every projection follows at once
    // Half of the new width of 200 is 100, and the projection scales x by its inverse.
    EXPECT_FLOAT_EQ(keeps.projectionMatrix[0], 1.0f / 100);
    EXPECT_EQ(follows.frameBuffer->get_width(), kWidth);  // buffers wait for the update
    frame();
    EXPECT_FALSE(cameras->stageResized);
    // The same pointer shows that the buffer was kept, not replaced by another of the old size.
    EXPECT_EQ(keeps.frameBuffer.get(), kept);
    // A rebuilt view would hold the transform's new scale of 2; the 1 shows that this camera sat
    // the resize out.
    EXPECT_FLOAT_EQ(keeps.viewMatrix[0], 1);
    EXPECT_EQ(follows.frameBuffer->get_width(), 200);
    EXPECT_EQ(follows.frameBuffer->get_height(), 100);
}

TEST_F(CameraSystemTest, FrameBuffersFollowTheirFlags) {
    CameraComponent& c = join(0);
    // Taken after the join, so the difference measured later comes from the buffers alone.
    const int base = managed();
    c.renderToTexture = true;
    c.renderHeightmap = true;
    frame();
    ASSERT_NE(c.frameBuffer, nullptr);
    ASSERT_NE(c.heightmapFrameBuffer, nullptr);
    EXPECT_EQ(managed(), base + 4);  // two frame buffers and their textures
    // Each flag governs its own buffer: the next frame drops this one and leaves the heightmap's
    // in place.
    c.renderToTexture = false;
    frame();
    EXPECT_EQ(c.frameBuffer, nullptr);
    EXPECT_NE(c.heightmapFrameBuffer, nullptr);
    c.renderToTexture = true;
    frame();
    EXPECT_NE(c.frameBuffer, nullptr);
    // Removal frees both buffers at once, with no frame in between.
    engine->removeEntity(c.entity);
    EXPECT_EQ(c.frameBuffer, nullptr);
    EXPECT_EQ(c.heightmapFrameBuffer, nullptr);
    EXPECT_EQ(managed(), base);
}

TEST_F(CameraSystemTest, FrameBuffersOfCamerasStillInTheEngineGoWithTheSystem) {
    CameraComponent& c = join(0);
    const int base = managed();
    c.renderToTexture = true;
    c.renderHeightmap = true;
    frame();
    ASSERT_EQ(managed(), base + 4);
    // The camera is still in the engine, so the system has to release the buffers as it leaves; no
    // camera removal will do it.
    engine->removeSystem(cameras);
    EXPECT_EQ(c.frameBuffer, nullptr);
    EXPECT_EQ(c.heightmapFrameBuffer, nullptr);
    EXPECT_EQ(managed(), base);
}

// While a scene ends its cameras' targets are kept for the next scene's cameras: one of the
// same size is handed out again, blank, instead of a new one; what is not taken goes when
// the game lets the kept ones go, and at other times a camera's targets go with it.
TEST_F(CameraSystemTest, TargetsOfAnEndingSceneGoToTheNextScenesCameras) {
    const int base = managed();
    CameraComponent& first = join(0);
    first.renderToTexture = true;
    first.renderHeightmap = true;
    frame();
    // Plain pointers, used later to recognise the same buffers once ownership has passed to the
    // context.
    FrameBuffer* colour = first.frameBuffer.get();
    FrameBuffer* heights = first.heightmapFrameBuffer.get();
    ASSERT_TRUE(colour && heights);
    // Painted red so that the blank pixel read after the buffer is taken again proves it was
    // cleared.
    colour->begin();
    context->clearTarget(1, 0, 0, 1);
    colour->end();
    ASSERT_EQ(colour->readPixel(0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

    // The flag matters only while the camera is being removed: set, its buffers pass to the
    // context; unset, they are destroyed.
    context->keepTargets = true;
    engine->removeEntity(first.entity);
    context->keepTargets = false;
    EXPECT_EQ(first.frameBuffer, nullptr);
    EXPECT_EQ(managed(), base + 4) << "both targets kept, with their textures";

    const int w = colour->get_width(), h = colour->get_height();
    // A size that does not match gives null and leaves the kept buffers where they are, as the
    // next call shows.
    EXPECT_EQ(context->takeFrameBuffer(w + 1, h), nullptr) << "only of the same size";
    std::unique_ptr<FrameBuffer> taken = context->takeFrameBuffer(w, h);
    ASSERT_EQ(taken.get(), colour) << "the first kept";
    EXPECT_EQ(taken->readPixel(0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0})) << "blank";
    context->keepTargets = true;
    // Handing the buffer back may change which one is found first, so the next camera may get
    // either of the two.
    context->keepFrameBuffer(std::move(taken));
    context->keepTargets = false;

    CameraComponent& next = join(0);
    next.renderToTexture = true;
    frame();
    ASSERT_TRUE(next.frameBuffer);
    EXPECT_TRUE(next.frameBuffer.get() == colour || next.frameBuffer.get() == heights)
        << "a kept target of the size is taken";
    EXPECT_EQ(managed(), base + 4);
    context->releaseKeptFrameBuffers();
    // The unclaimed buffer and its texture go, leaving the pair that the new camera owns.
    EXPECT_EQ(managed(), base + 2) << "the one not taken is gone";
    EXPECT_NE(next.frameBuffer->id, 0u);

    engine->removeEntity(next.entity);  // not while a scene ends: destroyed at once
    EXPECT_EQ(managed(), base);
    // With nothing kept, a second release changes nothing.
    context->releaseKeptFrameBuffers();
    EXPECT_EQ(managed(), base);
}

TEST_F(CameraSystemTest, DefaultCamerasByName) {
    const Value system(static_cast<runtime::Object*>(cameras));
    auto layers = runtime::newArray({Value(3), Value(4)});
    const Value args[] = {Value(layers)};
    // Called through the runtime, the layers arrive as a runtime array and become a vector of int;
    // the depth left out falls back to 0.
    const Value e = runtime::callFunction(system, runtime::getField(system, "createDefaultWorldCamera"), args);
    auto* camera = e.as<Entity>()->get<CameraComponent>();
    EXPECT_EQ(camera->renderLayers, (std::vector<int>{3, 4}));
    EXPECT_EQ(camera->depth, 0);
    // Creation alone makes a world camera current when there is none; it has not joined the engine
    // here.
    EXPECT_EQ(runtime::getField(system, "current").as<CameraComponent>(), camera);
}

}  // namespace
