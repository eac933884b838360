// The doors of the test level, as a level sets them up: the entrance and open/close systems,
// the door content (assets/definitions/DoorEntityDefinitions.hx and the "doors" sheet) and a
// swinging door in the two-tile gap of the wall between the rooms, its leaf along y. It starts
// unlocked and its key is "grayKey"; its leaf lets sight through, so the level's sight
// through the doorway stays as it was.
#pragma once

#include "engine/Scene.h"
#include "runtime/Objects.h"

namespace tarnwick::engine {
class Game;
}

namespace app_testing {

class TestLevelScene;

namespace doors {

void addSystems(tarnwick::engine::Scene::Systems& systems);
void addComponents(tarnwick::engine::Scene::ComponentClasses& classes);
// The door definitions and the "doors" sheet's entry in the level's sheet table.
void loadDefinitions(tarnwick::engine::Game& game, runtime::Record& sheets);
// After the map is loaded: the door entity is named "door", its gate "doorLock".
void createDoor(TestLevelScene& scene);

}  // namespace doors
}  // namespace app_testing
