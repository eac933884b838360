// The heads-up display of every level scene, the hideout included (package vesker.ui),
// priority 17: after the game rules and the drawing systems. It shows the money counter that
// rolls up toward the loot secured in the getaway cars, the pause indicator and button, the
// police countdown, the hideout's hire and store buttons, the ready prompt that holds a level
// almost frozen (factor 0.001) until the player accepts it, the help screen, the "loading"
// text of a scene change and the getaway question. It ends the heist when no crew member or
// no car is left.
//
// Elements are entities of named definitions ("veskerHUD" and its named children, "ready",
// "loading", "areyousure", "quendrelOverlayLogo") or found by name; a missing definition or
// named entity is traced once, naming it, and that element stays absent. The HUD keeps each
// element's entity and the components it changes, and clears them when it removes the
// element.
//
// Time: the play clock and the interface run on the unscaled frame time; the counter's
// roll-up is tied to the frame rate (5 % of the target per frame) and drops at once.
//
// The black bars: a `paused` adds one request on the game and a `resumed` takes it back. A
// level left while paused never sees `resumed` (the pause restores the factor on removal
// without it), so the removal takes back a request the HUD still holds.
//
// The end of a heist: the getaway (a question first when crew members would stay behind),
// the level-passed results (rating, loot figures, body count, evidence-cleaning fee, final
// loot, unlocks, the continue and reset buttons) or the failure screen. Every results screen
// is an open menu of the game. Scene changes are asked from a one-shot `updateComplete`
// listener, so they happen after every system of the frame has run. A heist's save keys are
// set together and the save is written once, so a kill between writes never leaves half of
// a heist counted. The end of a heist is defined in VeskerHUDResults.cpp, its figures in
// HeistScore.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ecs/core/Node.h"
#include "ecs/core/System.h"
#include "ecs/fwd.h"
#include "ecs/signals/Signal.h"
#include "engine/HudControl.h"
#include "engine/ai/fwd.h"
#include "engine/control/fwd.h"
#include "engine/core/fwd.h"
#include "engine/game/fwd.h"
#include "engine/navigation/fwd.h"
#include "engine/rendering/sprites/fwd.h"
#include "engine/rendering/text/fwd.h"
#include "heist/components/fwd.h"
#include "heist/mechanics/fwd.h"
#include "heist/progression/SaveSeams.h"
#include "heist/progression/fwd.h"
#include "heist/rules/fwd.h"
#include "heist/ui/Parts.h"
#include "platform/Stage.h"
#include "runtime/Objects.h"

namespace vesker::ui {

struct LooterHUDNode : ecs::core::Node {
    components::InventoryComponent* inventory = nullptr;
    tarnwick::engine::game::TeamComponent* teamComponent = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct CharacterNode : ecs::core::Node {
    tarnwick::engine::navigation::PathFollowerComponent* follower = nullptr;
    tarnwick::engine::game::TeamComponent* teamComponent = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct BodyNode : ecs::core::Node {
    rules::BodyComponent* body = nullptr;
    tarnwick::engine::game::TeamComponent* team = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class VeskerHUDSystem : public ecs::core::System,
                        public tarnwick::engine::HudControl,
                        public systems::HudSaveSignals {
    QUENDREL_CLASS(VeskerHUDSystem)
public:
    bool needsGame() const override { return true; }
    using Entity = ecs::core::Entity;
    using EntityRef = runtime::Ref<Entity>;
    using Text = tarnwick::engine::rendering::PixelTextComponent;
    using Sprite = tarnwick::engine::rendering::SpriteComponent;
    using Transform = tarnwick::engine::core::TransformComponent;

    static constexpr double READY_SLOW_FACTOR = 0.001;
    static constexpr const char* kCrewTeam = "goons";
    static constexpr int kResultsTint = 0xfcdea2;
    static constexpr int kFinalHeistLoot = 1000000;

    VeskerHUDSystem();

    int getSystemPriority() override { return 17; }
    void init() override;
    void update(double time) override;
    void removeFromEngine(ecs::core::Engine& engine) override;

    // --- Standing elements (each create guarded as the element says) -------------------
    virtual void createReadyText();
    virtual void createHireButton();
    virtual void createStoreButton();
    virtual void createLoadingText();
    virtual void createLootCounter();
    virtual void createPauseIndicator();
    virtual void createPauseButton();
    virtual void createPoliceCountdown();

    // The getaway: unless confirmed, with crew left behind outside the hideout, the question
    // is put (the game frozen); otherwise the cars are emptied and removed with the crew in
    // them, their unlocks recorded, and the heist ends where the place says.
    virtual void getawayClicked(Entity* clicked, bool confirmed);
    void getawayClicked() override { getawayClicked(nullptr, false); }
    ecs::signals::Signal0* get_goToHideout() override { return goToHideout.get(); }
    ecs::signals::Signal0* get_levelReset() override { return levelReset.get(); }

    // --- Controls -------------------------------------------------------------------------
    virtual void readyClicked(Entity* clicked);
    virtual void pauseClicked(Entity* clicked);
    virtual void resetClicked(Entity* clicked);
    virtual void quitClicked(Entity* clicked);
    virtual void helpClicked(Entity* clicked);
    virtual void fullscreenClicked(Entity* clicked);
    virtual void hireClicked(Entity* clicked);
    virtual void storeClicked(Entity* clicked);
    virtual void paused();
    virtual void resumed();
    virtual void keyDownListener(const platform::StageEvent& event);
    virtual void keyUpListener(const platform::StageEvent& event);
    // The system's container and render layer 6; one showLayers undoes any number of hides.
    void hideLayers() override;
    void showLayers() override;

    // Places every element that exists on the screen camera's virtual size; the arguments
    // (the stage size) are not used.
    virtual void stageResize(int width, int height);
    virtual void characterNodeAdded(ecs::core::Node* node);
    virtual void characterNodeRemoved(ecs::core::Node* node);

    // --- Results --------------------------------------------------------------------------
    virtual void setupGameOver(const std::string& reason = "Your team is dead");
    virtual void setupLevelPassed();
    virtual void createSuccessText(const std::string& text = "Success");
    virtual void createGameOverText(const std::string& text);
    // The target shown is raised to the loot when the loot is greater.
    virtual void createLootStatsText(int loot, int target);
    virtual void createBodyCountText(int tint = kResultsTint);
    // The fee as a whole percent, truncated.
    virtual void createPenaltyText(double fee = 0.0, int tint = kResultsTint);
    virtual void createFinalLootText(double total);
    virtual Entity* createResultsBg();
    // The carried unlocks' `unlockedElement`s, then the `notFoundElement`s of the unlocks
    // still on the level; `newUnlocks` emptied.
    virtual void createUnlocks();
    virtual void createBackToHideoutButton(bool isContinue = false);
    virtual void createResetHeistButton();
    // Leave for the hideout or the city map at the end of the frame.
    virtual void toHideout();
    virtual void toMap();
    // "goons" of the save (full name -> data) in its key order: who of the two story crew
    // members survived.
    static std::string survivorsText(const runtime::Value& goons);

    // --- Removal of elements (each only when its entity is alive) ----------------------
    virtual void removeUnlocks();
    virtual void removeHireButton();
    virtual void removeReadyText();
    virtual void removeLoadingText();
    virtual void removeLootCounter();
    virtual void removePauseIndicator();
    virtual void removePauseButton();
    virtual void removePoliceCountDown();
    virtual void removeGameOver();
    virtual void removeSucces();
    virtual void removeBodyCount();
    virtual void removeResultsBg();
    virtual void removeLootStatsText();
    virtual void removePenalty();
    virtual void removeFinalLoot();
    virtual void removeBackToHideoutButton();
    virtual void removeResetButton();
    // The pause indicator and button, the police countdown, the game over, the body count,
    // the results' backdrop and the loot statistics, in that order.
    void removeBarAndResults();

    // --- State (declaration order of the data model) -----------------------------------
    tarnwick::engine::ai::AISystem* ais = nullptr;
    tarnwick::engine::control::CameraControlSystem* cameraControlSystem = nullptr;
    systems::SaveSystem* save = nullptr;
    std::shared_ptr<ecs::core::NodeList> looterNodes;
    std::shared_ptr<ecs::core::NodeList> characterNodes;
    std::shared_ptr<ecs::core::NodeList> bodyNodes;
    bool getaway = false;
    int goonCount = 0;       // kept at 0
    int characterTotal = 0;  // non-crew characters that entered `characterNodes`; never lowered
    EntityRef hudBase;
    EntityRef lootCounter;
    Text* lootCounterText = nullptr;
    Transform* lootCounterTransform = nullptr;
    EntityRef pauseIndicator;
    Sprite* pauseIndicatorSprite = nullptr;
    Transform* pauseIndicatorTransform = nullptr;
    EntityRef pauseButton;
    Sprite* pauseButtonSprite = nullptr;
    Transform* pauseButtonTransform = nullptr;
    EntityRef policeCountdown;
    Text* policeCountdownText = nullptr;
    Transform* policeCountdownTransform = nullptr;
    EntityRef hireButton;
    EntityRef storeButton;
    EntityRef gameOver;
    Text* gameOverText = nullptr;
    Transform* gameOverTransform = nullptr;
    EntityRef success;
    Text* successText = nullptr;
    Transform* successTransform = nullptr;
    EntityRef lootStats;
    Text* lootStatsText = nullptr;
    Transform* lootStatsTransform = nullptr;
    EntityRef resultsBg;
    Transform* resultsBgTransform = nullptr;
    EntityRef bodyCount;
    Text* bodyCountText = nullptr;
    Transform* bodyCountTransform = nullptr;
    EntityRef penalty;
    Text* penaltyText = nullptr;
    Transform* penaltyTransform = nullptr;
    EntityRef finalLoot;
    Text* finalLootText = nullptr;
    Transform* finalLootTransform = nullptr;
    EntityRef backToHideoutButton;
    Transform* backToHideoutButtonTransform = nullptr;
    EntityRef toMapButton;
    Transform* toMapButtonTransform = nullptr;
    EntityRef resetButton;
    Transform* resetButtonTransform = nullptr;
    tarnwick::engine::game::PauseSystem* pauseSystem = nullptr;
    systems::AlarmSystem* alarmSystem = nullptr;
    EntityRef helpScreen;
    EntityRef loading;
    Transform* loadingTransform = nullptr;
    EntityRef ready;
    Transform* readyTransform = nullptr;
    runtime::Ref<runtime::Array> newUnlocks;      // UnlockComponents to show; null after removal
    runtime::Ref<runtime::Array> unlockElements;  // the entities that show them
    std::unique_ptr<ecs::signals::Signal0> levelReset;
    std::unique_ptr<ecs::signals::Signal0> goToHideout;
    std::unique_ptr<ecs::signals::Signal0> goToMap;
    std::unique_ptr<ecs::signals::Signal0> getAwayEvent;
    EntityRef areyousure;
    double levelPlayTime = 0.0;
    components::CarComponent* getAwayVehicle = nullptr;
    bool helpShowing = false;
    bool allowPauseToggling = false;
    bool wasPausedBeforeMenu = false;  // the pause menu's
    int min = 0;
    int sec = 0;
    bool firstFrame = true;
    int previousCurrentLoot = 0;
    int currentLoot = 0;
    int visualLoot = 0;
    bool backToHideoutIsContinue = false;

    // The black-bars request a `paused` made and no `resumed` has taken back yet.
    bool holdsBlackBars = false;

private:
    struct Secured {
        bool crew = false;
        bool car = false;
    };
    Secured secureLoot();
    bool failureCheck(const Secured& secured);
    void rollCounter();
    void updateCountdown(double time);
    void acceptReadyPrompt();
    void hideHelpScreen();
    // The help picture's backdrop (its child tagged "helpBackdrop", when its definition has
    // one) takes every click beside the picture while the help button shows it.
    void helpTakesClicks(bool on);
    void setEdgeScroll(bool on);
    void wireSkipToMap();
    void markTutorialPlayed();
    void wireAreYouSure();
    bool inHideout() const;
    void track(const std::string& label, int value = 0) const;
    void trackBodyCounts() const;
    // The named scene at the end of this frame.
    void loadSceneAtFrameEnd(const std::string& name);
    // The way out of the level (hideout or map): the signal, the "loading" text, the scene.
    void leaveFor(ecs::signals::Signal0* signal, const std::string& scene);
    void removeResultsForLeaving(bool hire);
    void backToHideoutClicked(Entity* clicked);
    void askBeforeLeaving();
    void recordUnlocks(Entity* crewMember);
    // A results text of the stroked screen font on the screen layer, added to the engine.
    EntityRef createResultsText(const std::string& text, int spacing, double lineHeight,
                                std::optional<double> scale, int tint, Text*& textOut, Transform*& transformOut);
    // The definition of the name, or null with one trace line naming it.
    runtime::Value definition(const char* name) const;
    // The entity of the name in the engine, or null with one trace line naming it.
    Entity* named(const char* name) const;
    // The click callback of the entity, or a trace naming the element and the component.
    void setClick(Entity* entity, const char* element, void (VeskerHUDSystem::*handler)(Entity*),
                  bool secondary = false);
    void removeElement(EntityRef& entity);
    // Removes the element when alive, then clears its entity and part fields.
    template <class... Parts>
    void removeAndClear(EntityRef& entity, Parts*&... parts);
    void removeButton(EntityRef& button, Transform*& transform);

    StageKeyListeners keyListeners_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // dropped at removal: late callbacks do nothing
};

}  // namespace vesker::ui
