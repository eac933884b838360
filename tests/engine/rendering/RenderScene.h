// A scene for the camera and render tests on the offscreen GL window: the shell's stand-in
// (TestGame), a rendering context, the generated atlases in a spritesheet manager, an engine
// with the transform, camera and render systems, and helpers to place sprites, read the
// window back and save what was drawn as a PNG under the build folder.
#pragma once

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RenderTestGame.h"
#include "ecs/Ecs.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "platform/Application.h"
#include "platform/Clock.h"

namespace tarnwick::engine::rendering {
class CameraComponent;
class CameraSystem;
class Image;
class RenderingContext;
class RenderSystem;
class SpriteComponent;
class SpritesheetManager;
}  // namespace tarnwick::engine::rendering

namespace rendering_testing {

// RGBA pixels, rows from the bottom (as GL reads them).
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    std::array<int, 4> at(int x, int y) const;  // x from the left, y from the bottom
};

// The bound read framebuffer's pixels.
Pixels readPixels(int width, int height);
// <build>/tests/engine/rendering/pictures/<name>.png, top row first.
std::filesystem::path savePixels(const std::string& name, const Pixels& pixels);
void writePng(const std::filesystem::path& file, const Pixels& pixels);

class RenderScene : public testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override;
    void TearDown() override;

    // An entity with a transform at (x, y) and a sprite of the atlas; a manual sprite of
    // frame `frame` when `animation` is empty. Not yet in the engine.
    runtime::Ref<ecs::core::Entity> sprite(const char* sheet, int frame, int layer, double x, double y,
                                           double scale = 1, int zIndex = 0);
    runtime::Ref<ecs::core::Entity> animatedSprite(const char* sheet, const char* name, int layer, double x,
                                                   double y);
    // A default world camera drawing `layers`, at (x, y) with zoom `scale`, in the engine.
    tarnwick::engine::rendering::CameraComponent& addCamera(const std::vector<int>& layers, double x, double y,
                                                            double scale, int depth = 0);
    // One engine update of `dt` seconds.
    void frame(double dt = 1.0 / 60);
    Pixels window() { return readPixels(kWidth, kHeight); }
    // The atlas texel shown at window pixel (px, py) by a 1:1 sprite of `frame` centred at
    // window point (cx, cy) (untrimmed frames).
    std::array<int, 4> texel(const char* sheet, int frame, double cx, double cy, int px, int py) const;

    platform::ManualClock clock;
    std::unique_ptr<platform::Application> app;
    TestGame game;
    std::unique_ptr<tarnwick::engine::rendering::RenderingContext> context;
    std::unique_ptr<tarnwick::engine::rendering::SpritesheetManager> sheets;  // pinned: deleted by its owner
    runtime::Ref<ecs::core::Engine> engine;
    tarnwick::engine::rendering::CameraSystem* cameras = nullptr;
    tarnwick::engine::rendering::RenderSystem* renderer = nullptr;

private:
    std::filesystem::path previousRoot_;
};

}  // namespace rendering_testing
