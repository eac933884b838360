/*
 * Prepares the folders, environment and asset root before building the application, and on the way
 * out ends the game, then the application, then the folder.
 */
#include "support/BenchShell.h"

#include <cstdlib>
#include <string>

#include "runtime/Assets.h"

namespace bench {

namespace fs = std::filesystem;

Shell::Shell(const char* program, int width, int height) {
    std::string pattern = fs::temp_directory_path() / "quendrel-bench-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a writable
    // string.
    root = ::mkdtemp(pattern.data());
    assets = root / "assets";
    ::setenv("QUENDREL_STORAGE_DIR", (root / "storage").c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    fs::create_directories(assets);
    for (const auto& entry : fs::directory_iterator(fs::path(QUENDREL_SOURCE_DIR) / "assets"))
        fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
    runtime::assets::setRoot(assets);
    platform::WindowConfig config;
    config.width = width;
    config.height = height;
    config.frameRate = 0;
    const char* argv[] = {program, "-window"};
    app = std::make_unique<platform::Application>(2, argv, config, &clock);
    app->pumpEvents();
}

Shell::~Shell() {
    // Null if the benchmark made no game.
    if (game) game->_exit();
    game = nullptr;
    app.reset();
    // Deletes the links under assets without following them, so the project's own files stay.
    fs::remove_all(root);
}

void Shell::frame() {
    clock.advance(16);
    app->pumpEvents();
    app->renderFrame();
}

}  // namespace bench
