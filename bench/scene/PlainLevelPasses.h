// A level's drawn frame as plain GL 3.3 draws on the game's context: what the driver must do
// for the picture whatever the engine does around it. Taken from the level as it stands (the
// sprites its last frame drew, each camera's projection and view): the world camera's sprite
// layers into a target of the window's size cleared to its background, the sprites with a
// height map into a second one cleared to black, the lights camera's layers into a third one
// cleared to its background, the window composed from the three through the shader and GL state
// the lighting system composes this frame with (texel by texel, it is the shader of the cells on
// the floor over the whole window: the floor of that pass), then the screen camera's sprite
// layers over it. Quads are in
// clip space, built once, streamed into one buffer each frame as a batch would; one draw per
// run of a texture. Layers a system draws itself (the line of sight) and the text fields are
// left out: the floor is that of the sprite passes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarnwick::engine::rendering {
class CameraComponent;
class LightmapLightingSystem;
class RenderSystem;
}  // namespace tarnwick::engine::rendering

namespace bench {

class PlainLevelPasses {
public:
    PlainLevelPasses(tarnwick::engine::rendering::RenderSystem& renderer,
                     tarnwick::engine::rendering::LightmapLightingSystem& lighting,
                     tarnwick::engine::rendering::CameraComponent& world,
                     tarnwick::engine::rendering::CameraComponent& lights,
                     tarnwick::engine::rendering::CameraComponent* screen, int width, int height);
    ~PlainLevelPasses();
    PlainLevelPasses(const PlainLevelPasses&) = delete;
    PlainLevelPasses& operator=(const PlainLevelPasses&) = delete;

    // The passes, the engine's GL state put back after them; the caller swaps. `done`, when
    // given, is called after each pass (0 world, 1 height map, 2 lights, 3 compose, 4 screen)
    // with glFinish before, so that a caller can time them one by one.
    void frame(const std::function<void(int)>& done = {});
    static constexpr const char* kPassNames[5] = {"world", "height map", "lights", "compose", "screen"};

    int worldQuads = 0, heightQuads = 0, lightQuads = 0, screenQuads = 0;

private:
    struct Draw {
        unsigned texture;
        int quads;
    };
    struct Pass {
        std::vector<Draw> draws;
        int first = 0;  // of the quads in the buffer
        unsigned blendSrc = 0, blendDst = 0;
    };
    struct Target {
        unsigned fbo = 0, texture = 0;
        void make(int width, int height);
        void release();
    };

    void take(tarnwick::engine::rendering::RenderSystem& renderer, tarnwick::engine::rendering::CameraComponent& camera,
              Pass& pass, bool heightmaps);
    void drawPass(const Pass& pass) const;

    int width_, windowHeight_;
    unsigned sprite_ = 0, compose_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    bool composeBlends_ = true, composeOverClear_ = true;
    float worldClear_[3]{}, lightsClear_[3]{};
    float resolution_[2]{}, cameraScale_[2]{};
    std::vector<float> vertices_;
    int quads_ = 0;
    Pass world_, heights_, lights_, screen_;
    Target worldTarget_, heightTarget_, lightTarget_;
};

}  // namespace bench
