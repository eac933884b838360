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

namespace vesker {

// Installs the game's crash reporter when constructed. The main class derives from it before
// Game, so the reporter exists before Game's constructor runs.
class CrashReportingStart {
protected:
    CrashReportingStart();
};

// It is the game state the folders below it reach through `get_gameState`. Of that interface
// it answers the demo flag, the demo playlist, the cinematics table and the unlock look-ups so
// far; the unlocking itself, objectives, the seasonal switch and the playlist's scene changes keep the interface's
// neutral answers until the content tables and the save's unlocks come.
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
    // The current save's "unlocks", or empty groups "levels", "targets" and "items" without one.
    runtime::Value getUnlocksData() override;
    // The entry of the name in "levels", else "targets", else "items"; null for none.
    runtime::Value getUnlocked(std::string_view name) override;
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
    // Whether today falls in the seasonal period; the least of it: always false until the
    // seasonal mode comes.
    virtual bool isThisHalloween() const { return false; }
    // Shuts the store client down, then Game's shutdown.
    void _exit() override;

    // The demo playlist: the full class names of its three scenes, resolved when the demo runs.
    std::vector<std::string> demoLevels;
    int demoIndex = 0;
    runtime::Ref<runtime::StringMap> cinematics;  // cinematic name -> screen records
};

// Fills the game's layer table and its default cameras' draw orders (`layerDefinitions`,
// `worldLayers`, `screenLayers`), with LOSRenderSystem2 drawing the line-of-sight layer.
void installLayerTables(tarnwick::engine::Game& game);

// Registers the main class (and what the engine's shell needs) with the class registry.
void registerTheQuendrelClasses();

}  // namespace vesker
