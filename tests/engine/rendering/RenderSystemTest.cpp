// Scenes drawn by the render system and read back from the offscreen window: layers and
// their sort rules, culling per camera, black bars, render targets, lighting, the per-frame
// bookkeeping of layers and hooks, and the memory of many headless frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "RenderScene.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/gpu/FrameBuffer.h"
#include "engine/rendering/gpu/Texture.h"
#include "engine/rendering/layers/Layer.h"
#include "engine/rendering/layers/LayerSettings.h"
#include "engine/rendering/layers/LightmapLightingSystem.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "platform/Process.h"
#include "runtime/Reflect.h"
#include "runtime/Sanitizers.h"
#include "runtime/Trace.h"

using namespace rendering_testing;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::rendering::CameraComponent;
using tarnwick::engine::rendering::Layer;
using tarnwick::engine::rendering::LightmapLightingSystem;
using tarnwick::engine::rendering::SpriteComponent;

namespace {

// Frames of the tiles atlas, in definition order.
constexpr int WOOD = 0, TILE = 1, CARPET = 2, BRICK = 3, CONCRETE = 4;
// Layers of the game's table used here.
constexpr int FLOOR = 1, OBJECTS = 3, OVERHEAD = 4, LIGHTING = 5, IN_GAME_UI = 6;

void expectNear(const std::array<int, 4>& got, const std::array<int, 4>& want, int tolerance, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], tolerance) << what << ", channel " << i;
}

class RenderSystemTest : public RenderScene {
protected:
    // The window pixel of world point (x, y) for a camera at the origin with zoom 64.
    static int px(double x) { return static_cast<int>(kWidth / 2 + x * 64); }
    static int py(double y) { return static_cast<int>(kHeight / 2 + y * 64); }
    Layer* layer(int index) { return dynamic_cast<Layer*>(renderer->findLayer(index)); }
    // The window pixel (x, y) shows the tile frame centred at world (cx, cy).
    void expectTile(const Pixels& p, int frame, double cx, double cy, int x, int y, const char* what) {
        expectNear(p.at(x, y), texel("tiles", frame, kWidth / 2.0 + cx * 64, kHeight / 2.0 + cy * 64, x, y), 1, what);
    }
    void sortByY(int index) {
        tarnwick::engine::rendering::LayerSettings::of(game.layers.get(), index)->set("ySort", true);
    }
    void clearWindowRed() {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    Ref<Entity> add(Ref<Entity> e) {
        engine->addEntity(e.get());
        return e;
    }
};

TEST_F(RenderSystemTest, LayersDrawInTheCamerasOrderWithTheirSortRules) {
    sortByY(OVERHEAD);  // no layer of the game sorts by y
    add(sprite("tiles", BRICK, OBJECTS, 1.0, 1.0));  // added first, drawn over the floor
    add(sprite("tiles", CARPET, FLOOR, -1.5, 1.0));
    add(sprite("tiles", CONCRETE, FLOOR, 1.5, 1.0));
    add(sprite("tiles", WOOD, OBJECTS, -0.25, 0.25));
    add(sprite("tiles", TILE, OBJECTS, 0.25, 0.25));  // list order: covers the wood
    add(sprite("tiles", CONCRETE, OVERHEAD, -1.5, -0.75));
    add(sprite("tiles", CARPET, OVERHEAD, -1.25, -1.25));  // lower y: drawn first
    add(sprite("tiles", WOOD, IN_GAME_UI, 1.25, -1.0, 1, 5));
    add(sprite("tiles", BRICK, IN_GAME_UI, 1.75, -1.0, 1, 1));  // lower z: drawn first
    addCamera({0, 1, 2, 100, 3, 8, 4, 5, 6}, 0, 0, 64);
    frame();
    const Pixels p = window();
    savePixels("layers", p);
    expectTile(p, CARPET, -1.5, 1.0, px(-1.5), py(1.0), "floor");
    expectTile(p, BRICK, 1.0, 1.0, px(1.25), py(1.0), "objects over floor");
    expectTile(p, CONCRETE, 1.5, 1.0, px(1.75), py(1.0), "floor beside");
    expectTile(p, TILE, 0.25, 0.25, px(0.125), py(0.25), "later node on top");
    expectTile(p, WOOD, -0.25, 0.25, px(-0.5), py(0.25), "earlier node beside");
    expectTile(p, CONCRETE, -1.5, -0.75, px(-1.375), py(-1.0), "higher y on top");
    expectTile(p, WOOD, 1.25, -1.0, px(1.5), py(-1.0), "higher z on top");
    expectTile(p, BRICK, 1.75, -1.0, px(2.0), py(-1.0), "lower z beside");
    expectNear(p.at(2, 2), {0, 0, 0, 255}, 0, "background");
}

// A sprite whose sheet was never loaded is not drawn; the first one of each such sheet is
// named in one line, with its sheet, and the window stays as it was.
TEST_F(RenderSystemTest, ASpriteOfASheetNeverLoadedIsNamedOnceAndNotDrawn) {
    addCamera({OBJECTS}, 0, 0, 64);
    runtime::trace::Capture trace;
    auto lamp = sprite("nowhere", 0, OBJECTS, 0, 0);
    lamp->name = "lost lamp";
    add(lamp);
    add(sprite("nowhere", 1, OBJECTS, 0.5, 0));  // the same sheet: no second line
    add(sprite("elsewhere", 0, OBJECTS, -0.5, 0));
    add(sprite("tiles", WOOD, OBJECTS, 2, 2));  // loaded: drawn, no line
    frame();
    ASSERT_EQ(trace.lines().size(), 2u) << trace.text();
    EXPECT_EQ(trace.lines()[0].message,
              "WARNING: RenderSystem: no sprite sheet \"nowhere\" is loaded, so the entity \"lost lamp\" and every "
              "other sprite of that sheet are not drawn");
    EXPECT_TRUE(trace.contains("\"elsewhere\"")) << trace.text();
    EXPECT_EQ(window().at(px(0), py(0)), (std::array<int, 4>{0, 0, 0, 255})) << "nothing drawn where the lamp stands";
}

// The layer writes `culled` at each test and what it was before into `previouslyCulled`,
// both read here by name; a frame without a test leaves both.
TEST_F(RenderSystemTest, ASpriteOutsideTheCullRectangleIsNotDrawnUntilTheCameraMoves) {
    // Origin 5.6 lies beyond the view's 2.5 plus the margin of 3; eight times as wide, the
    // quad would still reach into the view.
    auto big = add(sprite("tiles", WOOD, FLOOR, 5.6, 0, 8));
    CameraComponent& camera = addCamera({FLOOR}, 0, 0, 64);
    const Value sprite(big->get<SpriteComponent>());
    const auto flags = [&] {
        return std::pair{runtime::getField(sprite, "culled"), runtime::getField(sprite, "previouslyCulled")};
    };
    frame();
    EXPECT_EQ(flags(), std::pair(Value(true), Value(false)));
    expectNear(window().at(kWidth - 5, kHeight / 2), {0, 0, 0, 255}, 0, "culled");
    camera.transform->localPositionFromValues(0.25, 0);
    frame();
    EXPECT_EQ(flags(), std::pair(Value(false), Value(true)));
    const Pixels p = window();
    savePixels("culling-uncovered", p);
    EXPECT_NE(p.at(kWidth - 5, kHeight / 2), (std::array<int, 4>{0, 0, 0, 255}));
    frame();
    EXPECT_EQ(flags(), std::pair(Value(false), Value(true))) << "nothing moved: no test";
    camera.transform->localPositionFromValues(0.3, 0);
    frame();
    EXPECT_EQ(flags(), std::pair(Value(false), Value(false))) << "tested again, inside both times";
}

TEST_F(RenderSystemTest, AStillSceneMakesNoCullTests) {
    for (int i = 0; i < 10; ++i) add(sprite("tiles", i % 5, FLOOR, -2 + 0.5 * i, 0));
    add(sprite("tiles", WOOD, IN_GAME_UI, 0, 0));  // no culling on this layer
    CameraComponent& camera = addCamera({FLOOR, IN_GAME_UI}, 0, 0, 64);
    frame();
    const long long first = Layer::cullTests;
    frame();
    frame();
    EXPECT_EQ(Layer::cullTests, first);
    layer(FLOOR)->entries()[3].node->transform->translateWithValues(0.1, 0);
    frame();
    EXPECT_EQ(Layer::cullTests, first + 1);  // only the sprite that moved
    // Marked moved where it stands, as a camera rig's position limiter marks it every frame.
    camera.transform->set_localHasChanged(true);
    frame();
    EXPECT_EQ(Layer::cullTests, first + 1) << "a camera marked moved in place sees what it saw";
    EXPECT_FALSE(camera.transform->transformChangedDuringCurrentFrame);
    camera.transform->translateWithValues(0.1, 0);
    frame();
    EXPECT_EQ(Layer::cullTests, first + 11);  // every culled layer's sprite, once
}

TEST_F(RenderSystemTest, EachCameraCullsForItself) {
    auto s = add(sprite("tiles", CARPET, FLOOR, 0, 0));
    CameraComponent& away = addCamera({FLOOR}, 100, 0, 64, 0);  // draws first, into a texture
    away.renderToTexture = true;
    addCamera({FLOOR}, 0, 0, 64, 1);
    frame();
    frame();
    const long long before = Layer::cullTests;
    s->get<TransformComponent>()->localPositionFromValues(0.5, 0);  // still in the near view
    frame();
    EXPECT_EQ(Layer::cullTests, before + 2);  // once per camera
    const Pixels p = window();
    savePixels("cull-per-camera", p);
    expectTile(p, CARPET, 0.5, 0, px(0.5), py(0), "the near camera draws the moved sprite");
    auto far = away.frameBuffer->readPixel(kWidth / 2, kHeight / 2);
    ASSERT_TRUE(far);
    EXPECT_EQ((*far)[0], 0);  // the far camera does not
    EXPECT_EQ(layer(FLOOR)->entries()[0].culledFor & 1u, 1u);
}

TEST_F(RenderSystemTest, ADesignResolutionGetsBlackBars) {
    struct Case {
        const char* name;
        int virtualWidth, virtualHeight;
        bool drawBlackBars;
        std::array<int, 4> left, bottom;  // a pixel in the left bar and one in the bottom bar
    };
    const std::array<int, 4> red{255, 0, 0, 255}, black{0, 0, 0, 255}, blue{0x20, 0x40, 0x80, 255};
    const Case cases[] = {
        {"letterbox", 320, 120, false, blue, black},
        {"pillarbox", 160, 240, false, red, blue},
        {"pillarbox with side bars", 160, 240, true, black, blue},
    };
    add(sprite("tiles", BRICK, FLOOR, 0, 0, 64));  // 64 design pixels
    CameraComponent& camera = addCamera({FLOOR}, 0, 0, 1);
    camera.backgroundColor = 0x204080;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.set_virtualWidth(c.virtualWidth);
        camera.set_virtualHeight(c.virtualHeight);
        camera.resize(kWidth, kHeight);
        camera.setViewPositionAndScale({0, 0}, {1, 1});
        game.drawBlackBars = c.drawBlackBars;
        clearWindowRed();
        frame();
        const Pixels p = window();
        savePixels(std::string("bars-") + c.name, p);
        expectNear(p.at(40, 120), c.left, 0, "left");
        expectNear(p.at(160, 20), c.bottom, 0, "bottom");
        expectNear(p.at(160, 120), texel("tiles", BRICK, 160, 120, 160, 120), 1, "centre");
        expectNear(p.at(160 + 40, 120), blue, 0, "inside the viewport");
    }
}

TEST_F(RenderSystemTest, ARenderToTextureCameraDrawsIntoItsBufferAndCallsItsHookOnce) {
    add(sprite("tiles", CONCRETE, FLOOR, 0, 0));
    CameraComponent& camera = addCamera({FLOOR}, 0, 0, 64);
    camera.renderToTexture = true;
    camera.backgroundColor = 0x00FF00;
    int calls = 0;
    camera.afterRender = [&](CameraComponent& c) {
        ++calls;
        EXPECT_EQ(&c, &camera);
        GLint target = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
        EXPECT_EQ(target, 0);  // the window again
    };
    frame();  // the buffer is made in this update, before the renderer runs
    clearWindowRed();
    frame();
    frame();
    EXPECT_EQ(calls, 3);
    expectNear(window().at(5, 5), {255, 0, 0, 255}, 0, "window untouched");
    auto all = camera.frameBuffer->readAllPixels();
    ASSERT_TRUE(all);
    Pixels p{camera.frameBuffer->get_width(), camera.frameBuffer->get_height(), *all};
    savePixels("render-to-texture", p);
    expectNear(p.at(5, 5), {0, 255, 0, 255}, 0, "background");
    expectTile(p, CONCRETE, 0, 0, px(0.1), py(-0.2), "sprite");
}

TEST_F(RenderSystemTest, TheLightmapLightsTheWorldPicture) {
    auto lighting = runtime::make<LightmapLightingSystem>();
    engine->addSystem(lighting.get(), 16, &game);
    lighting->init();
    add(sprite("tiles", CARPET, FLOOR, -1, 0));
    add(sprite("tiles", CONCRETE, FLOOR, 1, 0));
    add(sprite("lights", 0, LIGHTING, 1, 0));  // the round light, 2 units wide
    CameraComponent& world = addCamera({FLOOR}, 0, 0, 64, 0);
    world.renderToTexture = world.renderHeightmap = true;
    CameraComponent& lights = addCamera({LIGHTING}, 0, 0, 64, 1);
    lights.renderToTexture = true;
    lights.backgroundColor = 0x404040;  // the ambient light
    lights.blendDst = 1;                // lights add up (GL_ONE)
    lights.afterRender = [&](CameraComponent& c) { lighting->afterRender(c); };
    lighting->mainCamera = Ref<CameraComponent>(&world);
    frame();
    frame();
    const Pixels p = window();
    savePixels("lightmap", p);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
    // Away from the light: the world times the ambient light.
    auto dark = texel("tiles", CARPET, px(-1), py(0), px(-1.2), py(0.1));
    auto got = p.at(px(-1.2), py(0.1));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[static_cast<std::size_t>(i)], dark[static_cast<std::size_t>(i)] * 64 / 255, 3) << i;
    // In the light: the ambient plus the light's colour times its alpha.
    auto lit = texel("tiles", CONCRETE, px(1), py(0), px(1), py(0));
    auto light = texel("lights", 0, px(1), py(0), px(1), py(0));
    got = p.at(px(1), py(0));
    for (int i = 0; i < 3; ++i) {
        const double l = std::min(1.0, (64 + light[static_cast<std::size_t>(i)] * light[3] / 255.0) / 255.0);
        EXPECT_NEAR(got[static_cast<std::size_t>(i)], lit[static_cast<std::size_t>(i)] * l, 3) << i;
    }
    EXPECT_GT(got[0], dark[0] * 64 / 255);
}

// The pass is left out while nothing draws into a height map that is already clear, so a
// height-mapped sprite that leaves must still be cleared away once.
TEST_F(RenderSystemTest, TheHeightMapIsClearedOnceAfterItsLastSpriteLeaves) {
    auto entry = runtime::newRecord();
    entry->set("bitmap", "assets/spritesheets/tiles.png");
    entry->set("definitions", "assets/spritesheets/tiles.xml");
    entry->set("heightmap", "assets/spritesheets/characters.png");  // any picture with red in it
    entry->set("pixelDensity", 64);
    entry->set("mipmap", false);
    sheets->addSpriteSheet("raised", Value(entry));
    CameraComponent& world = addCamera({FLOOR}, 0, 0, 64);
    world.renderToTexture = world.renderHeightmap = true;
    auto raised = add(sprite("raised", WOOD, FLOOR, 0, 0));
    frame();
    frame();
    auto heightAt = [&](int x, int y) { return (*world.heightmapFrameBuffer->readPixel(x, y))[0]; };
    int drawn = 0;
    for (int x = px(-0.5); x < px(0.5); x += 4) drawn += heightAt(x, kHeight / 2) != 0;
    ASSERT_GT(drawn, 0) << "the sprite's height map is drawn";
    engine->removeEntity(raised.get());
    frame();
    for (int x = px(-0.5); x < px(0.5); x += 4) EXPECT_EQ(heightAt(x, kHeight / 2), 0) << x;
    frame();
    for (int x = px(-0.5); x < px(0.5); x += 4) EXPECT_EQ(heightAt(x, kHeight / 2), 0) << x;
}

TEST_F(RenderSystemTest, ASpriteThatChangesLayerMovesAndLeavesNothingBehind) {
    auto s = add(sprite("tiles", CARPET, FLOOR, 0, 0));
    add(sprite("tiles", WOOD, OBJECTS, 0.5, 0));
    addCamera({OBJECTS}, 0, 0, 64);  // the floor is not drawn
    frame();
    expectTile(window(), WOOD, 0.5, 0, px(0.25), py(0), "on the floor: not drawn");
    s->get<SpriteComponent>()->layer = OBJECTS;
    frame();  // drawn where it was in this frame, moved at its end
    EXPECT_EQ(layer(FLOOR)->size(), 0);
    EXPECT_EQ(layer(OBJECTS)->size(), 2);
    expectTile(window(), WOOD, 0.5, 0, px(0.25), py(0), "still where it was");
    frame();
    expectTile(window(), CARPET, 0, 0, px(0.25), py(0), "moved: drawn last in its new layer");
    s->get<SpriteComponent>()->layer = FLOOR;  // and back, from a layer that is drawn
    frame();
    frame();
    EXPECT_EQ(layer(FLOOR)->size(), 1);
    EXPECT_EQ(layer(OBJECTS)->size(), 1);
    expectTile(window(), WOOD, 0.5, 0, px(0.25), py(0), "back on the floor");
    engine->removeEntity(s.get());
    EXPECT_EQ(layer(OBJECTS)->size(), 1);
    EXPECT_EQ(layer(FLOOR)->size(), 0);
}

TEST_F(RenderSystemTest, TheLayerStepsEnabledAnimationsAndSkipsWhatIsNotDrawn) {
    auto walker = add(animatedSprite("characters", "guard", OBJECTS, 0, 0));
    auto faded = add(animatedSprite("characters", "guard", OBJECTS, 1, 0));
    auto off = add(animatedSprite("characters", "guard", OBJECTS, -1, 0));
    addCamera({OBJECTS}, 0, 0, 64);
    for (auto* e : {walker.get(), faded.get(), off.get()}) e->get<SpriteComponent>()->play("walk");
    faded->get<SpriteComponent>()->set_alpha(0);
    off->get<SpriteComponent>()->set_enabled(false);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        off->get<TransformComponent>()->translateWithValues(0, 0);
        frame(1.0 / 15);
        seen.push_back(walker->get<SpriteComponent>()->get_indice());
        EXPECT_FALSE(off->get<TransformComponent>()->transformChangedDuringCurrentFrame);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(faded->get<SpriteComponent>()->get_indice(), walker->get<SpriteComponent>()->get_indice());
    const int offFrame = off->get<SpriteComponent>()->get_indice();
    frame(1.0 / 15);
    EXPECT_EQ(off->get<SpriteComponent>()->get_indice(), offFrame);
    const Pixels p = window();
    savePixels("animation", p);
    for (int x : {px(1), px(-1)}) expectNear(p.at(x, py(0)), {0, 0, 0, 255}, 0, "not drawn");
}

TEST_F(RenderSystemTest, AHiddenLayerAndAnUnlistedLayerDrawNothingAndBlendingIsRestored) {
    add(sprite("tiles", CARPET, FLOOR, 0, 0));
    add(sprite("tiles", WOOD, OBJECTS, 1, 0));
    addCamera({FLOOR, 9}, 0, 0, 64);  // 9: neither a layer nor settings
    layer(FLOOR)->visible = false;
    for (bool blend : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "blend " << (blend ? "true" : "false"));
        if (blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        frame();
        EXPECT_EQ(glIsEnabled(GL_BLEND), blend ? GL_TRUE : GL_FALSE);
    }
    const Pixels p = window();
    expectNear(p.at(px(0), py(0)), {0, 0, 0, 255}, 0, "hidden layer");
    expectNear(p.at(px(1), py(0)), {0, 0, 0, 255}, 0, "unlisted layer");
}

// Headless, a swap shows nothing and sends nothing to the GPU: unless the frame is flushed, the
// GL driver keeps every frame's queued draws and their buffers (some 40 KB a frame here).
TEST_F(RenderSystemTest, HeadlessFramesLeaveNoMemoryBehind) {
#if defined(QUENDREL_ADDRESS_SANITIZER)
    // The address sanitizer keeps freed memory in quarantine, so the resident size grows with
    // every allocation and says nothing about what the driver keeps.
    GTEST_SKIP() << "resident size is not measured under the address sanitizer";
#endif
    for (int i = 0; i < 40; ++i) add(sprite("tiles", i % 5, FLOOR, -2 + 0.1 * i, 0.05 * i));
    addCamera({FLOOR}, 0, 0, 64);
    auto shownFrames = [&](int n) {
        for (int i = 0; i < n; ++i) frame(), app->runFrame();
    };
    shownFrames(50);  // the driver's own working memory
    const auto before = static_cast<double>(platform::residentBytes());
    constexpr int kFrames = 500;  // a kept frame would grow it by some 20 MB; the driver's own noise is a few MB
    shownFrames(kFrames);
    const double growth = static_cast<double>(platform::residentBytes()) - before;
    EXPECT_LT(growth, 8.0 * 1024 * 1024) << growth / kFrames << " bytes a frame";
}

}  // namespace
