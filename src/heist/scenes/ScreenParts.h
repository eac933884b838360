// What the title and the city map share in wiring their screens from definitions: the first
// child of a tag, the spawned "uiCamera" as the screen camera, and click callbacks.
#pragma once

#include <functional>

#include "ecs/core/Entity.h"
#include "engine/Scene.h"
#include "ecs/fwd.h"
#include "engine/fwd.h"
#include "geom/Vec2.h"
#include "runtime/Value.h"

namespace vesker::scenes {

// The first descendant with the tag, or null (also for a null entity).
ecs::core::Entity* firstTagged(ecs::core::Entity* entity, const char* tag);
// Spawns "uiCamera" and makes its camera the camera system's screen camera (when both exist).
void useScreenCamera(tarnwick::engine::Game& game);
// The screen camera's virtual width and height (0 without a screen camera); y grows downward.
geom::Vec2 screenSize(ecs::core::Engine& engine);
// Places the entity at the world position; nothing without a transform.
void placeAt(ecs::core::Entity* entity, double x, double y);
// A click callback value running the action (the clicked entity is ignored).
runtime::Value clickCallback(std::function<void()> action);
// Sets the entity's clickable callback; nothing without a clickable.
void setClickCallback(ecs::core::Entity* entity, std::function<void()> action);
// The run of systems the title and the city map both update, newly made, in frame order: the
// spawner and the pointer systems through the music director. Each screen adds its own around it.
tarnwick::engine::Scene::Systems menuScreenSystems();

}  // namespace vesker::scenes
