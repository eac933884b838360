#include "platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <stdexcept>
#include <string_view>

#include "runtime/Sanitizers.h"

#if defined(QUENDREL_ADDRESS_SANITIZER)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

// The sanitizer runtime's built-in options for every program that opens a window. The software
// GL driver compiles shaders on the thread that draws, through a code generator whose
// thread-local storage the loader allocates with malloc. The runtime's __tls_get_addr hook
// guesses that block's bounds from the 16 bytes before it: it finds nothing there (size 0,
// never scanned) unless the block happens to start 16 bytes into a page, where it takes the
// allocator's own chunk header for a loader header and records a range at a small address.
// The leak check at exit then scans that range and its tracer dies of the fault, failing a
// run whose tests all passed; where the block lands depends only on what was allocated
// before (a longer command line moves it). Switching the hook off loses nothing: every other
// block it records has size 0 and is never scanned, and all stay heap chunks like any other.
// ASAN_OPTIONS still overrides it.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace platform {
namespace {

#if defined(QUENDREL_ADDRESS_SANITIZER)
// LeakSanitizer checks at process exit. The GL driver that context creation loads is unloaded
// again at SDL_Quit, and the memory its globals still point to then reads as leaked, with a
// stack no one can name. Keeping every library loaded so far resident lets LeakSanitizer see
// those globals. Sanitizer builds only.
void keepLoadedLibrariesResident() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    // Outside the iteration, which holds the loader's lock. The handles stay open on purpose.
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void keepLoadedLibrariesResident() {}
#endif

void requestContextKind(bool stencil) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencil ? 8 : 0);
}

// The headless driver draws into an off-screen surface whose swap does nothing.
bool swapShowsNothing() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string_view(driver) == "offscreen";
}

}  // namespace

Window::Window(const WindowConfig& config)
    : vsync_(config.vsync), flushAfterSwap_(swapShowsNothing()) {
    requestContextKind(config.stencil);
    Uint32 flags = SDL_WINDOW_OPENGL | (config.resizable ? SDL_WINDOW_RESIZABLE : 0);
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.width, config.height, flags);
    if (!window_) throw std::runtime_error(std::string("Could not create the window: ") + SDL_GetError());
    if (!createContext()) {
        std::string error = SDL_GetError();
        SDL_DestroyWindow(window_);
        throw std::runtime_error("Could not create an OpenGL 3.3 core context: " + error);
    }
}

Window::~Window() {
    destroyContext();
    SDL_DestroyWindow(window_);
}

bool Window::createContext() {
    if (context_) return true;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return false;
    SDL_GL_MakeCurrent(window_, context_);
    // Vsync is a wish: where the driver refuses it, Application::run's pacing still holds the
    // frame rate.
    SDL_GL_SetSwapInterval(vsync_ ? 1 : 0);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);  // dies with the context
    keepLoadedLibrariesResident();
    return true;
}

void Window::destroyContext() {
    if (!context_) return;
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
}

void Window::swap() {
    if (!context_) return;
    SDL_GL_SwapWindow(window_);
    ++framesShown_;
    if (flushAfterSwap_) glFlush();
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void Window::setSize(int width, int height) { SDL_SetWindowSize(window_, width, height); }

DisplayState Window::displayState() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) ? DisplayState::FULL_SCREEN_INTERACTIVE
                                                                 : DisplayState::NORMAL;
}

void Window::setDisplayState(DisplayState state) {
    SDL_SetWindowFullscreen(
        window_, state == DisplayState::FULL_SCREEN_INTERACTIVE ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

std::uint32_t Window::id() const { return SDL_GetWindowID(window_); }

}  // namespace platform
