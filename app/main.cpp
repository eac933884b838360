// The game's entry point: the window, then the main class, then frames until the game ends
// (its exit, the window's close button, or an uncaught error, which the crash reporter
// records).
#include <cstdio>
#include <exception>

#include "engine/CrashDumper.h"
#include "heist/TheQuendrel.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
    // The defaults are the game's window: 1280 x 800, resizable, vsync and stencil on,
    // "The Quendrel", 60 frames per second.
    const platform::WindowConfig window;
    try {
        platform::Application app(argc, argv, window);
        vesker::registerTheQuendrelClasses();
        // The game shuts its scene down and lets go of the stage before the application closes
        // the window.
        return runtime::make<vesker::TheQuendrel>()->runFrames();
    } catch (const std::exception& e) {
        // Start-up failed before the frame loop could report it.
        if (auto* reporter = tarnwick::engine::CrashDumper::active())
            reporter->handleUncaughtError(e.what());
        else
            std::fprintf(stderr, "The Quendrel could not start: %s\n", e.what());
        return 1;
    }
}
