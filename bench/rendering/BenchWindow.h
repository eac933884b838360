// The offscreen window a rendering benchmark draws in: the application, a rendering context
// of the window's size, the engine's assets as the asset root, the core and sprite classes
// registered, and a stand-in shell that hands the context to the systems. `noDraw` takes the
// place of glDrawElements where the figures are to be the CPU's work alone.
#pragma once

#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/CoreClasses.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "platform/Application.h"
#include "runtime/Assets.h"
#include "support/TestServices.h"

namespace rendering_bench {

inline void EPOXY_CALLSPEC noDraw(GLenum, GLsizei, GLenum, const void*) {}

struct BenchWindow {
    BenchWindow(const char* program, int width, int height = 0) {
        if (height == 0) height = width;
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::WindowConfig config;
        config.width = width;
        config.height = height;
        config.frameRate = 0;
        config.vsync = false;
        const char* argv[] = {program};
        app = std::make_unique<platform::Application>(1, argv, config);
        runtime::assets::setRoot(std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets");
        tarnwick::engine::core::registerCoreClasses();
        tarnwick::engine::rendering::registerSpriteClasses();
        context = std::make_unique<tarnwick::engine::rendering::RenderingContext>(width, height);
        context->init();
        game.context = context.get();
    }

    // The spritesheet entry of assets/spritesheets/<name>.png and .xml.
    static runtime::Value sheet(const std::string& name, int pixelDensity) {
        auto entry = runtime::newRecord();
        entry->set("bitmap", "assets/spritesheets/" + name + ".png");
        entry->set("definitions", "assets/spritesheets/" + name + ".xml");
        entry->set("pixelDensity", pixelDensity);
        return runtime::Value(entry);
    }

    std::unique_ptr<platform::Application> app;
    std::unique_ptr<tarnwick::engine::rendering::RenderingContext> context;
    test_support::TestServices game;
};

}  // namespace rendering_bench
