// Scenes drawn by the render system and read back from the offscreen window: layers and
// their sort rules, culling per camera, black bars, render targets, lighting, the per-frame
// bookkeeping of layers and hooks.
#include <gtest/gtest.h>

#include "RenderScene.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/CameraComponent.h"
#include "engine/rendering/CameraSystem.h"
#include "engine/rendering/FrameBuffer.h"
#include "engine/rendering/Layer.h"
#include "engine/rendering/LayerSettings.h"
#include "engine/rendering/LightmapLightingSystem.h"
#include "engine/rendering/RenderSystem.h"
#include "engine/rendering/SpriteComponent.h"
#include "engine/rendering/Texture.h"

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
        tarnwick::engine::rendering::LayerSettings::of(game.layerDefinitions.get(), index)->set("ySort", true);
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

}  // namespace
