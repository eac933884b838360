// Cinematics (default priority 6): the current scene's sets (from the main class's table,
// by scene name) are shown one after another as soon as the scene runs. Each set creates its
// screen entities (open menus while shown), waits for their tweeners, and stays for its
// "duration" (5 s when absent) in real seconds (`unadjustedFrameTime`), while the world runs
// at a thousandth of its speed through the pause service. Space, Enter or a mouse press
// (stage listeners, outside the engine update) only set `skip`; the update ends the set once
// it has been up for 0.2 s. After the last set the pause service is asked to resume, even
// over a pause the player made. While `isPaused` (the pause menu) nothing advances.
//
// A screen-entity name that gives no definition is traced with the name and skipped.
#pragma once

#include <string>
#include <vector>

#include "ecs/core/System.h"
#include "engine/core/TweenerComponent.h"
#include "engine/game/fwd.h"
#include "platform/Stage.h"
#include "runtime/Objects.h"

namespace tarnwick::engine::game {

class CinematicSystem : public ecs::core::System {
    QUENDREL_CLASS(CinematicSystem)
public:
    using Entity = ecs::core::Entity;

    CinematicSystem() = default;

    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;  // counts real time; the frame time is ignored
    void init() override;

    virtual void keyDownListener(const platform::StageEvent& event);
    virtual void mouseDownListener(const platform::StageEvent& event);
    virtual bool checkIfShouldStillRun();
    virtual bool showEntities();
    virtual void hideEntities();
    virtual bool checkForSkip();
    virtual void createEntities();
    virtual void removeEntities();

    runtime::Ref<runtime::Array> cinematics;  // the scene's sets, or null
    int currentSet = 0;
    std::vector<runtime::Ref<Entity>> entities;
    bool currentShown = false;
    PauseSystem* slomo = nullptr;
    MusicDirector* musicDirector = nullptr;
    double duration = 5.0;
    bool isRunning = false;
    bool isPaused = false;  // set by the pause menu while it is open
    std::vector<std::string> clipNames;
    double entitiesStarted = 0.0;  // real seconds since the set's entities were created
    bool skip = false;
    bool firstTime = true;
    std::vector<core::TweenerComponent*> showTweeners;

private:
    runtime::Value currentSetRecord() const;
    void hideHelpScreen();

    platform::Stage* stage_ = nullptr;
    platform::ListenerId keyListener_ = 0;
    platform::ListenerId mouseListener_ = 0;
};

}  // namespace tarnwick::engine::game
