// The program's platform: SDL, the window with its GL context, the audio output, the stage,
// the clock, the process arguments and the frame loop. Exactly one lives at a time; main() makes it first
// and destroys it last, after everything that holds its stage.
//
// A frame is pumpEvents() (SDL events become stage events, between frames) then
// renderFrame() (background, the stage's children with their render callbacks, swap; a frame
// the stage leaves out is not swapped, Stage::render).
// runFrame() does one frame, so a test drives the program frame by frame; run() repeats it,
// paced to the configured frame rate, until an exit is requested.
//
// Closing the window (or SIGINT) calls the close handler, which the game points at its own
// exit path; with no handler the application requests exit itself.
//
// Between frames nothing reads the events, so a quit asked for while a long load runs (the
// window closed, SIGTERM or SIGINT, which SDL turns into a quit event) would wait for the
// load. The application is the process's pulse hook (runtime/Pulse.h): at most every
// kPulseMilliseconds it pumps the window system's events, and when a quit is among them it
// ends the program at once (code 0) rather than in the middle of the load's own frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/OpenAL.h"
#include "platform/Stage.h"
#include "platform/Window.h"
#include "platform/fwd.h"

namespace platform {

class Application {
public:
    // Starts SDL's video, opens the audio output and the window (throws std::runtime_error when
    // the window does not open) and keeps the process arguments (Process.h). `clock` is not
    // owned and must outlive the application; null selects a system clock started now.
    Application(int argc, const char* const* argv, const WindowConfig& config = {}, Clock* clock = nullptr);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The live application, or null.
    static Application* current();

    Stage& stage() { return stage_; }
    Window& window() { return *window_; }
    // Open unless no output could be opened (then the game runs silent).
    AudioDevice& audio() { return audio_; }
    Clock& clock() { return *clock_; }

    void pumpEvents();
    // Does nothing while the GL context is lost.
    void renderFrame();
    // pumpEvents, then renderFrame unless the pump requested exit. Exceptions pass through.
    void runFrame();
    // Frames until exit is requested; returns the exit code. An exception escaping a frame is an
    // uncaught error: the crash handler (or else the trace log) gets its message and run returns 1.
    int run();

    // Ends run() after the current frame with this code. The first request's code stands.
    void requestExit(int code = 0);
    bool exitRequested() const { return exitRequested_; }
    int exitCode() const { return exitCode_; }

    static constexpr unsigned kPulseMilliseconds = 100;
    // The pulse hook: ends the program when a quit has arrived since the last frame.
    static void pulse();

    void setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }
    void setCrashHandler(std::function<void(const std::string& message)> handler) {
        crashHandler_ = std::move(handler);
    }

private:
    // Makes this the current application (throws std::logic_error when another is live) before
    // any member touches SDL, and clears it after the last one let go.
    struct Registration {
        explicit Registration(Application* app);
        ~Registration();
    };
    struct SdlSession {
        SdlSession();
        ~SdlSession();
    };
    void closeRequested();
    int crash(const std::string& message);

    Registration registration_;
    SdlSession sdl_;
    AudioDevice audio_;
    std::unique_ptr<Window> window_;
    Stage stage_;
    std::unique_ptr<SdlEventTranslator> translator_;
    SystemClock systemClock_;
    Clock* clock_;
    int frameRate_;
    std::uint64_t lastPulse_ = 0;  // SDL ticks
    bool exitRequested_ = false;
    int exitCode_ = 0;
    std::function<void()> closeHandler_;
    std::function<void(const std::string&)> crashHandler_;
};

}  // namespace platform
