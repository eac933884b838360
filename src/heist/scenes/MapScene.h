// The city map ("Map"): one polaroid per level the save has unlocked, over the map picture.
// Levels unlocked since the last visit start at their tween's first value and move into place
// one after another (the reveal), each marked revealed in the save when it arrives; clicks on
// polaroids wait until every reveal is done. A first click selects a polaroid (it grows, its
// objective lines show, the camera pans to it), a second click on it starts its level, and a
// button leads back to the hideout. Clicks do nothing while a menu is open. The map opens over
// the newest polaroid (the last one waiting for its reveal, else the last one placed).
//
// Each map folder F of the game's scene folders gives two sheets of "assets/maps/F/polaroid.png"
// ("polaroid" F "ui" at scale 1, "polaroid" F at scale 128, every "_" removed) and its level
// info "info.json"; a folder whose info cannot be read is traced and left off the map. The
// tear-down removes both sheets of every folder.
//
// A selected polaroid grows from its resting scale to 1.5 times it and shrinks back between
// the same two values, so a click during a tween cannot leave it too big or too small.
//
// After the level polaroids the unlock data's "items" and "targets" would be walked for map
// entities too; they are keyed by name, not lists, so that walk finds nothing and is left out.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ecs/core/Entity.h"
#include "engine/Scene.h"
#include "engine/core/fwd.h"
#include "geom/Vec2.h"

namespace vesker::scenes {

class MapScene : public tarnwick::engine::Scene {
    QUENDREL_CLASS(MapScene)
public:
    using EntityRef = runtime::Ref<ecs::core::Entity>;

    // --- Scene hooks ---------------------------------------------------------------------
    Systems getSystems() override;
    ComponentClasses getComponents() override;
    // "musicMap", the sheet group "splash", then per map folder its two polaroid sheets and
    // its level info.
    void loadAssets() override;
    void unloadAssets() override;
    // "cameraRig" (zoom 0.75 to 1.2) and "uiCamera" as the screen camera.
    void createCameras() override;
    void createEntities() override;
    // The queued switch, else one step of the reveal.
    void update(double time) override;
    void cleanup() override;
    void menuShown() override { setBackEnabled(false); }
    void menuHidden() override { setBackEnabled(true); }

    // --- Its own operations --------------------------------------------------------------
    virtual void createObjectives();
    // The polaroids' click: select, or start the selected one's level.
    virtual void selectMap(ecs::core::Entity* polaroid);
    // The first (or last) value of the entity's tween as its world position.
    virtual void setPositionFromTweener(ecs::core::Entity* entity, bool useLastValue);
    virtual void stageResize(int width, int height);
    virtual void showLoadingText();
    // A point in the box, redrawn while a taken point lies within the spacing on both axes;
    // after 100 draws the last one is taken as it is. Nothing in the game calls it.
    virtual geom::Vec2 getRandomWorldCoordinates(double minX, double maxX, double minY, double maxY, double spacingX,
                                                 double spacingY, const std::vector<geom::Vec2>& taken);

    // The sheet names of a map folder's polaroid: the screen one and the world one.
    static std::string uiSheetName(const std::string& folder);
    static std::string worldSheetName(const std::string& folder);

    // --- Fields --------------------------------------------------------------------------
    runtime::Ref<runtime::Array> locations = runtime::newArray();  // the level infos read
    EntityRef loading;
    std::vector<EntityRef> revealTargets;
    EntityRef selectedMap;
    std::vector<EntityRef> mapObjects;
    bool loadNextScene = false;
    EntityRef backToHideout;
    runtime::Ref<tarnwick::engine::core::TweenerComponent> revealTweener;

    static std::string hideout;    // "Hideout"
    static std::string nextScene;  // "Hideout" at start

private:
    void onBack();
    void setBackEnabled(bool enabled);
    void showObjectives(ecs::core::Entity* polaroid, bool shown);
    void scaleTween(ecs::core::Entity* polaroid, double from, double to, double duration);
    void createPolaroid(const runtime::Value& info);
    void leaveFor(const std::string& scene);
    void firstView();
    // The first or last value of the entity's tween; none without a tween or values.
    static std::optional<geom::Vec2> tweenEnd(ecs::core::Entity* entity, bool last);
    std::vector<std::string> mapFolders() const;

    std::map<const ecs::core::Entity*, double> restingScales_;
    tarnwick::engine::core::TweenerComponent* revealStarted_ = nullptr;  // the tween the reveal set going
    bool listening_ = false;
};

}  // namespace vesker::scenes
