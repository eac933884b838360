// The title scene ("Splash"): the maker's logo once per run, the title menu (New, Load,
// Continue, Exit), the load-game list and the loading screens, then the switch to the scene
// where play begins.
//
// Screens are named, ordered entity lists without duplicates; the entities of a screen that is
// not shown exist outside the engine. Showing a screen puts its entities into the engine under
// an anchor, hiding it takes them out with their children. Within 0.1 s of the last change a
// screen is only shown when forced. Escape is read as a held key every frame. The switch to
// the next scene is queued from `update`, so the loading text is drawn first.
//
// `nextScene`, `nextScenePayload` and `splashesShown` are class-wide and outlive the scene: a
// later visit in the same run goes straight to the menu.
//
// The load-game list: one row per save ("latestLevel" or "The Quendrel", then three spaces and
// the month and day of its "date"), a details panel with the save's date, money and up to six
// of its crew in the save's own key order, and an accept button for the row clicked last.
// Save values are read tolerantly: a missing key or one of the wrong type reads as absent.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ecs/core/Entity.h"
#include "engine/Scene.h"
#include "engine/fwd.h"
#include "platform/Stage.h"

namespace vesker::scenes {

class SplashScene : public tarnwick::engine::Scene {
    QUENDREL_CLASS(SplashScene)
public:
    using EntityRef = runtime::Ref<ecs::core::Entity>;

    // --- Scene hooks ---------------------------------------------------------------------
    // Takes the version text out of the engine, then the scene's own clean-up.
    void cleanup() override;
    // Escape, the first frame on the menu, the time-out, the clock, the queued switch.
    void update(double time) override;
    Systems getSystems() override;
    ComponentClasses getComponents() override;
    // "musicOpening", then the sheet groups "splash" and "mission".
    void loadAssets() override;
    void unloadAssets() override;
    // "cameraRig" (minimum zoom 0.5) and "uiCamera" as the screen camera.
    void createCameras() override;
    // The page view, the pointer tracker, the stage click that skips the logo, the screens,
    // the logo (first visit) or the menu, and the opening music.
    void createEntities() override;

    // --- Screens -------------------------------------------------------------------------
    // The count and the payload {"playerCount": count}; the children of `root` tagged
    // "playerCount" show alpha 1 where their text is the count, 0.5 elsewhere.
    virtual void setPlayerCount(int count, ecs::core::Entity* root);
    virtual void goForward();
    virtual void goBack();
    virtual void setScreenTimeout(double seconds) { screenTimeout = seconds; }
    // False for a name without a screen.
    virtual bool hideScreen(const std::string& name);
    // True when the screen was shown and became current; a null anchor means `screenAnchor`.
    virtual bool showScreen(const std::string& name, bool force = false, bool hideCurrent = true,
                            ecs::core::Entity* anchor = nullptr);
    virtual void addToScreen(const std::string& name, ecs::core::Entity* entity);
    virtual void removeFromScreen(const std::string& name, ecs::core::Entity* entity);
    virtual void initScreens();

    // --- Fields --------------------------------------------------------------------------
    std::map<std::string, std::vector<EntityRef>> screens;
    EntityRef screenAnchor;
    EntityRef leftBottomAnchor;
    EntityRef rightBottomAnchor;
    EntityRef versionEntity;
    bool loadNextScene = false;
    int screenTweenLength = 2500;  // read by no operation of the scene
    int playerCount = 2;
    std::string nextScreen;
    std::string previousScreen;
    std::string currentScreen;
    bool savesDone = false;
    EntityRef titleScreen;
    EntityRef newGame;
    EntityRef loadGame;
    EntityRef continueGame;
    EntityRef exitGame;
    EntityRef loadGameList;
    EntityRef loadGameDetails;
    EntityRef loadGameButton;
    EntityRef cancelButton;
    EntityRef titleMenuLoadGameBG;
    EntityRef loadingScreenEntity;
    EntityRef loadingText;
    EntityRef logoScreen;
    EntityRef earlyAccess;  // set by no operation of the scene
    bool inMenu = false;
    double timeSinceLastScreen = 0;
    double screenTimeout = 0;
    std::vector<EntityRef> goonSlots;  // the load-game list's six crew slots

    static std::string nextScene;          // "default" at start
    static runtime::Value nextScenePayload;  // null at start
    static bool splashesShown;

    // The row label of a save: "latestLevel" (or "The Quendrel"), then with a "date" three
    // spaces and what the date holds from index 5 on, at most five characters (MM-DD).
    static std::string saveLabel(const tarnwick::engine::PersistedData& save);

protected:
    // The menu handlers.
    void onNew();
    void onContinue();
    void onLoad();
    void onRow(const std::shared_ptr<tarnwick::engine::PersistedData>& save);
    void onAccept(const std::shared_ptr<tarnwick::engine::PersistedData>& save);

private:
    EntityRef make(std::string_view definition, ecs::core::Entity* parent = nullptr);
    // The entry gets the handler, or is dimmed without one.
    void bindOrDim(ecs::core::Entity* entry, runtime::Value handler);
    void showLoadingText();
    void hideCurrentForLoading() { showScreen("Loading"); }
    void fillCrew(const runtime::Value& goons);

    platform::ListenerId stageClick_ = 0;
};

}  // namespace vesker::scenes
