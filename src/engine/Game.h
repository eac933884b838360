// The application's services object: every system reaches the engine, the entity
// definitions and the other global services through it.
//
// This is the core of Game that the engine's subsystems rely on: the engine, the table of
// entity definitions, spawning by name, the focus rule of the frame and the priority bands.
// The application shell extends it (window, stage, rendering, scenes, tick, saves).
#pragma once

#include <string_view>

#include "ecs/core/Engine.h"
#include "engine/Scene.h"
#include "runtime/Bind.h"

namespace tarnwick::engine {

class Game : public runtime::Object {
    QUENDREL_CLASS(Game)
public:
    // The priority bands every system's getSystemPriority returns; systems run in ascending
    // order of them. Priorities 14 to 16 still run while the window has no focus.
    static constexpr int beginningPriority = 1;
    static constexpr int inputCapturePriority = 2;
    static constexpr int primaryInputHandlingPriority = 3;
    static constexpr int secondaryInputHandlingPriority = 4;
    static constexpr int preLogicPriority = 5;
    static constexpr int logicPriority = 6;
    static constexpr int postLogicPriority = 7;
    static constexpr int prePhysicsPriority = 8;
    static constexpr int physicsPriority = 9;
    static constexpr int postPhysicsPriority = 10;
    static constexpr int preMovementPriority = 11;
    static constexpr int movementPriority = 12;
    static constexpr int postMovementPriority = 13;
    static constexpr int preRenderPriority = 14;
    static constexpr int renderPriority = 15;
    static constexpr int postRenderPriority = 16;
    static constexpr int endPriority = 17;
    static constexpr int preCleanupPriority = 18;
    static constexpr int cleanupPriority = 19;

    // Creates the engine and subscribes the end-of-frame step to its updateComplete.
    Game();
    ~Game() override;

    // The frame tick (dt in seconds). With focus: the engine's update (whose updateComplete
    // runs this game's updateComplete), then the current scene's update. Without focus: only
    // the systems of priorities 14 to 16 run, in list order, under the engine's `updating`
    // flag, then updateComplete directly; the engine's updateComplete is not dispatched, so
    // nodes removed in such frames are released in the next focused frame.
    virtual void update(double dt);
    // The end-of-frame step.
    virtual void updateComplete();

    // Spawning: the entity built from the definition, with a transform, placed and added to
    // the engine, or null. Zero for x, y, rotation or scale means "not given": x and y place
    // it at a world position unless both are 0, a rotation is added to the definition's, a
    // scale sets both axes of the local scale.
    virtual ecs::core::Entity* spawn(std::string_view name, double x = 0, double y = 0, double rotation = 0,
                                     double scale = 0);
    virtual ecs::core::Entity* spawnEntityDefinition(const runtime::Value& definition, double x = 0,
                                                     double y = 0, double rotation = 0, double scale = 0);

    runtime::Ref<ecs::core::Engine> engine;
    // Named entity definitions: one field per definition, filled by the definition loader.
    runtime::Ref<runtime::Record> entityDefinitions;
    runtime::Ref<Scene> currentScene;  // may be null
    bool hasFocus = true;
};

void registerGameClasses();

}  // namespace tarnwick::engine
