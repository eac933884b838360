// The registry of texture atlases by name.
//
// For now only the part the application shell needs: it is made once at start-up with the
// game and its rendering context and destroyed at exit. The atlas work replaces this file.
#pragma once

namespace tarnwick::engine {
class Game;
}

namespace tarnwick::engine::rendering {

class RenderingContext;

class SpritesheetManager {
public:
    SpritesheetManager(Game& game, RenderingContext& context) : game_(&game), context_(&context) {}
    virtual ~SpritesheetManager() = default;
    SpritesheetManager(const SpritesheetManager&) = delete;
    SpritesheetManager& operator=(const SpritesheetManager&) = delete;

    // Releases every atlas (none yet).
    virtual void destroy() {
        game_ = nullptr;
        context_ = nullptr;
    }

private:
    Game* game_;
    RenderingContext* context_;
};

}  // namespace tarnwick::engine::rendering
