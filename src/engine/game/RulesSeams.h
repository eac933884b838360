// What the gameplay rules ask of the game's folders above them, each an interface that the
// folder above implements:
// - `ItemDropper`: the inventory system drops a knocked-out character's items; found among
//   the engine's systems (`findSystem`). Without one the character keeps its items.
// - `Witness`: the suspicion level of an eyewitness component, for the takedown rule; found
//   on the victim (`Entity::find<Witness>()`). A victim without one is never taken down.
// - `ActionTargets`: the crew's offered actions and their targets (the command system), for
//   the indicators; found among the engine's systems.
// - `MusicDirector`: the music of the cinematic sets; found among the engine's systems.
#pragma once

#include <string>
#include <vector>

#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"

namespace tarnwick::engine::game {

class ItemDropper {
public:
    virtual void dropAllItems(ecs::core::Entity* character) = 0;

protected:
    ~ItemDropper() = default;
};

class Witness {
public:
    virtual double suspicionLevel() const = 0;

protected:
    ~Witness() = default;
};

class ActionTargets {
public:
    // The target of each crew member's offered action, in the crew's node order (null where a
    // crew member offers none or its action has no target).
    virtual std::vector<ecs::core::Entity*> offeredActionTargets() const = 0;

protected:
    ~ActionTargets() = default;
};

class MusicDirector {
public:
    // Mutes the current track and starts the named one at full volume.
    virtual void playTargetMusic(const std::string& track) = 0;

protected:
    ~MusicDirector() = default;
};

// The first of the engine's systems that implements I, or null.
template <class I>
I* findSystem(const ecs::core::Engine* engine) {
    return engine->getSystem<I>();
}

}  // namespace tarnwick::engine::game
