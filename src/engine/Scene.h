// The base of every scene: the systems and entities of one screen or level, from the moment
// the game makes it for a switch until the game unloads it at the end of a later frame.
//
// `start` brings the scene up in a fixed order:
//   1. the component classes of getCoreComponents, then of getComponents, are registered by
//      short class name (a later class of the same short name replaces the earlier one);
//   2. the systems of getCoreSystems (render, camera, transform), then of getSystems, are
//      added through addSystem;
//   3. loadAssets;
//   4. createCameras (the default world camera, then the default screen camera);
//   5. a walk of the engine's systems in update order: a physics system is hooked up to the
//      physics nodes afresh (its bodies are made again for every node now in the engine),
//      and every system of the walk is initialised (initSystem) -- so each init runs once,
//      after all systems are in and the assets and cameras exist;
//   6. preCreateEntities, createEntities, postCreateEntities.
// `cleanup` takes it down: every entity, then the scene's systems in the order they were
// added, the component-class registry emptied, and unloadAssets last.
//
// A step whose service reports that it failed (a map that does not load, an AI file that is
// missing or broken, a sprite sheet that is not registered) raises a runtime::Failure naming
// the file; the rest of `start` does not run, and the game tears the scene down.
//
// Subclasses override the hooks; the base hooks do nothing. loadMap and loadAI need a
// TileMapSystem and an AISystem among the scene's systems.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ecs/fwd.h"
#include "engine/core/fwd.h"
#include "engine/fwd.h"
#include "engine/physics/fwd.h"
#include "engine/tiled/fwd.h"
#include "platform/fwd.h"
#include "runtime/Bind.h"

namespace tarnwick::engine {

class Scene : public runtime::Object {
    QUENDREL_CLASS(Scene)
public:
    using Systems = std::vector<runtime::Ref<ecs::core::System>>;
    using ComponentClasses = std::vector<const runtime::Class*>;

    Scene();
    ~Scene() override;

    // --- Called by the game ------------------------------------------------------------
    // Before start: the game (and its engine), the scene's display container and the payload
    // of the request that loaded it.
    virtual void init(Game* game, platform::DisplayObjectContainer* container, const runtime::Value& payload);
    virtual void start();
    // Asks for the scene to be unloaded at the end of the frame; nothing else.
    virtual void end();
    virtual void cleanup();
    // The scene's own per-frame work, after the engine's update and the end-of-frame step.
    virtual void update(double time);
    // The scene's end-of-frame work (with focus only), before a pending resize and switch.
    virtual void updateComplete();
    // The first menu opened over the scene, and the last one closed.
    virtual void menuShown();
    virtual void menuHidden();

    // --- Systems -----------------------------------------------------------------------
    // Every system the scene adds goes through here, so that cleanup removes it.
    virtual void addSystem(ecs::core::System* system);
    virtual void initSystem(ecs::core::System* system);

    // --- Hooks of start and cleanup ----------------------------------------------------
    virtual Systems getCoreSystems();
    virtual ComponentClasses getCoreComponents();
    virtual Systems getSystems();
    virtual ComponentClasses getComponents();
    virtual void loadAssets();
    virtual void unloadAssets();
    virtual void createCameras();
    virtual void preCreateEntities();
    virtual void createEntities();
    virtual void postCreateEntities();

    // --- For the hooks -----------------------------------------------------------------
    // A camera entity drawing the game's world (screen) layers, added to the engine.
    virtual ecs::core::Entity* addDefaultWorldSpaceCamera();
    virtual ecs::core::Entity* addDefaultScreenSpaceCamera();
    // The map at mapPath, through the TileMapSystem (null arguments are passed as null; a
    // null loadAllObjects means true). Raises when the map does not load.
    virtual runtime::Ref<tiled::TileMap> loadMap(const runtime::Value& mapPath, const runtime::Value& tilesheetPath = {},
                                                 const runtime::Value& spriteSheetDefinition = {},
                                                 const runtime::Value& layerTags = {},
                                                 const runtime::Value& loadAllObjects = {},
                                                 const runtime::Value& forcedLayers = {});
    // Registers every sheet entry of the map (a record or string map: name -> entry) with the
    // spritesheet manager, in key order. Raises naming the file of a sheet that did not load.
    virtual void loadSpritesheets(const runtime::Value& definitions);
    // Hands every SCML path, in order, to the scene's SpriterSystem (which needs to be among
    // its systems); a file that does not load is traced by the system and left out.
    virtual void loadSpriterFiles(const std::vector<std::string>& files);
    // The AI states, then the reactions, then the brains at these asset paths. Raises naming
    // a file that is missing or broken.
    virtual void loadAI(const std::vector<std::string>& states, const std::vector<std::string>& reactions,
                        const std::vector<std::string>& brains);
    // Moves the transform by half the map's size.
    virtual void centerToMapMiddle(const tiled::TileMap& map, core::TransformComponent& transform);
    // The two pointer-tracking entities: a kinematic sensor of the radius in the world that
    // follows the pointer (and paints the selection band with the primary button), and one
    // of radius 3 in the screen camera's space on the first screen layer. Both are added to
    // the engine; the world one is returned.
    virtual ecs::core::Entity* createMouseTracker(double radius = 0.5, int collisionGroup = 0,
                                                  const std::vector<int>& senses = {},
                                                  const std::vector<int>& collidesWith = {});

    Game* game = nullptr;  // the game that runs the scene; set by init
    ecs::core::Engine* engine = nullptr;  // the game's engine, from init to cleanup
    std::deque<runtime::Ref<ecs::core::System>> systems;  // the systems it added, in order
    runtime::Value payload;
    platform::DisplayObjectContainer* container = nullptr;  // from init to cleanup
    bool unloadScene = false;  // set by end; the end-of-frame step then switches scenes
    std::string name;          // the registered name it was loaded under, or ""

private:
    void hookUpPhysics(physics::PhysicsSystem& physics);
};

}  // namespace tarnwick::engine
