// The game's test level (assets/maps/testlevel) as a scene of its own, for the tests and the
// benchmark: its tile sheet and character atlases, the AI files of assets/ai, a guard who
// walks the patrol of the guard brain, a crew member the pointer selects with a primary click
// and orders with secondary clicks (the command system), and a swinging door in the gap
// between the rooms (TestLevelDoors.h) that the crew can lock with the key or pick. A secondary click on the selected crew member opens
// its action ring; off-screen alerts and info labels run as in a level. The world camera
// shows the whole level.
//
// The shell around it needs the game's layer tables (`Game::worldLayers`, `screenLayers`,
// `layerDefinitions`); the scene loads its own entity definitions into the game's table.
#pragma once

#include "ecs/core/Entity.h"
#include "engine/Scene.h"
#include "geom/Vec2.h"

namespace tarnwick::engine::control {
class ClickAndSelectSystem;
}
namespace tarnwick::engine::rendering {
class CameraComponent;
}
namespace tarnwick::engine::tiled {
class TileMap;
}

namespace app_testing {

class TestLevelScene : public tarnwick::engine::Scene {
    QUENDREL_CLASS(TestLevelScene)
public:
    static constexpr double pixelsPerUnit = 26;  // the camera's zoom: the 12 × 9 level fits 320 × 240
    static constexpr geom::Vec2 crewStart{4.5, -6.5};
    static constexpr geom::Vec2 doorAt{6.5, -5};  // in the gap of the wall between the rooms

    Systems getSystems() override;
    // The level's systems without the heist steps' stand-ins, for a scene that brings the heist's
    // own systems in their place.
    Systems systemsWithoutStepStandIns();
    ComponentClasses getComponents() override;
    void loadAssets() override;
    void createEntities() override;
    void preCreateEntities() override;

    // The window pixel (x from the left, y from the top) that shows the world point.
    geom::Vec2 screenPoint(const geom::Vec2& world);

    runtime::Ref<tarnwick::engine::tiled::TileMap> map;
    ecs::core::Entity* guard = nullptr;
    ecs::core::Entity* crew = nullptr;
    ecs::core::Entity* door = nullptr;  // its gate, the child "doorLock", offers the door actions
    tarnwick::engine::control::ClickAndSelectSystem* selection = nullptr;
};

}  // namespace app_testing
