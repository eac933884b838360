// What the engine's subsystems may ask of the application shell: the global services the
// game object offers every system (it is handed to each system as `System::game`).
//
// The shell (`Game`, in src/engine) stands above every engine subsystem: it creates the
// rendering context, the atlas registry and the scenes that add the systems. So the systems
// reach it through this interface, declared below them, and never include the shell's
// header. `Game` implements it; a test may implement it with a few overrides, since every
// member has a neutral default (null, 0, empty).
//
// Add a member here when a subsystem needs one more service; keep it a plain accessor.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/services/fwd.h"
#include "runtime/Trace.h"
#include "runtime/Value.h"
#include "runtime/fwd.h"

namespace ecs::core {
class Engine;
class Entity;
}  // namespace ecs::core
namespace ecs::signals {
template <class... A>
class Signal;
}
namespace platform {
class DisplayObjectContainer;
class KeyPoll;
class Stage;
}  // namespace platform

namespace tarnwick::engine {

class Scene;
namespace rendering {
class RenderingContext;
class SpritesheetManager;
}  // namespace rendering
namespace audio {
class AudioAssetManager;
}

class GameServices {
public:
    virtual ~GameServices() = default;

    // --- The world -------------------------------------------------------------------------
    virtual ecs::core::Engine* get_engine() const { return nullptr; }
    virtual Scene* get_currentScene() const { return nullptr; }
    // The same scene for the folders that cannot see the scene class: they test it for the
    // interfaces they declare (`dynamic_cast`).
    virtual runtime::Object* get_currentSceneObject() const { return nullptr; }
    // The name the current scene was loaded under; empty without one.
    virtual std::string get_currentSceneName() const { return {}; }
    // The map folder registered with the scene name (under "assets/maps/"); empty for none.
    virtual std::string getSceneFolderName(std::string_view /*sceneName*/) const { return {}; }
    // Named entity definitions: one field per definition; null before they are loaded.
    virtual runtime::Record* get_entityDefinitions() const { return nullptr; }
    // The entity built from the named definition, placed and added to the engine, or null.
    // Zero for x, y, rotation or scale means "not given".
    virtual ecs::core::Entity* spawn(std::string_view /*name*/, double /*x*/ = 0, double /*y*/ = 0,
                                     double /*rotation*/ = 0, double /*scale*/ = 0) {
        return nullptr;
    }
    virtual ecs::core::Entity* spawnEntityDefinition(const runtime::Value& /*definition*/, double /*x*/ = 0,
                                                     double /*y*/ = 0, double /*rotation*/ = 0,
                                                     double /*scale*/ = 0) {
        return nullptr;
    }

    // The named scene at the end of the frame, handed the payload; an unregistered name is
    // traced and changes nothing.
    virtual void loadScene(const std::string& /*name*/, const runtime::Value& /*payload*/ = {}) {}
    // The payload the current scene was started with; null without a scene.
    virtual runtime::Value get_scenePayload() const { return {}; }

    // --- Time ------------------------------------------------------------------------------
    // The last frame time before slow motion and pause (seconds), 0 without a frame tick.
    virtual double getUnadjustedFrameTime() const { return 0.0; }
    // The factor frame times are multiplied by (1 normally; slow motion and pause lower it).
    virtual double getTimeAdjustmentFactor() const { return 1.0; }
    // Sets that factor for the frames after this one.
    virtual void slomo(double /*factor*/) {}
    // Ends the program at the end of the current frame.
    virtual void exit() {}
    // The current scene again at the end of the frame (the menus and black bars cleared).
    virtual void reloadScene() {}

    // --- Display and input -----------------------------------------------------------------
    // The stage size, each rounded down to even.
    virtual int get_w() const { return 0; }
    virtual int get_h() const { return 0; }
    virtual bool get_drawBlackBars() const { return false; }
    virtual bool get_menuShowing() const { return false; }
    // Black-bar requests: the bars are drawn while any is held; a removal never takes the
    // count below 0.
    virtual void addBlackBars() {}
    virtual void removeBlackBars() {}
    // The window has the input focus (true without a shell).
    virtual bool get_hasFocus() const { return true; }
    virtual bool get_isFullscreen() const { return false; }
    virtual void toggleFullscreen() {}
    virtual platform::Stage* get_mainStage() const { return nullptr; }
    virtual platform::DisplayObjectContainer* get_sceneContainer() const { return nullptr; }
    virtual platform::KeyPoll* get_keyPoll() const { return nullptr; }
    // Dispatched after a stage resize was applied, with (w, h); null without a shell.
    virtual ecs::signals::Signal<int, int>* get_stageResized() { return nullptr; }

    // --- Assets and tables -----------------------------------------------------------------
    virtual rendering::RenderingContext* get_context() const { return nullptr; }
    virtual rendering::SpritesheetManager* get_spritesheetManager() const { return nullptr; }
    virtual audio::AudioAssetManager* get_audioAssetManager() const { return nullptr; }
    // Render-layer settings by layer number, and the world's and the screen's layer numbers.
    virtual runtime::IntMap* get_layerDefinitions() const { return nullptr; }
    virtual const std::vector<int>* get_worldLayers() const { return nullptr; }
    virtual const std::vector<int>* get_screenLayers() const { return nullptr; }
    // Text id -> localised text; null before the texts are loaded.
    virtual runtime::StringMap* get_localisedTexts() const { return nullptr; }
    // The value of the key in the persisted settings (`gameData`); null without them.
    virtual runtime::Value getSetting(std::string_view /*key*/) const { return {}; }

    // --- The game ------------------------------------------------------------------------
    // The level's counters of non-crew characters killed and knocked out (the body rules).
    virtual void incrementKilledAmount() {}
    virtual void incrementUnconsciousAmount() {}
    // The level's three body counters (killed, accidental, knocked out) back to 0.
    virtual void resetBodyCounts() {}
    // The level's body counters as they stand (the results screens read them).
    virtual int get_killedAmount() const { return 0; }
    virtual int get_accidentalAmount() const { return 0; }
    virtual int get_unconsciousAmount() const { return 0; }
    // Menus (compared by identity) that make the game report a menu as showing.
    virtual void addMenuOpen(const runtime::Value& /*menu*/) {}
    virtual void removeMenuOpen(const runtime::Value& /*menu*/) {}
    // A menu other than the one given is open.
    virtual bool menuShowingBesides(const runtime::Value& /*menu*/) const { return false; }
    // The HUD's world layers hidden while a full-screen picture stands, and shown again; the
    // HUD is the first of the scene's systems that implements the shell's HudControl. Nothing
    // happens without one.
    virtual void hideHudLayers() {}
    virtual void showHudLayers() {}
    // What the game's main class offers the folders below it; null without it.
    virtual GameState* get_gameState() { return nullptr; }
    // The save in use (`Game.currentSave`); null before a game is started or loaded.
    virtual SaveStore* get_currentSave() const { return nullptr; }

    // --- Reports -----------------------------------------------------------------------------
    // Traces the line, from the caller's place, the first time the current scene meets it.
    // Broken content (a missing definition, a table that does not parse) is met every frame,
    // hover or opening; it is traced once a scene (a level, a menu), and again in the next
    // scene, which reads its content afresh. The shell forgets the lines as each scene starts;
    // services made for a test keep them for the test.
    void firstReport(const std::string& line, const runtime::SourceLocation& where = runtime::SourceLocation::current()) {
        if (reported_.insert(line).second) runtime::trace::write(line, where);
    }
    void forgetReports() { reported_.clear(); }

private:
    std::unordered_set<std::string> reported_;
};

}  // namespace tarnwick::engine
