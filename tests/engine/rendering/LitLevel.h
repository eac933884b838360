// A lit level for the lighting tests and the lit-frame benchmark: a floor of tiles with rugs,
// brick walls round the view and concrete walls between rooms, 30 characters and 30 lights,
// seen by a world camera that draws into its frame buffer and height map and a lights camera
// whose hook composes the lit picture into the window. The view is `width` × `height` window
// pixels at 32 pixels a game unit, centred on the origin.
//
// The shell's stand-in must hand out the context, the stage size and the spritesheet manager
// with the "tiles", "characters" and "lights" atlases (pixel density 64).
#pragma once

#include <string>

#include "ecs/Ecs.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/layers/LightmapLightingSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "support/TestServices.h"

namespace tarnwick::engine::rendering {
class CameraSystem;
}

namespace rendering_testing {

// An entity with a transform at (x, y) and a manual sprite of the atlas's frame; not yet in an
// engine.
inline runtime::Ref<ecs::core::Entity> spriteEntity(const char* sheet, int frame, int layer, double x, double y,
                                                    double scale = 1, int zIndex = 0, double alpha = 1) {
    auto e = ecs::core::Entity::construct();
    auto t = tarnwick::engine::Component::create<tarnwick::engine::core::TransformComponent>();
    t->localPositionFromValues(x, y);
    t->zIndex = zIndex;
    e->add(t);
    auto d = runtime::newRecord();
    d->set("sheet", sheet);
    d->set("layer", layer);
    d->set("manual", true);
    d->set("name", std::to_string(frame));
    d->set("scale", scale);
    if (alpha != 1) d->set("alpha", alpha);
    e->add(tarnwick::engine::Component::create<tarnwick::engine::rendering::SpriteComponent>(runtime::Value(d)));
    return e;
}

struct LitLevel {
    static constexpr int kFloor = 1, kFloorObjects = 2, kObjects = 3, kLighting = 5;
    static constexpr double kZoom = 32;

    LitLevel(ecs::core::Engine& engine, tarnwick::engine::rendering::CameraSystem& cameras,
             tarnwick::engine::GameServices& game, int width, int height);

    int quads = 0;   // tiles and characters
    int lights = 0;  // light sprites
    runtime::Ref<tarnwick::engine::rendering::LightmapLightingSystem> lighting;
    tarnwick::engine::rendering::CameraComponent* world = nullptr;
    tarnwick::engine::rendering::CameraComponent* lightsCamera = nullptr;
};

}  // namespace rendering_testing
