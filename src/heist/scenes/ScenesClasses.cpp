#include "heist/scenes/ScenesClasses.h"

#include "heist/mechanics/AlarmSystem.h"
#include "heist/mechanics/CircuitSystem.h"
#include "heist/mechanics/VehicleSystem.h"
#include "heist/mechanics/WeaponSystem.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/navigation/EntranceOpenCloseSystem.h"
#include "heist/navigation/EntranceSystem.h"
#include "heist/progression/EndScoreSystem.h"
#include "heist/progression/ObjectiveSystem.h"
#include "heist/progression/StoreSystem.h"
#include "heist/scenes/LevelScenes.h"
#include "heist/scenes/MapScene.h"
#include "heist/scenes/SplashScene.h"
#include "heist/ui/VeskerEscMenuSystem.h"
#include "heist/ui/VeskerHUDSystem.h"

namespace vesker::scenes {

void registerScenesClasses() {
    (void)navigation::EntranceGoerComponent::staticClass();
    (void)navigation::EntranceSystem::staticClass();
    (void)navigation::EntranceOpenCloseSystem::staticClass();
    (void)systems::WeaponSystem::staticClass();
    (void)systems::AlarmSystem::staticClass();
    (void)systems::VehicleSystem::staticClass();
    (void)systems::CircuitSystem::staticClass();
    (void)systems::StoreSystem::staticClass();
    (void)systems::ObjectiveSystem::staticClass();
    (void)systems::EndScoreSystem::staticClass();
    (void)ui::VeskerHUDSystem::staticClass();
    (void)ui::VeskerEscMenuSystem::staticClass();
    (void)LevelBase::staticClass();
    (void)SplashScene::staticClass();
    (void)MapScene::staticClass();
    for (const LevelEntry& level : levelTable()) (void)level.sceneClass();
}

}  // namespace vesker::scenes
