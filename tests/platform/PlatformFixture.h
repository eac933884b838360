// Shared helpers of the platform tests: a real window on SDL's offscreen driver, a manual
// clock, SDL events pushed the way the window system would queue them, and a recorder of
// stage events.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Stage.h"

namespace platform::testing {

// Builds the small window configuration and the application that the window and input tests run
// on, and supplies the helpers that feed and observe it. A test pushes events into SDL's queue,
// has the application pump them, and reads the result from a recorder attached to the stage.
// Recorders hold a reference to the stage, so they must be destroyed before the application is.
inline WindowConfig smallWindow() {
    WindowConfig config;
    config.width = 64;
    config.height = 48;
    config.frameRate = 0;
    return config;
}

class ApplicationTest : public ::testing::Test {
protected:
    // The driver variable is set without overwriting, so a value already in the environment wins.
    // It has to be in place before the application starts SDL.
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        const char* argv[] = {"platform_tests"};
        app = std::make_unique<Application>(1, argv, smallWindow(), &clock);
        app->pumpEvents();  // the window's own start-up events
    }
    void TearDown() override { app.reset(); }

    Stage& stage() { return app->stage(); }

    // Declared before the application, which is given its address, so that the clock is destroyed
    // after it.
    ManualClock clock;
    std::unique_ptr<Application> app;
};

// Every event of the given types the stage dispatches, in order.
class EventRecorder {
public:
    EventRecorder(Stage& stage, std::vector<std::string_view> types) : stage_(stage) {
        for (std::string_view type : types)
            ids_.emplace_back(std::string(type), stage.addEventListener(type, [this](const StageEvent& e) {
                heard.push_back(e);
            }));
    }
    // The listeners capture this object, so they must leave the stage before it goes.
    ~EventRecorder() {
        for (const auto& [type, id] : ids_) stage_.removeEventListener(type, id);
    }
    std::vector<std::string> types() const {
        std::vector<std::string> out;
        for (const StageEvent& e : heard) out.push_back(e.type);
        return out;
    }
    std::vector<StageEvent> heard;

private:
    Stage& stage_;
    std::vector<std::pair<std::string, ListenerId>> ids_;
};

inline void pushKey(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    // SDL_PushEvent returns 1 only if the event was queued; 0 means it was filtered out. A failure
    // here ends this helper, not the calling test.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

inline void pushButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

inline void pushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

inline void pushWindowEvent(Uint8 windowEvent) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = windowEvent;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

}  // namespace platform::testing
