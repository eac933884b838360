// The scene behind every playable place (the heists, the hideout, the score screen): the
// level's 80 systems in their fixed order (the order is the tie-break inside a priority band),
// the 77 component classes definitions may name, the shared sprite-sheet groups and skeletal
// animations, the map handler and AI files, the cameras, and the level's map and info.
//
// A subclass names its map folder in `createEntities` (through `createMap`); a few load one
// more sprite-sheet group or add a system at the end of the list.
//
// `createMap` reads "assets/maps/<map>/info.json" through tolerant accessors: a key of the
// wrong type reads as absent and nothing throws. A missing or broken info file, or a map that
// does not load, fails the level's start naming the file (the scene switch's failure path).
#pragma once

#include <string>
#include <vector>

#include "ecs/core/Entity.h"
#include "engine/Scene.h"
#include "engine/movement/PositionLimiterComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/tiled/TileMap.h"
#include "heist/progression/SaveSeams.h"

namespace vesker::scenes {

class LevelBase : public tarnwick::engine::Scene, public systems::LevelInfo {
    QUENDREL_CLASS(LevelBase)
public:
    runtime::Value get_levelInfo() const override { return mapInfo; }
    // The engine scene's cleanup (which unloads the music), then the seven fields are dropped.
    void cleanup() override;
    // Keeps the rig's position limits in step with the world camera's size and zoom; writes
    // them only when either changed since the last write, and allocates nothing.
    void update(double time) override;
    Systems getSystems() override;
    ComponentClasses getComponents() override;
    // The groups "mission" then "splash", then the two skeletal animation files.
    void loadAssets() override;
    // Releases the music clips of `clipNames`.
    void unloadAssets() override;
    // The map handler, the physics system, the three AI files.
    void preCreateEntities() override;
    // The rig ("cameraRig", its children "worldCamera" and "lightingCamera") and "uiCamera";
    // raises when a definition or a tagged child is missing.
    void createCameras() override;

    virtual runtime::Ref<tarnwick::engine::tiled::TileMap> createMap(const std::string& folder,
                                                                     const std::string& mapName,
                                                                     bool showTileCoordinates = false);
    // One static wall entity without a sprite.
    virtual void addLevelBoundsCollider(double x, double y, double width, double height);
    // Labels every map cell "column,row" (a map-making aid; cells without an entity are skipped).
    virtual void addTileCoordinatesTexts(tarnwick::engine::tiled::TileMap& map);
    // Moves the rig to the mean world position of the entities that have a transform; with
    // none of them (or no rig) the rig stays where it was.
    virtual void lookAtEntities(const std::vector<ecs::core::Entity*>& entities);
    // The game's spawn with the rotation given in degrees; a scale of 0 means "not given".
    virtual ecs::core::Entity* spawn(std::string_view name, double x = 0, double y = 0, double rotation = 0,
                                     double scale = 0);
    virtual ecs::core::Entity* spawnAtHotspot(std::string_view name, std::string_view hotspotName, double x = 0,
                                              double y = 0, double rotation = 0, double scale = 0);
    // Reports the level's short class name ("ArcadeScene") as a page view.
    virtual void analyticsMapLoad();

    runtime::Ref<ecs::core::Entity> cameraRig;
    runtime::Ref<tarnwick::engine::movement::PositionLimiterComponent> pl;
    runtime::Ref<tarnwick::engine::rendering::CameraComponent> worldCameraComponent;
    runtime::Ref<tarnwick::engine::physics::PhysicsSystem> physicsSystem;
    runtime::Value mapInfo;                // the parsed "info.json"
    std::vector<std::string> clipNames;    // the music clips loaded for this level, seasonal ones too
    runtime::Ref<tarnwick::engine::tiled::TileMap> map;
    int previousW = 0;
    int previousH = 0;
    double previousScaleX = 0;
    double previousScaleY = 0;

protected:
    // What every level's createEntities does: its folder as both folder and map name.
    void createLevelMap(const std::string& folder) { createMap(folder, folder); }

private:
    std::string levelName(const runtime::Value& info) const;
    // The info's objectives to the objective system: one with "requireAmount" N (2 to 1000)
    // N times, one below 2 once; one asking for more (or NaN) is traced and asked for once.
    void fillObjectives(const runtime::Value& info, const std::string& name, const std::string& file);
    runtime::Value forcedLayers(const std::string& name) const;
    void firstView();
    void setUpLightMeasurement();
};

// The 80 systems of every level, newly made, in list order.
tarnwick::engine::Scene::Systems levelSystems();

}  // namespace vesker::scenes
