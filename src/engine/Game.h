// The application shell and the global services object: every system reaches the engine,
// the entity definitions and the other global services through it.
//
// Two ways to make one:
// - `Game()`: the services core alone (engine, definitions, spawning, the frame's focus rule),
//   without window, stage or files, for tests and tools.
// - `Game(dataName, startFullScreen, readyCallback)` (or `Game(Options)`): the whole shell over
//   the live platform::Application: settings and saves, the stage and its events, the
//   rendering context with its OpenGL view, the scene container, the frame tick, the key
//   poller, and the choice of windowed or full-screen display, after which the ready callback
//   runs exactly once.
//
// Sections: construction and display; frame loop (tick, focus, deferred resize and exit);
// scenes; saves; spawning.
//
// The frame: the tick provider calls `update` with the clamped, scaled frame time. With focus
// the engine runs every system, then (from its updateComplete signal) `updateComplete`: a
// queued exit, the scene's end-of-frame hook, a pending stage resize, a pending scene switch;
// then the scene's `update`. Without focus only priorities 14 to 16 run, then
// `updateComplete`. Stage events between frames only set flags; their effects are applied at
// the end of a frame, so no system sees `w`/`h` change during its update.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ecs/core/Engine.h"
#include "ecs/signals/Signal.h"
#include "engine/HudControl.h"
#include "engine/PersistedData.h"
#include "engine/Scene.h"
#include "engine/audio/fwd.h"
#include "engine/fwd.h"
#include "engine/navigation/fwd.h"
#include "engine/rendering/gpu/fwd.h"
#include "engine/rendering/sprites/fwd.h"
#include "engine/services/GameServices.h"
#include "platform/Stage.h"
#include "platform/fwd.h"
#include "runtime/Bind.h"

namespace tarnwick::engine {

class Game : public runtime::Object, public GameServices {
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

    static constexpr double maximumFrameTime = 0.032;  // seconds; longer frames are clamped

    using ReadyCallback = std::function<void()>;

    struct Options {
        std::string dataName = "vesker";  // prefix of the settings and save files
        bool startFullScreen = false;
        ReadyCallback readyCallback;  // called once when the display is ready; may be empty
        // False: construction stops before the display mode is chosen, and the subclass calls
        // chooseDisplayMode() at the end of its own constructor, so the ready callback never
        // runs on a half-made object.
        bool chooseDisplayMode = true;
        // The members of each save the save list reads (its label and details); the others
        // are read over until a save is chosen and loaded whole. Empty: every member.
        std::vector<std::string> listedSaveKeys = {};
    };

    // --- Construction and display --------------------------------------------------------
    // The services core without the shell.
    Game();
    // The shell. Needs a live platform::Application (throws std::logic_error without one).
    // An empty data name counts as "vesker".
    explicit Game(Options options);
    Game(std::string_view dataName, bool startFullScreen = false, ReadyCallback readyCallback = {});
    ~Game() override;

    // The value of the command-line argument `-name` or `-name=value`: Bool true for a bare
    // argument; "true"/"yes" and "false"/"no" (any case) as Bool; an integer (decimal, or hex
    // after "0x"; what follows the digits is ignored) as Int; any other value as its
    // lower-cased text. Null when absent. The first argument of that name decides.
    static runtime::Value getArgument(std::string_view name);

    // Windowed when the command line says -window or -windowed, else full screen when it says
    // -fullscreen or the start flag is set; a switch is made only when the display state
    // differs. The ready callback runs at once when no switch is needed, else once the switch
    // has taken effect: at the stage's next "resize" or after the next frame's events,
    // whichever comes first. Exactly once either way.
    void chooseDisplayMode();
    bool readyCallbackCalled() const { return readyCalled_; }

    // Recomputes w and h (each rounded down to even) from the stage; true when either changed.
    bool calculateDimensions();
    bool get_isFullscreen() const override;
    void toggleFullscreen() override;
    void addBlackBars() override { ++blackBars; }
    // Never below 0: a reload already cleared the requests that a leaving HUD takes back.
    void removeBlackBars() override;
    bool get_drawBlackBars() const override { return get_menuShowing() || blackBars > 0; }
    bool get_menuShowing() const override { return !openMenus.empty(); }

    // Stage event handlers.
    void onStageResized() { stageResizedDuringLastFrame = true; }
    void onFocus() { hasFocus = true; }
    void onFocusLost() { hasFocus = false; }
    void onContextLost();
    void onContextRestored();

    // Ends the program: at the end of the current frame while the tick runs, else at once.
    void exit() override;
    // The shutdown itself: tears the shell down and asks the application to end with code 0.
    virtual void _exit();
    // The application's frames until they end (the game's exit, the window's close or an
    // uncaught frame error), then the shutdown, while the stage and everything the scene
    // stands on are still there: a frame error leaves the scene up, and releasing the game
    // with it would remove its systems after what they reach. Returns the run's exit code.
    int runFrames();

    // --- Frame loop ---------------------------------------------------------------------
    // The frame tick (dt in seconds). With focus: the engine's update (whose updateComplete
    // runs this game's updateComplete), then the current scene's update. Without focus: only
    // the systems of priorities 14 to 16 run, in list order, under the engine's `updating`
    // flag, then updateComplete directly; the engine's updateComplete is not dispatched, so
    // nodes removed in such frames are released in the next focused frame.
    virtual void update(double dt);
    // The end-of-frame step.
    virtual void updateComplete();
    void pause();   // stops the frame tick
    void resume();  // starts it; the next frame measures from now
    void slomo(double factor) override;
    // The last frame time before slow motion and pause, 0 without a tick provider. Virtual so
    // that the systems below the shell call it without linking the shell.
    double getUnadjustedFrameTime() const override;
    double getTimeAdjustmentFactor() const override;

    // --- Scenes -------------------------------------------------------------------------
    // Switches happen at the end of a frame: a request asks the current scene to end, and the
    // end-of-frame step unloads it and loads the front request, with the tick stopped.
    //
    // A later registration of a name replaces the class; a non-empty folder is recorded.
    void registerScene(const std::string& name, const runtime::Class& sceneClass,
                       const std::string& folder = {});
    // Loads the first scene, the one an empty queue returns to.
    void start(const std::string& sceneName);
    // The named scene at the end of the frame, or at once when no scene is current. A name
    // that was never registered is traced and changes nothing.
    void loadScene(const std::string& name, const runtime::Value& payload = {}) override;
    void loadSceneByClass(const runtime::Class& sceneClass, const runtime::Value& payload = {});
    // The current scene again (class, payload, name); the menus and black bars are cleared.
    void reloadScene() override;
    // Appends a request, which waits until the current scene ends.
    void queueScene(const std::string& name, const runtime::Value& payload = {});
    void queueSceneClass(const runtime::Class& sceneClass, const runtime::Value& payload = {});
    // Makes and starts the scene at once, the tick stopped meanwhile. A scene whose start
    // fails (a script failure, or running out of memory) is traced and torn down, and ends at
    // once (see unloadCurrentScene), except that the first scene failing with nothing queued
    // leaves the frames running without a scene.
    void loadSceneClass(const runtime::Class& sceneClass, const runtime::Value& payload = {},
                        const std::string& name = {});
    // Cleans the current scene up and loads the front request; with an empty queue the first
    // scene again, or, when it is not registered, the frames run on with no scene.
    void unloadCurrentScene();
    // Frees the reference cycles nothing holds any more.
    void forceGC();
    // Menus (compared by identity): the first one opened tells the scene and hides the HUD's
    // layers, the last one closed tells the scene and shows them again.
    void addMenuOpen(const runtime::Value& menu) override;
    void removeMenuOpen(const runtime::Value& menu) override;
    bool menuShowingBesides(const runtime::Value& menu) const override;
    void hideHudLayers() override;
    SaveStore* get_currentSave() const override { return currentSave.get(); }
    std::string getSceneFolderName(std::string_view sceneName) const override;
    void showHudLayers() override;

    // --- Saves --------------------------------------------------------------------------
    // Every save of the data name, holding only the `listed` members (all when empty).
    static std::vector<std::shared_ptr<PersistedData>> getSaves(std::string_view dataName,
                                                                const std::vector<std::string>& listed = {});
    void loadSaveByName(std::string_view name);
    void loadSaveByFile(const std::shared_ptr<PersistedData>& save);
    // The save with the latest "date" (the first listed of equal ones; a single save whatever
    // its date), or a new save when there is none.
    void loadLatestSave();
    // A new save named after the local time as 14 digits; a name already taken (two saves
    // within one second) gets "-2", "-3", ... appended, so no save overwrites another.
    virtual void startNewSave();
    // Shows the save indicator (the "saveIcon" definition) at the bottom right.
    void showSaveIcon();

    // --- Spawning -----------------------------------------------------------------------
    // The entity built from the definition, with a transform, placed and added to the engine,
    // or null. Zero for x, y, rotation or scale means "not given": x and y place it at a world
    // position unless both are 0, a rotation is added to the definition's, a scale sets both
    // axes of the local scale.
    ecs::core::Entity* spawn(std::string_view name, double x = 0, double y = 0, double rotation = 0,
                             double scale = 0) override;
    ecs::core::Entity* spawnEntityDefinition(const runtime::Value& definition, double x = 0, double y = 0,
                                             double rotation = 0, double scale = 0) override;
    // The named definition spawned at the first hotspot of that name the engine's hotspot
    // system lists, offset by (x, y); with `useFacing`, turned to the hotspot's facing when it
    // has one (instead of `rotation`). Null without a hotspot system or a matching hotspot.
    virtual ecs::core::Entity* spawnAtHotspot(std::string_view name, std::string_view hotspotName, double x = 0,
                                              double y = 0, double rotation = 0, double scale = 0,
                                              bool useFacing = false);
    virtual ecs::core::Entity* spawnAtSpecifiedHotspot(std::string_view name, const navigation::HotspotNode* hotspot,
                                                       double x = 0, double y = 0, double rotation = 0,
                                                       double scale = 0, bool useFacing = false);

    // --- GameServices: what the systems reach -------------------------------------------
    ecs::core::Engine* get_engine() const override { return engine.get(); }
    Scene* get_currentScene() const override { return currentScene.get(); }
    runtime::Object* get_currentSceneObject() const override { return currentScene.get(); }
    runtime::Value get_scenePayload() const override;
    std::string get_currentSceneName() const override;
    runtime::Record* get_entityDefinitions() const override { return entityDefinitions.get(); }
    int get_w() const override { return w; }
    int get_h() const override { return h; }
    platform::Stage* get_mainStage() const override { return mainStage; }
    platform::DisplayObjectContainer* get_sceneContainer() const override { return sceneContainer.get(); }
    platform::KeyPoll* get_keyPoll() const override { return keyPoll.get(); }
    ecs::signals::Signal<int, int>* get_stageResized() override { return &stageResized; }
    rendering::RenderingContext* get_context() const override { return context.get(); }
    rendering::SpritesheetManager* get_spritesheetManager() const override { return spritesheetManager.get(); }
    audio::AudioAssetManager* get_audioAssetManager() const override { return audioAssetManager.get(); }
    runtime::IntMap* get_layerDefinitions() const override { return layerDefinitions.get(); }
    const std::vector<int>* get_worldLayers() const override { return &worldLayers; }
    const std::vector<int>* get_screenLayers() const override { return &screenLayers; }
    runtime::StringMap* get_localisedTexts() const override { return localisedTexts.get(); }
    runtime::Value getSetting(std::string_view key) const override;
    void incrementKilledAmount() override { ++killedAmount; }
    void incrementUnconsciousAmount() override { ++unconsciousAmount; }
    void resetBodyCounts() override { killedAmount = accidentalAmount = unconsciousAmount = 0; }
    int get_killedAmount() const override { return killedAmount; }
    int get_accidentalAmount() const override { return accidentalAmount; }
    int get_unconsciousAmount() const override { return unconsciousAmount; }
    bool get_hasFocus() const override { return hasFocus; }

    // --- State --------------------------------------------------------------------------
    std::unique_ptr<PersistedData> gameData;               // the settings store; null in the core
    std::vector<std::shared_ptr<PersistedData>> allSaves;  // the save files found at start
    std::shared_ptr<PersistedData> currentSave;            // the save in use, or null
    platform::Stage* mainStage = nullptr;                  // the application's stage; null in the core
    std::unique_ptr<rendering::RenderingContext> context;
    std::shared_ptr<platform::OpenGLView> view;                        // the context's view; drives the frame
    std::unique_ptr<platform::DisplayObjectContainer> sceneContainer;  // above the view
    std::unique_ptr<rendering::SpritesheetManager> spritesheetManager;
    std::unique_ptr<audio::AudioAssetManager> audioAssetManager;
    std::unique_ptr<platform::KeyPoll> keyPoll;
    runtime::Ref<ecs::core::Engine> engine;
    runtime::Ref<runtime::StringMap> knownScenes;  // name -> class value
    runtime::Ref<Scene> currentScene;              // may be null
    struct SceneRequest {
        const runtime::Class* scene = nullptr;
        runtime::Value payload;
        std::optional<std::string> sceneName;
    };
    std::vector<SceneRequest> sceneQueue;  // front first
    std::unique_ptr<RenderTickProvider> tick;
    std::vector<int> worldLayers;
    std::vector<int> screenLayers;
    // Named entity definitions: one field per definition, filled by the definition loader.
    runtime::Ref<runtime::Record> entityDefinitions;
    runtime::Ref<runtime::IntMap> layerDefinitions;   // layer number -> settings; set by the game
    runtime::Ref<runtime::StringMap> localisedTexts;  // text id -> text; set by the game
    bool exitQueued = false;
    bool hasFocus = true;
    int w = 0;  // stage size, each rounded down to even
    int h = 0;
    int blackBars = 0;
    std::string dataName = "vesker";
    std::vector<runtime::Value> openMenus;  // the menus open now (null entries are dropped each frame)
    int killedAmount = 0;
    int unconsciousAmount = 0;
    int accidentalAmount = 0;
    runtime::Ref<runtime::StringMap> sceneFolderNames;  // scene name -> map folder
    ecs::signals::Signal2<int, int> stageResized;       // after a resize was applied: (w, h)
    bool stageResizedDuringLastFrame = false;
    bool stoppedGameOnContextLost = false;
    runtime::Ref<ecs::core::Entity> saveIcon;

protected:
    // How a display-state change reaches the platform; toggleFullscreen and the start-up
    // choice go through here.
    virtual void requestDisplayState(platform::DisplayState state);

private:
    // Ends the current scene, then takes every entity and system out of `e` (null: none) while
    // the services their clean-up reaches still stand. Shared by _exit and the destructor.
    void endSceneAndSystems(ecs::core::Engine* e);
    void setupStage();
    void removeStageListeners();
    void applyStageResize();
    void displayReady();
    void waitForDisplay();
    std::string uniqueSaveName(const std::string& base) const;
    const runtime::Class* registeredScene(const std::string& name) const;
    void dropCurrentScene();
    void loadNextScene();
    void endFailedScene(const std::string& name);
    HudControl* hud();
    // Asked by the stage as each frame starts (Stage::setFrameShownQuery).
    bool showsFrame();

    bool startFullScreen_ = false;
    ReadyCallback readyCallback_;
    bool readyCalled_ = false;
    bool exiting_ = false;
    std::string firstScene_;  // the name start was given
    std::vector<std::pair<std::string_view, platform::ListenerId>> stageListeners_;
    platform::ListenerId readyResizeListener_ = 0;
    std::unique_ptr<platform::DisplayObject> displayWatch_;
    // The scene whose last frame was left out, until a frame is shown again: should it still be
    // current at the next frame, that frame is shown (nothing holds the picture up for good).
    const Scene* unshownScene_ = nullptr;
    // What _exit let go of while frames may still stand on it (it runs inside the tick's and
    // the engine's own calls); released with the game.
    std::unique_ptr<RenderTickProvider> retiredTick_;
    runtime::Ref<ecs::core::Engine> retiredEngine_;
    std::shared_ptr<platform::OpenGLView> retiredView_;
};

void registerGameClasses();

}  // namespace tarnwick::engine
