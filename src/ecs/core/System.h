// The base of every system: the unit of per-frame behaviour.
//
// The engine keeps its systems in a list ordered by priority and calls each one's `update`
// once per frame. A concrete system returns a constant from `getSystemPriority` (6 when it
// does not override it), works in `update` (or, for list-iterating systems, `updateNode`),
// and declares QUENDREL_CLASS so that it is found by class and named (`getShortName`).
//
// Life: constructed by its scene, added (`Engine::addSystem`: `addToEngine`, then linked in),
// initialised (`init`), updated every frame, removed (unlinked, then `removeFromEngine`).
// The engine owns the systems it holds.
//
// Contract: `engine`, `game` and `container` are set by `addToEngine` and never reset, not
// even by `removeFromEngine`, so `init`, `update` and everything they call use `engine`
// without a test. A scene adds its systems with the game's services; only the framework's
// own systems may run without them, on a bare engine (the framework's tests), and test
// `game` where they use it. A system of the game itself answers true to `needsGame`:
// `addToEngine` then checks `game` once and stops the program, naming the system, when it
// is missing, so the system uses `game` freely after. A partner system the caller cannot
// work without comes from `requireSystem<T>`, taken once in `init` (it stops the program,
// naming both systems, when the partner is missing, so the system uses it without a test
// after); `Engine::getSystem<T>` is for partners whose absence is a real case.
#pragma once

#include <optional>
#include <string>

#include "ecs/fwd.h"
#include "runtime/Bind.h"
#include "runtime/Trace.h"

namespace ecs::core {

class System : public runtime::Object {
    QUENDREL_CLASS(System)
public:
    System() = default;

    // Subclasses that override these call the base first.
    virtual void addToEngine(Engine& engine, tarnwick::engine::GameServices* game,
                             platform::DisplayObjectContainer* container);
    virtual void removeFromEngine(Engine& engine);
    // Once per engine update, with the frame time in seconds.
    virtual void update(double time);
    // Set-up once all systems of a scene are in the engine, before its entities exist.
    virtual void init();
    virtual int getSystemPriority();
    // True for a system that cannot work without the game's services (`game`).
    virtual bool needsGame() const { return false; }
    // The class name without package and without "System" and what follows it.
    virtual const std::string& getShortName();
    // The partner system this one cannot work without (defined in Engine.h); a missing one
    // stops the program with both systems' names.
    template <class T>
    T& requireSystem(const runtime::SourceLocation& where = runtime::SourceLocation::current()) const;

    // Links of the engine's system list.
    System* previous = nullptr;
    System* next = nullptr;
    int priority = 0;  // stored by Engine::addSystem
    tarnwick::engine::GameServices* game = nullptr;
    Engine* engine = nullptr;
    platform::DisplayObjectContainer* container = nullptr;
    std::optional<std::string> shortName;  // cache of getShortName
};

}  // namespace ecs::core
