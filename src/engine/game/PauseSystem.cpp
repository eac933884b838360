/*
 * Turns pause requests into changes of the game's time factor. The request methods only store a
 * code; update takes it, compares it with isPaused, and _pause or _resume then sets the factor and
 * notifies the listeners. A request that matches the current state leaves the factor alone.
 */
#include "engine/game/PauseSystem.h"

#include "engine/game/Package.h"
#include "engine/services/GameServices.h"

namespace tarnwick::engine::game {

QUENDREL_DEFINE_CLASS(PauseSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<PauseSystem>& b) {
    QUENDREL_FIELDS(b, isPaused, pausedTimeAdjustmentFactor, runningTimeAdjustmentFactor, overriddenSlowFactor,
                    queued);
    QUENDREL_METHODS(b, toggle);
    // The factor is optional by name too: a missing one is not a freeze.
    b.methodRaw("pause", [](PauseSystem& s, runtime::Args a) {
        const runtime::Value& factor = runtime::argAt(a, 0);
        // A missing or non-numeric argument becomes -1, which pause takes as no factor given,
        // while 0 stays a real factor.
        s.pause(factor.isNumber() ? factor.asNumber() : -1.0);
        return runtime::Value();
    });
    QUENDREL_METHODS(b, resume, isPausedOrQueuedPaused);
    b.staticField("QUEUE_TOGGLE", [] { return runtime::Value(QUEUE_TOGGLE); });
    b.staticField("QUEUE_PAUSE", [] { return runtime::Value(QUEUE_PAUSE); });
    b.staticField("QUEUE_RESUME", [] { return runtime::Value(QUEUE_RESUME); });
    b.constructor([](runtime::Args) { return runtime::make<PauseSystem>(); });
})

void PauseSystem::toggle() { queued = QUEUE_TOGGLE; }

void PauseSystem::pause(double slowFactor) {
    if (slowFactor >= 0) overriddenSlowFactor = slowFactor;
    queued = QUEUE_PAUSE;
}

void PauseSystem::resume() {
    // Cleared here and not in _resume, so a toggle that resumes keeps the override for the next
    // pause.
    overriddenSlowFactor = -1.0;
    queued = QUEUE_RESUME;
}

// A queued toggle is not counted, and a paused game still answers true while a resume waits.
bool PauseSystem::isPausedOrQueuedPaused() const { return isPaused || queued == QUEUE_PAUSE; }

void PauseSystem::update(double) {
    const int request = queued;
    // Emptied before the signals go out, so a request made by a listener survives until the next
    // update.
    queued = 0;
    const bool toPause = request == QUEUE_PAUSE || (request == QUEUE_TOGGLE && !isPaused);
    const bool toResume = request == QUEUE_RESUME || (request == QUEUE_TOGGLE && isPaused);
    if (toPause && !isPaused) {
        isPaused = true;
        _pause();
    } else if (toResume && isPaused) {
        isPaused = false;
        _resume();
    }
}

void PauseSystem::_pause() {
    // With the default fields, an override of 0 gives 0 and an override of -1 gives 0.02.
    setFactor(overriddenSlowFactor >= 0 ? overriddenSlowFactor : pausedTimeAdjustmentFactor);
    paused.dispatch();
}

void PauseSystem::_resume() {
    setFactor(runningTimeAdjustmentFactor);
    resumed.dispatch();
}

void PauseSystem::removeFromEngine(ecs::core::Engine& e) {
    System::removeFromEngine(e);
    if (isPaused) setFactor(runningTimeAdjustmentFactor);
    paused.removeAll();
    resumed.removeAll();
}

void PauseSystem::setFactor(double factor) {
    if (game) game->slomo(factor);
}

}  // namespace tarnwick::engine::game
