// The base of every scene: the entities and systems of one screen or level. This is the part
// the frame loop and the shell need (its hooks and the end flag); the scene lifecycle builds
// on it.
#pragma once

#include <string>

#include "runtime/Bind.h"

namespace platform {
class DisplayObjectContainer;
}

namespace tarnwick::engine {

class Game;

class Scene : public runtime::Object {
    QUENDREL_CLASS(Scene)
public:
    Scene() = default;
    // Before start: the game, the display container of the scene and the payload of the
    // request that loaded it.
    virtual void init(Game* game, platform::DisplayObjectContainer* container, const runtime::Value& payload);
    // Adds the scene's systems and entities.
    virtual void start();
    // Asks for the scene to be unloaded at the end of the frame.
    virtual void end();
    // Takes down what the scene made.
    virtual void cleanup();
    // The scene's own per-frame work, after the engine's update and the end-of-frame step.
    virtual void update(double time);
    // The scene's end-of-frame work (with focus only), before a pending resize and switch.
    virtual void updateComplete();

    Game* game = nullptr;  // the game that runs the scene
    platform::DisplayObjectContainer* container = nullptr;
    std::string name;  // the registered name it was loaded under, or ""
    runtime::Value payload;
    bool unloadScene = false;  // set by end; the end-of-frame step then switches scenes
};

}  // namespace tarnwick::engine
