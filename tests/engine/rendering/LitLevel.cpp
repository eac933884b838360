/*
 * Builds a fixed lit scene in the caller's engine: sprites first, then two cameras, then the links
 * between them and the lighting system. Nothing is random, so one view size gives the same scene
 * each time, as a comparison with a stored picture needs. The world camera draws floor, rugs,
 * walls and characters into its texture; the lights camera adds up the light sprites, and its hook
 * passes control to the lighting system, which is given the world camera as mainCamera.
 */
#include "LitLevel.h"

#include <cmath>
#include <string>

#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"

namespace rendering_testing {

using namespace tarnwick::engine;
using namespace tarnwick::engine::rendering;
using runtime::Ref;
using runtime::Value;

namespace {

constexpr int kWood = 0, kTile = 1, kCarpet = 2, kBrick = 3, kConcrete = 4;

void addSprite(ecs::core::Engine& engine, const char* sheet, int frame, int layer, double x, double y,
               double scale = 1, double alpha = 1) {
    engine.addEntity(spriteEntity(sheet, frame, layer, x, y, scale, 0, alpha).get());
}

// The reference points into the entity, which the engine must keep: the local Ref ends with this
// function.
CameraComponent& camera(ecs::core::Engine& engine, CameraSystem& cameras, std::vector<int> layers, int depth) {
    Ref<ecs::core::Entity> e = cameras.createDefaultWorldCamera(layers, depth);
    e->get<core::TransformComponent>()->localScaleFromValues(LitLevel::kZoom, LitLevel::kZoom);
    engine.addEntity(e.get());
    return *e->get<CameraComponent>();
}

}  // namespace

LitLevel::LitLevel(ecs::core::Engine& engine, CameraSystem& cameras, GameServices& game, int width, int height) {
    lighting = runtime::make<LightmapLightingSystem>();
    engine.addSystem(lighting.get(), lighting->getSystemPriority(), &game);
    lighting->init();
    const int columns = static_cast<int>(std::ceil(width / kZoom)), rows = static_cast<int>(std::ceil(height / kZoom));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // Tile centres, symmetric about the origin: 40 columns run from -19.5 to 19.5.
            const double x = column - columns * 0.5 + 0.5, y = row - rows * 0.5 + 0.5;
            const bool border = row == 0 || column == 0 || row == rows - 1 || column == columns - 1;
            // Doorways break the walls: column 8 is open at rows 3 and 9, row 6 at columns 4 and
            // 12. The border test closes such gaps at the view's edge.
            const bool wall = column % 8 == 0 ? row % 6 != 3 : row % 6 == 0 && column % 8 != 4;
            addSprite(engine, "tiles", (row / 6 + column / 8) % 2 ? kWood : kTile, kFloor, x, y);
            ++quads;
            if (border || wall) {
                addSprite(engine, "tiles", border ? kBrick : kConcrete, kObjects, x, y);
                ++quads;
            } else if ((row + column) % 3 == 0) {
                addSprite(engine, "tiles", kCarpet, kFloorObjects, x, y, 0.5, 0.8);
                ++quads;
            }
        }
    for (int i = 0; i < 30; ++i) {
        // Ten to a row, three rows: with 40 columns x runs from -18 to 18 in steps of 4.
        const double x = (i % 10 - 4.5) * columns / 10.0, y = (i / 10 - 1) * rows / 3.5;
        addSprite(engine, "characters", i % 10, kObjects, x + 0.3, y - 0.4);
        ++quads;
        // Four to eight units across in a view 40 units wide; as much smaller in a smaller view.
        addSprite(engine, "lights", i % 2, kLighting, x, y, (2 + i % 3) * columns / 40.0, 0.6 + 0.1 * (i % 4));
        ++lights;
    }
    world = &camera(engine, cameras, {kFloor, kFloorObjects, kObjects}, 0);
    world->renderToTexture = world->renderHeightmap = true;
    lightsCamera = &camera(engine, cameras, {kLighting}, 1);
    lightsCamera->renderToTexture = true;
    lightsCamera->backgroundColor = 0x404040;  // the ambient light
    lightsCamera->blendDst = 1;                // lights add up (GL_ONE)
    LightmapLightingSystem* system = lighting.get();
    // The hook holds a plain pointer, so it must not run once the system is gone.
    lightsCamera->afterRender = [system](CameraComponent& c) { system->afterRender(c); };
    lighting->mainCamera = Ref<CameraComponent>(world);
}

}  // namespace rendering_testing
