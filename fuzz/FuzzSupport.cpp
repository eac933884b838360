#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/rendering/gpu/RenderingContext.h"
#include "platform/Application.h"
#include "runtime/Assets.h"
#include "runtime/Trace.h"

namespace fuzz {

void setUp() {
    static const bool done = [] {
        runtime::trace::setSink([](const runtime::trace::Line&) {});
        std::filesystem::create_directories(scratchRoot());
        std::filesystem::copy_file(std::filesystem::path(QUENDREL_ASSET_DIR) / "spritesheets/tiles.png",
                                   scratchRoot() / "tiles.png", std::filesystem::copy_options::overwrite_existing);
        runtime::assets::setRoot(scratchRoot());
        // Left behind only when the process is killed or crashes.
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(scratchRoot(), error);
        });
        return true;
    }();
    (void)done;
}

const std::filesystem::path& scratchRoot() {
    // In memory when the system has a memory-backed folder: the stores flush every file they
    // write to the disk, and on a disk the flushes took most of each run.
    static const std::filesystem::path root = [] {
        std::error_code error;
        const std::filesystem::path memory = "/dev/shm";
        const std::filesystem::path base =
            std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path();
        return base / ("quendrel-fuzz-" + std::to_string(::getpid()));
    }();
    return root;
}

std::string writeInput(std::string_view name, const std::uint8_t* data, std::size_t size) {
    std::ofstream(scratchRoot() / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return "assets/" + std::string(name);
}

tarnwick::engine::rendering::RenderingContext& glContext() {
    // Never destroyed: the process ends when the fuzzer does.
    static tarnwick::engine::rendering::RenderingContext* context = [] {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::WindowConfig config;
        config.width = 64;
        config.height = 64;
        config.frameRate = 0;
        const char* argv[] = {"fuzz"};
        static auto* app = new platform::Application(1, argv, config);
        app->pumpEvents();
        return new tarnwick::engine::rendering::RenderingContext(64, 64);
    }();
    return *context;
}

}  // namespace fuzz
