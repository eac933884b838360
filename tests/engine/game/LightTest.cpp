// Light levels on the offscreen GL window: the grid of buffers, the measurement timeline of
// the two alternating sets, reading a texel, and targets outside the grid. The light buffer
// drawn is saved as a PNG under the build folder.
#include <gtest/gtest.h>

#include "RenderScene.h"
#include "ecs/core/Engine.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/game/FieldOfViewMarkerVisibilitySystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/layers/Layer.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "heist/rules/RulesClasses.h"

namespace rendering_testing {
namespace {

using runtime::Ref;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::game::FieldOfViewMarkerComponent;
using tarnwick::engine::game::FieldOfViewMarkerVisibilitySystem;
using tarnwick::engine::rendering::CameraComponent;
using tarnwick::engine::rendering::Layer;

// Tests how light levels get from the lighting layer into each marker's rgbBrightness.
// setupRenderAllLightsToFBs must come first, as it lays a grid of buffers over the level; from
// then on the camera's afterRender draws lights into one of two buffer sets, and every fifth
// update reads a set back at the targets' positions. Because the sets alternate, a measured value
// is older than the frame that reports it. The first test paints a buffer by hand to check the
// lookup alone, the second runs whole frames, and the last breaks a buffer.
constexpr int kLighting = 5;

class LightLevels : public RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        tarnwick::engine::game::registerEngineGameClasses();
        vesker::rules::registerHeistRulesClasses();
        engine->addSystem(lights.get(), lights->getSystemPriority(), &game);
        lights->init();
        // The cast gives null when the layer found is of another kind. The assertion below then
        // ends SetUp, and the test body is not run.
        layer = dynamic_cast<Layer*>(renderer->findLayer(kLighting, true));
        ASSERT_TRUE(layer);
    }
    void TearDown() override {
        engine->removeSystem(lights.get());
        RenderScene::TearDown();
    }
    // The measuring flag is set before the entity enters the engine. Callers that need the
    // marker's value keep the returned Ref.
    Ref<ecs::core::Entity> target(double x, double y, bool measured = true) {
        auto e = ecs::core::Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(x, y);
        e->add(t);
        auto m = Component::create<FieldOfViewMarkerComponent>();
        m->calculateBrightness = measured;
        e->add(m);
        engine->addEntity(e.get());
        return e;
    }
    static double light(const Ref<ecs::core::Entity>& e) { return e->get<FieldOfViewMarkerComponent>()->rgbBrightness; }

    Ref<FieldOfViewMarkerVisibilitySystem> lights = runtime::make<FieldOfViewMarkerVisibilitySystem>();
    Layer* layer = nullptr;
};

TEST_F(LightLevels, TheGridCoversTheLevelAndATexelIsFoundByItsPlace) {
    // One buffer covers 32 units, or 4096 of the size passed in at 128 to the unit: 5000 needs two
    // columns and 3000 one row. The level runs right and down from the origin, so the first
    // buffer's centre is (16, -16).
    lights->setupRenderAllLightsToFBs(5000, 3000, 128, 128, layer);
    EXPECT_EQ(lights->horizontalFBCount, 2);
    EXPECT_EQ(lights->verticalFBCount, 1);
    EXPECT_EQ(lights->frameBufferSizeInWorld, 32);
    EXPECT_EQ(lights->cameraOrigoWorldX, 16);
    EXPECT_EQ(lights->cameraOrigoWorldY, -16);
    // An exact multiple takes no extra buffer: 4096 / 4096 is one column, not two.
    lights->setupRenderAllLightsToFBs(4096, 4096, 128, 128, layer);
    EXPECT_EQ(lights->horizontalFBCount, 1) << "a second set-up replaces the first grid";
    ASSERT_EQ(lights->fbs.size(), 1u);
    lights->setupRenderAllLightsToFBs(5000, 3000, 128, 128, layer);

    // Paint the read set: white in the second column, at texel (66, 80) grey.
    auto& second = *lights->fbs2[0][1];
    // Row 0, column 1. Clears between begin and end go into this buffer.
    second.begin();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor limits the second clear to a single texel, which leaves the white around it in
    // place.
    glEnable(GL_SCISSOR_TEST);
    glScissor(66, 256 - 1 - 80, 1, 1);  // the texel 80 rows from the top
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor belongs to the GL context and not to the buffer; left on, it would clip later
    // clears too.
    glDisable(GL_SCISSOR_TEST);
    second.end();
    // A buffer has 256 texels for 32 units, 8 to the unit. x: (40.3 - 32) × 8 = 66.4, column 66;
    // y: 10.05 × 8 = 80.4, row 80. The brightness is the sum of the three channels over 768, and
    // the tolerance allows one level per channel for the rounding of 0.5.
    EXPECT_NEAR(*lights->getRGBBrightness(40.3, -10.05), 3 * 128 / 768.0, 3 / 768.0);
    EXPECT_EQ(*lights->getRGBBrightness(40.3, -11), 765 / 768.0) << "white is never 1";
    EXPECT_EQ(*lights->getRGBBrightness(32, -1), 765 / 768.0) << "on the inner edge: the next column";
    EXPECT_EQ(*lights->getRGBBrightness(1, -1), 0) << "the first column is black";
    // Left of the grid, on its right edge at 2 × 32, and on its bottom edge. The far edges do not
    // belong to the grid, and the answer there is empty, not 0.
    for (const geom::Vec2 outside : {geom::Vec2(-0.1, -1), geom::Vec2(64, -1), geom::Vec2(1, -32)})
        EXPECT_FALSE(lights->getRGBBrightness(outside.x, outside.y)) << outside.x << ", " << outside.y;
}

TEST_F(LightLevels, MeasurementsFollowTheTimelineOfTheTwoSets) {
    CameraComponent& world = addCamera({kLighting}, 0, 0, 1);
    world.afterRender = [this](CameraComponent& c) { lights->afterRender(c); };
    lights->setupRenderAllLightsToFBs(4096, 4096, 128, 128, layer);
    engine->addEntity(sprite("lights", 0, kLighting, 3, -3, 4).get());
    auto lit = target(3, -3);
    auto dark = target(20, -20);
    auto unmeasured = target(3, -3, false);
    auto outside = target(-5, 1);
    // A starting value that tells "not measured yet" from a measured 0 in the timeline.
    lit->get<FieldOfViewMarkerComponent>()->rgbBrightness = 0.42;
    std::vector<double> timeline;
    for (int f = 1; f <= 15; ++f) {
        frame();
        timeline.push_back(light(lit));
    }
    for (int f = 0; f < 4; ++f) EXPECT_EQ(timeline[f], 0.42) << "frame " << f + 1;
    EXPECT_EQ(timeline[4], 0) << "frame 5 reads a set never drawn";
    EXPECT_EQ(timeline[9], 0) << "frame 10 too";
    EXPECT_GT(timeline[14], 0.5) << "frame 15 reads the light drawn at frame 5";
    EXPECT_EQ(light(dark), 0);
    // 1.0 cannot come from a measurement, which ends at 765/768, so it shows that no reading was
    // stored.
    EXPECT_EQ(light(unmeasured), 1.0);
    EXPECT_EQ(light(outside), 1.0) << "outside the grid: kept";

    const auto rgba = lights->readFbs->at(0).at(0)->readAllPixels();
    ASSERT_TRUE(rgba);
    Pixels picture{256, 256, *rgba};
    std::cout << "light buffer: " << savePixels("light_buffer", picture) << "\n";
}


TEST_F(LightLevels, AnUnreadableBufferLeavesEachTargetItsOwnValue) {
    lights->setupRenderAllLightsToFBs(4096, 4096, 128, 128, layer);
    // Different values, so that one target's value or a shared fallback written to both would
    // show.
    auto first = target(3, -3), second = target(20, -20);
    first->get<FieldOfViewMarkerComponent>()->rgbBrightness = 0.42;
    second->get<FieldOfViewMarkerComponent>()->rgbBrightness = 0.77;
    // The read set loses its colour attachment: the buffer is no longer complete.
    glBindFramebuffer(GL_FRAMEBUFFER, lights->readFbs->at(0).at(0)->id);
    // Detaching the texture leaves the framebuffer without an image, so reading from it fails
    // while the grid itself still exists.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Updates alone, without frames: nothing is drawn, and the measurement falls on the fifth call
    // as in the timeline.
    for (int f = 0; f < 5; ++f) lights->update(1.0 / 60);  // the fifth measures
    EXPECT_EQ(light(first), 0.42);
    EXPECT_EQ(light(second), 0.77);
}

}  // namespace
}  // namespace rendering_testing
