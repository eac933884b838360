#include "engine/game/EngineGameClasses.h"

#include "engine/game/FogOfWarTargetComponent.h"

namespace tarnwick::engine::game {

void registerEngineGameClasses() {
    (void)FogOfWarTargetComponent::staticClass();
}

}  // namespace tarnwick::engine::game
