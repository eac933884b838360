// The game's shell for the benchmarks that run scenes: a scratch folder holding the saves
// ("storage", made QUENDREL_STORAGE_DIR) and an asset root ("assets", made the asset root)
// whose entries link to the project's assets, the offscreen window and a hand-stepped clock.
// The game is the benchmark's to make, after the shell; the shell ends it (its exit takes the
// scene down) before the window goes, then removes the scratch folder.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/Game.h"
#include "platform/Application.h"
#include "platform/Clock.h"

namespace bench {

class Shell {
public:
    Shell(const char* program, int width, int height);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // One frame of the application, a 60th of a second after the last: its events, the game's
    // tick and the drawing. Called one by one rather than through runFrame, which draws
    // nothing once a replaced game has asked the application to end.
    void frame();

    std::filesystem::path root, assets;
    platform::ManualClock clock;
    std::unique_ptr<platform::Application> app;
    runtime::Ref<tarnwick::engine::Game> game;
};

}  // namespace bench
