// What the save and store systems ask of the HUD and the current scene, as interfaces those
// classes implement (the HUD and the scenes are above this folder).
#pragma once

#include "ecs/signals/Signal.h"
#include "engine/services/fwd.h"
#include "runtime/Value.h"

namespace vesker::systems {

// The HUD's signals: the player leaves for the hideout; the level is reset. Null once the
// HUD has left its engine.
class HudSaveSignals {
public:
    virtual ecs::signals::Signal<>* get_goToHideout() = 0;
    virtual ecs::signals::Signal<>* get_levelReset() = 0;

protected:
    ~HudSaveSignals() = default;
};

// What the save and store systems ask of the current scene: whether it is the hideout (where
// Escape saves and the store's keys act) and whether a getaway there writes the save at once
// (the hideout and the two tutorials). A scene without the interface is a heist level.
class ProgressLevel {
public:
    virtual bool isHideout() const { return false; }
    virtual bool writesSaveOnGetaway() const { return isHideout(); }
    // The results screens' places: the car tutorial (its pass is recorded in the save) and
    // the final heist (a getaway with enough loot ends the game).
    virtual bool isTutorialCarHeist() const { return false; }
    virtual bool isFinalHeist() const { return false; }

protected:
    ~ProgressLevel() = default;
};

// The current scene's `ProgressLevel`, or null (a heist level, or no scene).
const ProgressLevel* progressLevelOf(const tarnwick::engine::GameServices* game);

// What the results screens ask of a level scene: its parsed "info.json" ("loot" is the
// level's loot target, "name" its name); null without one.
class LevelInfo {
public:
    virtual runtime::Value get_levelInfo() const = 0;

protected:
    ~LevelInfo() = default;
};

// The current scene's level info, or null.
runtime::Value levelInfoOf(const tarnwick::engine::GameServices* game);

}  // namespace vesker::systems
