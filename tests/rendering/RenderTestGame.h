// A stand-in for the application shell in the camera and render tests: the stage size, the
// black-bar flag, the layer table, the rendering context and the stage-resize signal.
#pragma once

#include <vector>

#include "ecs/signals/Signal.h"
#include "engine/services/GameServices.h"
#include "runtime/Objects.h"

namespace rendering_testing {

class TestGame : public tarnwick::engine::GameServices {
public:
    int get_w() const override { return w; }
    int get_h() const override { return h; }
    bool get_drawBlackBars() const override { return drawBlackBars; }
    double getUnadjustedFrameTime() const override { return unadjustedFrameTime; }
    ecs::core::Engine* get_engine() const override { return engine; }
    ecs::signals::Signal<int, int>* get_stageResized() override { return &stageResized; }
    tarnwick::engine::rendering::RenderingContext* get_context() const override { return context; }
    tarnwick::engine::rendering::SpritesheetManager* get_spritesheetManager() const override { return sheets; }
    runtime::IntMap* get_layerDefinitions() const override { return layerDefinitions.get(); }

    // The stage changes size: the signal goes out as the shell sends it at the end of a frame.
    void resizeStage(int width, int height) {
        w = width;
        h = height;
        stageResized.dispatch(w, h);
    }

    int w = 1280;
    int h = 800;
    bool drawBlackBars = false;
    double unadjustedFrameTime = 0;
    ecs::core::Engine* engine = nullptr;
    ecs::signals::Signal<int, int> stageResized;
    tarnwick::engine::rendering::RenderingContext* context = nullptr;
    tarnwick::engine::rendering::SpritesheetManager* sheets = nullptr;
    runtime::Ref<runtime::IntMap> layerDefinitions;
};

}  // namespace rendering_testing
