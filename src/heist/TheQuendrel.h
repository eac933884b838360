// The game's main class: the engine's Game with what is particular to this game.
//
// Construction, in order: the demo playlist, the crash reporter (before Game's own
// construction, so a failure there is reported too), then Game with the data name "vesker",
// full screen as the default and `gameReadyCallback` as the ready callback. The display mode
// is chosen at the end of this class's constructor, so the callback never runs on a half-made
// object.
#pragma once

#include <string>
#include <vector>

#include "engine/Game.h"
#include "engine/services/GameState.h"
#include "heist/components/fwd.h"

namespace vesker {

// Installs the game's crash reporter when constructed. The main class derives from it before
// Game, so the reporter exists before Game's constructor runs.
class CrashReportingStart {
protected:
    CrashReportingStart();
};

// It is the game state the folders below it reach through `get_gameState`: the demo flag and
// playlist, the cinematics table, the save's unlocks and completed objectives, and the
// seasonal switch.
//
// Unlocks and objectives live in the current save. Without one (demo mode never loads a save)
// the reads give empty data and every write is skipped with one trace line.
class TheQuendrel : private CrashReportingStart,
                    public tarnwick::engine::Game,
                    public tarnwick::engine::GameState {
    QUENDREL_CLASS(TheQuendrel)
public:
    // Needs a live platform::Application.
    TheQuendrel();

    tarnwick::engine::GameState* get_gameState() override { return this; }
    // The command line holds `demo` with a true value (a bare -demo counts).
    bool get_isDemo() const override;
    const std::vector<std::string>& get_demoLevels() const override { return demoLevels; }
    int get_demoIndex() const override { return demoIndex; }
    runtime::StringMap* get_cinematics() const override { return cinematics.get(); }
    // --- Unlocks ---------------------------------------------------------------------------
    // The current save's "unlocks" (a new object without one) with every group of "levels",
    // "targets" and "items" that is missing or no object filled with a new empty one. Writes
    // nothing.
    runtime::Value getUnlocksData() override;
    // The record of the name in "levels", else "targets", else "items"; null for none and for
    // an empty name.
    runtime::Value getUnlocked(std::string_view name) override;
    // A record {"entity": the definition's "definitionVarName" ("" without one), "isUnlocked":
    // true, "isRevealed": false} under the name in its group, and the save written; nothing
    // for an empty name or a name any group holds already. A target also counts towards the
    // achievements' unlocked items.
    void unlockLevel(std::string_view name, const runtime::Value& definition) override;
    void unlockTarget(std::string_view name, const runtime::Value& definition) override;
    void unlockItem(std::string_view name, const runtime::Value& definition) override;
    // The 17 city-map levels past the first two, in their order, with their definitions.
    virtual void unlockLevels();
    // Reveals the unlock the component names: its level, else its target, else its item.
    virtual void setRevealed(const components::UnlockComponent& unlock);
    // Marks the name's record in the group as revealed and writes the save; nothing for an
    // empty name or one without a record there.
    void setRevealedLevel(std::string_view name) override;
    void setRevealedTarget(std::string_view name) override;
    void setRevealedItem(std::string_view name) override;
    // A new save with "Kiosk Snag" and "Bar" unlocked.
    void startNewSave() override;

    // --- Objectives --------------------------------------------------------------------------
    // The current save's "objectives", or a new empty object. Writes nothing.
    runtime::Value getCompletedObjectives() override;
    // Records the objective ({"spawnedLevels": []}) and writes the save; nothing when it is
    // recorded already.
    void completeObjective(std::string_view name) override;

    // --- Seasonal mode -----------------------------------------------------------------------
    // Today (the local date of the saves' clock) is 31 October or 1 to 10 November.
    virtual bool isThisHalloween() const;
    static bool isHalloweenDate(int month, int day);
    // On (written at once) unless the setting is the Boolean true; then the key is removed
    // without writing the settings, so the file keeps its value until the next write. Start-up
    // rewrites the setting, so a toggle lasts until the program ends.
    void toggleHalloween() override;

    // --- Demo mode ---------------------------------------------------------------------------
    // The last playlist level is being played.
    virtual bool isDemoOver() const;
    void loadNextDemoScene() override;
    void resetDemo() override;

    // Called once by Game when the display is ready: loads the content tables and starts the
    // first scene ("Splash", or "Van Heist" in demo mode).
    virtual void gameReadyCallback();
    // (Re)builds `localisedTexts` from "assets/localisation/<language>/<language>.json" (an
    // empty language meaning "english"); a file that cannot be read or parsed is traced
    // ("Parse failed: " and why) and the table stays as it was.
    virtual void parseLocalisedText(const std::string& language = {});
    // Builds `cinematics` from "assets/cinematics.json"; a file that cannot be read or parsed is
    // traced ("Parse failed: " and why) and the table stays as it was.
    virtual void parseCinematics();
    // The stored form of the file's object: per cinematic name, one record per screen with its
    // entries' "screenEntityNames" and its last entry's "duration" and "playMusic". A
    // cinematic without a "screens" array is traced with the file and key and left out.
    static runtime::Ref<runtime::StringMap> cinematicsFrom(const runtime::Value& file, std::string_view fileName);
    // Copies every static field of the class into `entityDefinitions` under the field's name,
    // replacing a definition of the same name.
    virtual void loadEntityDefinitions(const runtime::Class& holder);
    // Shuts the store client down, then Game's shutdown.
    void _exit() override;

    // The demo playlist: the full class names of its three scenes, resolved when the demo runs.
    std::vector<std::string> demoLevels;
    int demoIndex = 0;
    runtime::Ref<runtime::StringMap> cinematics;  // cinematic name -> screen records

private:
    void unlock(std::string_view group, std::string_view name, const runtime::Value& definition);
    void setRevealedIn(std::string_view group, std::string_view name);
    // Stores the value under the key of the current save and writes it; without a save, one
    // trace line naming what was not recorded.
    void writeToSave(const std::string& key, runtime::Value value, std::string_view what);
    void loadDemoLevel();
};

// Fills the game's layer table and its default cameras' draw orders (`layerDefinitions`,
// `worldLayers`, `screenLayers`), with LOSRenderSystem2 drawing the line-of-sight layer.
void installLayerTables(tarnwick::engine::Game& game);

// Registers the main class (and what the engine's shell needs) with the class registry.
void registerTheQuendrelClasses();

}  // namespace vesker
