// The base of every scene: the entities and systems of one screen or level. This is the part
// the frame loop needs; the scene lifecycle builds on it.
#pragma once

#include "runtime/Bind.h"

namespace tarnwick::engine {

class Game;

class Scene : public runtime::Object {
    QUENDREL_CLASS(Scene)
public:
    Scene() = default;
    // The scene's own per-frame work, after the engine's update and the end-of-frame step.
    virtual void update(double time);

    Game* game = nullptr;  // the game that runs the scene
};

}  // namespace tarnwick::engine
