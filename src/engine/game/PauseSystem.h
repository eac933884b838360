// The tactical pause (priority 5): the one owner of the game's time factor during a heist.
// Requests (toggle, pause, resume) are remembered and applied at the next update, early in
// the next frame, through the shell's `slomo`; only the last request of a frame counts. An
// ordinary pause runs the world at 0.02 of its speed; a pause given a factor of 0 or more uses
// that factor until the next `resume`.
#pragma once

#include "ecs/core/System.h"
#include "ecs/signals/Signal.h"

namespace tarnwick::engine::game {

class PauseSystem : public ecs::core::System {
    QUENDREL_CLASS(PauseSystem)
public:
    static constexpr int QUEUE_TOGGLE = 1;
    static constexpr int QUEUE_PAUSE = 2;
    static constexpr int QUEUE_RESUME = 3;

    PauseSystem() = default;

    int getSystemPriority() override { return 5; }
    void update(double time) override;
    // Back to the running factor when removed while paused (without `resumed`); the
    // signals lose their listeners.
    void removeFromEngine(ecs::core::Engine& engine) override;

    virtual void toggle();
    // A factor below 0 (or none) keeps the last override.
    virtual void pause(double slowFactor = -1.0);
    virtual void resume();
    virtual bool isPausedOrQueuedPaused() const;

    bool isPaused = false;
    double pausedTimeAdjustmentFactor = 0.02;
    double runningTimeAdjustmentFactor = 1.0;
    double overriddenSlowFactor = -1.0;
    int queued = 0;
    ecs::signals::Signal0 paused;
    ecs::signals::Signal0 resumed;

protected:
    virtual void _pause();
    virtual void _resume();

private:
    void setFactor(double factor);
};

}  // namespace tarnwick::engine::game
