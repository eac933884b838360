// The real window on SDL's offscreen driver with a hand-stepped clock, as the game runs in
// tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Process.h"

namespace app_testing {

inline platform::WindowConfig testWindow(int width = 64, int height = 48) {
    platform::WindowConfig config;
    config.width = width;
    config.height = height;
    config.frameRate = 0;
    return config;
}

class AppTest : public ::testing::Test {
protected:
    // Arguments after the program name; the application keeps them as the process arguments.
    void startApplication(const std::vector<std::string>& arguments = {},
                          platform::WindowConfig config = testWindow()) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::vector<const char*> argv{"app_tests"};
        for (const std::string& a : arguments) argv.push_back(a.c_str());
        app = std::make_unique<platform::Application>(static_cast<int>(argv.size()), argv.data(), config,
                                                      &clock);
        app->pumpEvents();  // the window's own start-up events
    }
    void TearDown() override {
        app.reset();
        platform::setProcessArguments(std::vector<std::string>{});
    }

    platform::ManualClock clock;
    std::unique_ptr<platform::Application> app;
};

}  // namespace app_testing
