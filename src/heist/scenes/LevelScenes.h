// The game's levels, each a scene registered under its level name.
#pragma once

#include "engine/Scene.h"
#include "heist/systems/AlarmSystem.h"

namespace vesker::scenes {

// The jail tutorial ("Jail"): the police come after a short countdown.
// The least of it: an empty scene; its map, systems and start-up registration come later.
class TutorialJailScene : public tarnwick::engine::Scene, public systems::ShortPoliceCountdownScene {
    QUENDREL_CLASS(TutorialJailScene)
public:
    static constexpr const char* sceneName = "Jail";
    TutorialJailScene() = default;
};

}  // namespace vesker::scenes
