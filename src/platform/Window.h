// The program's one window and its OpenGL context.
//
// Context kind, the same for the whole program: OpenGL 3.3 core profile, double-buffered,
// RGBA8 with a 24-bit depth and (by default) an 8-bit stencil buffer. Mesa provides it both on
// a desktop and headless (SDL_VIDEODRIVER=offscreen). So that vertex-attribute code written
// without vertex array objects works under the core profile, one vertex array object is bound
// for the whole life of each context.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Stage.h"

struct SDL_Window;

namespace platform {

struct WindowConfig {
    int width = 1280;  // client area in pixels
    int height = 800;
    std::string title = "The Quendrel";
    bool resizable = true;
    bool vsync = true;
    bool stencil = true;
    int frameRate = 60;  // frames per second Application::run paces to; 0 = unpaced
};

class Window {
public:
    // Needs SDL's video subsystem (Application starts it). Throws std::runtime_error when the
    // window or its context cannot be made.
    explicit Window(const WindowConfig& config);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int drawableWidth() const;  // pixels
    int drawableHeight() const;
    void setSize(int width, int height);  // client area in window units; the window system sends a resize
    DisplayState displayState() const;
    void setDisplayState(DisplayState state);
    void setTitle(const std::string& title);

    bool contextLive() const { return context_ != nullptr; }
    // Deletes the GL context; everything made in it is gone.
    void destroyContext();
    // Makes a new context current (vsync and vertex array object as at start). False, with no
    // context, when that fails.
    bool createContext();
    // Shows the frame. Where the swap does not reach the GPU (the headless driver's has no
    // screen to show it on), the frame's commands are flushed instead: otherwise the GL driver
    // keeps every queued draw and its buffers, and memory grows with every frame.
    void swap();
    // How many frames swap has shown.
    std::uint64_t framesShown() const { return framesShown_; }

    std::uint32_t id() const;  // SDL's window id
    SDL_Window* sdlWindow() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext; null while lost
    bool vsync_;
    bool flushAfterSwap_;
    std::uint64_t framesShown_ = 0;
};

}  // namespace platform
