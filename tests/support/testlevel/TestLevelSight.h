// The sight of the test level, as a level scene would set it up: the sight, light-level,
// fog-of-war and fog-renderer systems; the light buffers made at map build and measured in
// the world camera's after-render hook; a render-to-texture camera whose picture the fog
// renderer composes through the fog shader once `showFog` is called;
// and the level's ray-target corners, a sentry, a security camera relaying to the
// patrolling guard, and sight on the guard and the crew member.
//
// Lights: the left room and the door are lit, the right room's lower half is dark. The
// sentry stands in the right room looking at the door; the camera hangs in the right room's
// upper corner.
#pragma once

#include "engine/Scene.h"
#include "geom/Vec2.h"

namespace tarnwick::engine {
class Game;
}
namespace tarnwick::engine::rendering {
class CameraComponent;
}

namespace app_testing {

class TestLevelScene;

namespace sight {

inline constexpr geom::Vec2 sentryPost{10.5, -5};
inline constexpr geom::Vec2 cameraMount{10.5, -1.5};

void addSystems(tarnwick::engine::Scene::Systems& systems);
void addComponents(tarnwick::engine::Scene::ComponentClasses& classes);
void loadDefinitions(tarnwick::engine::Game& game);
// After the map is loaded and the guard and crew member exist.
void createSight(TestLevelScene& scene);
// The camera whose picture the fog renderer composes.
tarnwick::engine::rendering::CameraComponent* fogCamera(TestLevelScene& scene);
// Composes the fog image onto the window from the next frame on (off by default, so the
// level's other pictures show the world as the world camera draws it).
void showFog(TestLevelScene& scene);
// The level's lights (drawn by the world camera too, so off by default like the fog image).
void addLights(TestLevelScene& scene);

}  // namespace sight
}  // namespace app_testing
