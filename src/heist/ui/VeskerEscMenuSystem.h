// The pause menu (package vesker.ui), priority 17, on every level and on the map scene.
// Escape opens and closes it (one toggle per press: a release of Escape with the window's
// focus re-arms it). It works from the stage's key events and the entries' clicks; it has no
// per-frame work.
//
// The menu is the entity of the definition "escMenu"; its entries are its children found by
// tag, each with a ClickableComponent: continue, full screen, to the title ("Reset Demo" in
// demo mode), quit and music everywhere; the help screen and the reset with the HUD (a
// level); the Halloween switch without it (the map scene). A missing definition, tag or
// component is traced once, naming it, and that entry stays absent.
//
// While it shows, a heist stands still (factor 0) with the HUD's pause controls hidden.
// Closing with Escape puts back the state before: running, or paused at the factor then in
// force. The continue entry resumes only a heist that was running, and the cinematic player
// runs on either way (the menu froze it on opening). Removal closes an open menu without
// resuming.
#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "ecs/core/System.h"
#include "heist/progression/fwd.h"
#include "heist/ui/Parts.h"
#include "platform/Stage.h"
#include "runtime/Objects.h"

namespace vesker::ui {

class VeskerHUDSystem;

class VeskerEscMenuSystem : public ecs::core::System {
    QUENDREL_CLASS(VeskerEscMenuSystem)
public:
    bool needsGame() const override { return true; }
    using Entity = ecs::core::Entity;

    int getSystemPriority() override { return 17; }
    void init() override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    // Notes whether another screen holds the game as the frame's key presses come in.
    void update(double time) override;

    virtual void keyDownListener(const platform::StageEvent& event);
    virtual void keyUpListener(const platform::StageEvent& event);
    // Places the open menu at x 100 and half the screen camera's height (the arguments are
    // not used).
    virtual void stageResize(int width, int height);
    virtual void fullscreenClicked(Entity* clicked);
    virtual void createEscMenu();
    virtual void removeEscMenu();

    bool isShowing = false;
    VeskerHUDSystem* hudSystem = nullptr;  // null on the map scene
    systems::GoonManagementSystem* goonManager = nullptr;
    systems::ObjectiveSystem* objectiveSys = nullptr;
    runtime::Ref<Entity> escMenu;
    double beforeEscWasPausedWith = 0.02;
    bool allowEscMenuToggling = true;

private:
    bool anotherScreenHolds() const;
    void open();
    void close();
    // The HUD's layers and pause controls back, as before the menu.
    void restoreHud();
    void continueClicked(Entity* clicked);
    void toTitleClicked(Entity* clicked);
    void quitClicked(Entity* clicked);
    void musicClicked(Entity* clicked);
    // The music entry says whether the music plays: "$escMenuMusicOn" or "$escMenuMusicOff".
    void showMusicState();
    void helpClicked(Entity* clicked);
    void resetClicked(Entity* clicked);
    void halloweenClicked(Entity* clicked);
    // The menu's first child of the tag, or null with one trace line naming it.
    Entity* entry(const char* tag) const;
    void onClick(const char* tag, void (VeskerEscMenuSystem::*handler)(Entity*));
    void removeEntry(const char* tag);

    StageKeyListeners keyListeners_;
    // Another screen held the game at the last update: a press that closes that screen (its own
    // listener may hear the press first) does not also open the menu over what it uncovers.
    bool screenHeldBeforePress_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // dropped at removal: late clicks do nothing
};

}  // namespace vesker::ui
