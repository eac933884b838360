// What the game's folders below its main class ask of it: the demo playlist, the player's
// unlocks and completed objectives in the current save, the seasonal switch and the table of
// cinematics.
//
// The main class (`vesker::TheQuendrel`, src/heist) stands above every other folder of the
// game and above the engine's game rules, so they reach it through this interface, which
// `GameServices::get_gameState` hands out (null without the main class: the engine alone,
// tests). Every member has a neutral default (false, 0, empty, null, nothing done), so a
// stand-in overrides only what its test needs.
//
// Add a member here when a lower folder needs one more thing of the main class.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/Value.h"
#include "runtime/fwd.h"

namespace tarnwick::engine {

class GameState {
public:
    virtual ~GameState() = default;

    // --- Demo mode -------------------------------------------------------------------------
    // The program was started with `demo`.
    virtual bool get_isDemo() const { return false; }
    // The demo playlist (full class names of its level scenes, in playing order) and the
    // position of the level being played in it.
    virtual const std::vector<std::string>& get_demoLevels() const {
        static const std::vector<std::string> none;
        return none;
    }
    virtual int get_demoIndex() const { return 0; }
    // Loads the playlist's next level (nothing past its end); its first level again.
    virtual void loadNextDemoScene() {}
    virtual void resetDemo() {}

    // --- Unlocks: the current save's "unlocks" with its groups "levels", "targets", "items" --
    virtual runtime::Value getUnlocksData() { return {}; }
    // The record of the name from "levels", else "targets", else "items"; null for none.
    virtual runtime::Value getUnlocked(std::string_view /*name*/) { return {}; }
    // Records the name as unlocked in its group (once, whichever group holds it) with the
    // campaign-map definition, and writes the save.
    virtual void unlockLevel(std::string_view /*name*/, const runtime::Value& /*definition*/) {}
    virtual void unlockTarget(std::string_view /*name*/, const runtime::Value& /*definition*/) {}
    virtual void unlockItem(std::string_view /*name*/, const runtime::Value& /*definition*/) {}
    // Marks the name's record in its group as revealed and writes the save.
    virtual void setRevealedLevel(std::string_view /*name*/) {}
    virtual void setRevealedTarget(std::string_view /*name*/) {}
    virtual void setRevealedItem(std::string_view /*name*/) {}
    // Reveals the first name given of an unlock's level, target and item, in that order.
    void setRevealed(std::string_view level, std::string_view target, std::string_view item) {
        if (!level.empty()) setRevealedLevel(level);
        else if (!target.empty()) setRevealedTarget(target);
        else if (!item.empty()) setRevealedItem(item);
    }

    // --- Objectives: the current save's "objectives" (name -> {"spawnedLevels": [...]}) ----
    virtual runtime::Value getCompletedObjectives() { return {}; }
    // Records the objective once and writes the save.
    virtual void completeObjective(std::string_view /*name*/) {}

    // --- Seasonal mode and cinematics ------------------------------------------------------
    // Flips the setting "halloween".
    virtual void toggleHalloween() {}
    // Scene name -> that scene's cinematic sets; null before they are read.
    virtual runtime::StringMap* get_cinematics() const { return nullptr; }
};

}  // namespace tarnwick::engine
