/*
 * Builds and tears down the scene that the render tests share, and turns what it draws into pixels
 * that can be compared or saved. SetUp goes from the window to the GL context, the atlases, the
 * shared game object and finally the engine with its systems, since each step uses the earlier
 * ones; TearDown releases them with the window last. In between, a test places sprites and
 * cameras, calls frame, and compares pixels read from the window with texels looked up in the
 * atlas image. Pixel rows count from the bottom until writePng flips them.
 */
#include "RenderScene.h"

#include "LitLevel.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TransformSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/layers/LayerSettings.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "runtime/Assets.h"

#include <stb/stb_image_write.h>

namespace rendering_testing {

using namespace tarnwick::engine;
using namespace tarnwick::engine::rendering;
using runtime::Ref;
using runtime::Value;

std::array<int, 4> Pixels::at(int x, int y) const {
    // Four bytes a pixel, rows without gaps: in a picture 320 wide, (5, 2) starts at byte (2 * 320
    // + 5) * 4 = 2580. The coordinates are not checked, so they must lie inside the picture.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Pixels readPixels(int width, int height) {
    Pixels p;
    p.width = width;
    p.height = height;
    p.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Rows must be packed without padding, because the buffer is sized for exactly width * height
    // * 4 bytes and Pixels::at computes its offsets that way.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    return p;
}

std::filesystem::path savePixels(const std::string& name, const Pixels& pixels) {
    const std::filesystem::path dir = RENDERING_PICTURES_DIR;
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / (name + ".png");
    writePng(file, pixels);
    return file;
}

// PNG rows run from the top and GL rows from the bottom, so row y goes to height - 1 - y: of 240
// rows, row 0 lands in row 239. The given pixels stay unchanged.
void writePng(const std::filesystem::path& file, const Pixels& pixels) {
    std::vector<std::uint8_t> flipped(pixels.rgba.size());
    const std::size_t row = static_cast<std::size_t>(pixels.width) * 4;
    for (int y = 0; y < pixels.height; ++y)
        std::copy_n(pixels.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(pixels.height - 1 - y) * row));
    stbi_write_png(file.string().c_str(), pixels.width, pixels.height, 4, flipped.data(), static_cast<int>(row));
}

// The video driver is chosen before the application is made, and the last argument of setenv keeps
// a value already set in the environment.
void RenderScene::SetUp() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::WindowConfig config;
    config.width = kWidth;
    config.height = kHeight;
    config.frameRate = 0;
    const char* argv[] = {"engine_rendering_tests"};
    app = std::make_unique<platform::Application>(1, argv, config, &clock);
    app->pumpEvents();
    // The asset root is global to the process, so the old one is kept for TearDown to put back.
    previousRoot_ = runtime::assets::root();
    runtime::assets::setRoot(std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets");

    core::registerCoreClasses();
    registerSpriteClasses();
    registerRenderSystemClasses();
    context = std::make_unique<RenderingContext>(kWidth, kHeight);
    context->init();
    sheets = std::make_unique<SpritesheetManager>(game, *context);
    // texel keeps its own list of these three names; a sheet added here must be added there too
    // before its texels can be looked up.
    for (const char* name : {"tiles", "characters", "lights"}) {
        auto entry = runtime::newRecord();
        entry->set("bitmap", std::string("assets/spritesheets/") + name + ".png");
        entry->set("definitions", std::string("assets/spritesheets/") + name + ".xml");
        entry->set("pixelDensity", 64);
        entry->set("mipmap", false);
        sheets->addSpriteSheet(name, Value(entry));
    }
    game.w = kWidth;
    game.h = kHeight;
    game.context = context.get();
    game.sheets = sheets.get();
    // No system class is given for the line-of-sight layer; a test that wants one sets it in the
    // layer's record and calls the renderer's init again.
    game.layers = LayerSettings::createGameTables(nullptr).layerDefinitions;

    engine = runtime::make<ecs::core::Engine>();
    game.engine = engine.get();
    auto cameraSystem = runtime::make<CameraSystem>();
    auto renderSystem = runtime::make<RenderSystem>();
    engine->addSystem(runtime::make<core::TransformSystem>().get(), 19, &game);
    engine->addSystem(cameraSystem.get(), 14, &game);
    engine->addSystem(renderSystem.get(), 15, &game);
    // Plain pointers: the engine keeps the systems alive once the local references end, so these
    // are valid only until TearDown removes the systems.
    cameras = cameraSystem.get();
    renderer = renderSystem.get();
    cameras->init();
    renderer->init();
}

// Entities and systems go while the sheets and the context still exist, the sheets go before the
// context that made their textures, and the application that owns the window goes last.
void RenderScene::TearDown() {
    engine->removeAllEntities();
    engine->removeAllSystems();
    engine = nullptr;
    ecs::core::Entity::clearEntityPools();
    sheets->destroy();
    sheets.reset();
    context->destroy();
    context.reset();
    runtime::assets::setRoot(previousRoot_);
    app.reset();
}

Ref<ecs::core::Entity> RenderScene::sprite(const char* sheet, int frame, int layer, double x, double y, double scale,
                                           int zIndex) {
    return spriteEntity(sheet, frame, layer, x, y, scale, zIndex);
}

// The record names an animated sprite instead of a frame; the test starts a motion itself with
// play, after which the layer steps it.
Ref<ecs::core::Entity> RenderScene::animatedSprite(const char* sheet, const char* name, int layer, double x, double y) {
    auto e = ecs::core::Entity::construct();
    auto t = Component::create<core::TransformComponent>();
    t->localPositionFromValues(x, y);
    e->add(t);
    auto d = runtime::newRecord();
    d->set("sheet", sheet);
    d->set("layer", layer);
    d->set("name", name);
    e->add(Component::create<SpriteComponent>(Value(d)));
    return e;
}

// The scale is window pixels per world unit: at 64, the 320 pixel window shows 5 units, 2.5 to
// each side of x. Position and scale are set before the entity joins the engine, which then keeps
// the returned component alive.
CameraComponent& RenderScene::addCamera(const std::vector<int>& layers, double x, double y, double scale, int depth) {
    Ref<ecs::core::Entity> e = cameras->createDefaultWorldCamera(layers, depth);
    auto* t = e->get<core::TransformComponent>();
    t->localPositionFromValues(x, y);
    t->localScaleFromValues(scale, scale);
    engine->addEntity(e.get());
    return *e->get<CameraComponent>();
}

void RenderScene::frame(double dt) { engine->update(dt); }

std::array<int, 4> RenderScene::texel(const char* sheet, int frame, double cx, double cy, int px, int py) const {
    // Static, so each atlas image is loaded at its first use and kept for the later tests of the
    // process.
    static std::shared_ptr<Image> images[3];
    static const char* names[3] = {"tiles", "characters", "lights"};
    // The search has no end check: the sheet must be one of the three names.
    int which = 0;
    while (std::string(names[which]) != sheet) ++which;
    if (!images[which]) images[which] = Image::load(std::string("assets/spritesheets/") + sheet + ".png");
    const Image& image = *images[which];
    const Rectangle& r = sheets->getSheet(sheet)->rectangles[static_cast<std::size_t>(frame)];
    // Left and top edges of the sprite in window pixels. A 64 x 64 frame centred at (160, 120) has
    // left 128 and top 152.
    const double left = cx - r.width / 2;
    const double top = cy + r.height / 2;
    // The half samples the pixel's centre. With those edges, pixel (160, 120) gives column
    // floor(160.5 - 128) = 32 and row floor(152 - 120.5) = 31 of the frame; the row is measured
    // down from the top because image rows grow downwards while window y grows upwards.
    const int col = static_cast<int>(r.x) + static_cast<int>(std::floor(px + 0.5 - left));
    const int row = static_cast<int>(r.y) + static_cast<int>(std::floor(top - (py + 0.5)));
    const std::size_t i = (static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width()) + static_cast<std::size_t>(col)) * 4;
    const auto& p = image.pixels();
    return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}

}  // namespace rendering_testing
