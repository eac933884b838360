/*
 * Ties SDL's lifetime, event delivery, drawing and frame pacing into one loop. Each pass of run()
 * drains SDL's queue into the stage, draws, then sleeps until the frame's deadline. The static
 * pulse() has no instance passed to it, so it reaches the application through gCurrent, which the
 * Registration member sets and clears.
 */
#include "platform/Application.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/Process.h"
#include "platform/SdlEvents.h"
#include "runtime/Pulse.h"
#include "runtime/Trace.h"

namespace platform {
namespace {

Application* gCurrent = nullptr;

// Holds run() to the frame rate by sleeping until each frame's deadline. Deadlines advance by
// one period from the previous one so the rate holds on average; after a stall it starts over
// instead of rushing to catch up.
class FramePacer {
public:
    // A rate of zero or less gives a zero period, which turns pacing off.
    explicit FramePacer(int frameRate)
        : period_(frameRate > 0 ? SDL_GetPerformanceFrequency() / static_cast<Uint64>(frameRate) : 0),
          deadline_(SDL_GetPerformanceCounter() + period_) {}

    void wait() {
        if (period_ == 0) return;
        Uint64 now = SDL_GetPerformanceCounter();
        if (now < deadline_) {
            // Whole milliseconds, rounded down: with 10.7 ms left it asks for 10, and under 1 ms
            // it does not sleep.
            Uint64 ms = (deadline_ - now) * 1000 / SDL_GetPerformanceFrequency();
            if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
            deadline_ += period_;
        } else {
            deadline_ = now + period_;
        }
    }

private:
    Uint64 period_;
    Uint64 deadline_;
};

}  // namespace

Application::Registration::Registration(Application* app) {
    // Throwing here leaves gCurrent on the live application, since the destructor of a
    // Registration that failed to construct never runs.
    if (gCurrent) throw std::logic_error("Only one platform::Application may live at a time");
    gCurrent = app;
}

Application::Registration::~Registration() { gCurrent = nullptr; }

Application::SdlSession::SdlSession() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        throw std::runtime_error(std::string("Could not start SDL: ") + SDL_GetError());
    // Controllers are optional: without them the game runs on keyboard and mouse.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        TRACE(std::string("Game controllers unavailable: ") + SDL_GetError());
}

Application::SdlSession::~SdlSession() { SDL_Quit(); }

Application::Application(int argc, const char* const* argv, const WindowConfig& config, Clock* clock)
    : registration_(this),
      window_(std::make_unique<Window>(config)),
      stage_(window_.get()),
      translator_(std::make_unique<SdlEventTranslator>(stage_, *window_)),
      clock_(clock ? clock : &systemClock_),
      frameRate_(config.frameRate) {
    setProcessArguments(argc, argv);
    returnLargeBlocksToTheSystem();
    // Installed last, when every member a pulse uses is built; the destructor removes it before
    // any member goes.
    runtime::setPulseHook(&Application::pulse);
}

Application::~Application() { runtime::setPulseHook(nullptr); }

void Application::pulse() {
    Application* app = gCurrent;
    const std::uint64_t now = SDL_GetTicks64();
    // With a last pulse at 1000 ms, a call at 1099 returns and one at 1100 pumps.
    if (!app || now - app->lastPulse_ < kPulseMilliseconds) return;
    app->lastPulse_ = now;
    SDL_PumpEvents();
    SDL_Event quit;
    // Peeking leaves the queue as it was, so input that arrived during the load still reaches the
    // next pumpEvents().
    if (SDL_PeepEvents(&quit, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) <= 0) return;
    TRACE("Quit requested during a long load: the program ends now");
    // _Exit runs no destructors or atexit handlers and need not flush stdio, so buffered output is
    // written first.
    std::fflush(nullptr);
    std::_Exit(0);
}

Application* Application::current() { return gCurrent; }

void Application::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            closeRequested();
        else
            translator_->translate(event);
    }
    stage_.flushPendingResize();
}

void Application::renderFrame() {
    if (!window_->contextLive()) return;
    if (stage_.render()) window_->swap();  // a frame left out keeps the last one shown up
}

void Application::runFrame() {
    pumpEvents();
    if (!exitRequested_) renderFrame();
}

int Application::run() {
    FramePacer pacer(frameRate_);
    while (!exitRequested_) {
        try {
            runFrame();
        } catch (const std::exception& e) {
            return crash(e.what());
        } catch (...) {
            return crash("unknown error");
        }
        if (!exitRequested_) pacer.wait();
    }
    return exitCode_;
}

void Application::requestExit(int code) {
    // After requestExit(2), a later requestExit(0) changes nothing and run() returns 2.
    if (exitRequested_) return;
    exitRequested_ = true;
    exitCode_ = code;
}

void Application::closeRequested() {
    // With a handler set, the loop goes on until something calls requestExit().
    if (closeHandler_)
        closeHandler_();
    else
        requestExit(0);
}

int Application::crash(const std::string& message) {
    if (crashHandler_)
        crashHandler_(message);
    else
        TRACE("Uncaught error: " + message);
    // Set directly, not through requestExit(), so code 1 wins even if the crash handler requested
    // an exit with another code.
    exitRequested_ = true;
    exitCode_ = 1;
    return 1;
}

}  // namespace platform
