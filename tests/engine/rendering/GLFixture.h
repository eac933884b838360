// A real window with its GL context on SDL's offscreen driver, and pixel read-back.
#pragma once

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "platform/Application.h"
#include "platform/Clock.h"

namespace rendering_testing {

class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::WindowConfig config;
        config.width = 64;
        config.height = 48;
        config.frameRate = 0;
        const char* argv[] = {"engine_rendering_tests"};
        app = std::make_unique<platform::Application>(1, argv, config, &clock);
        app->pumpEvents();
    }
    void TearDown() override { app.reset(); }

    platform::Stage& stage() { return app->stage(); }

    platform::ManualClock clock;
    std::unique_ptr<platform::Application> app;
};

// RGBA of one pixel of the bound read framebuffer.
inline std::array<int, 4> pixelAt(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

inline void expectColourNear(const std::array<int, 4>& got, const std::array<int, 4>& want) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 2) << "channel " << i;
}

}  // namespace rendering_testing
