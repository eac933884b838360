// A stand-in for the application shell: each service a test needs is a public member that
// the test sets, and its getter answers with it. Members left unset answer as the shell
// would without the service (null, 0).
#pragma once

#include <string>
#include <vector>

#include "ecs/signals/Signal.h"
#include "engine/services/GameServices.h"
#include "engine/services/SaveStore.h"
#include "runtime/Objects.h"

namespace test_support {

class TestServices : public tarnwick::engine::GameServices {
public:
    ecs::core::Engine* get_engine() const override { return engine; }
    runtime::Record* get_entityDefinitions() const override { return definitions.get(); }
    double getUnadjustedFrameTime() const override { return unadjustedFrameTime; }
    double getTimeAdjustmentFactor() const override { return timeAdjustment; }
    void slomo(double factor) override { timeAdjustment = factor; }
    int get_w() const override { return w; }
    int get_h() const override { return h; }
    bool get_drawBlackBars() const override { return drawBlackBars; }
    platform::Stage* get_mainStage() const override { return stage; }
    platform::KeyPoll* get_keyPoll() const override { return keys; }
    ecs::signals::Signal<int, int>* get_stageResized() override { return &stageResized; }
    tarnwick::engine::rendering::RenderingContext* get_context() const override { return context; }
    tarnwick::engine::rendering::SpritesheetManager* get_spritesheetManager() const override { return sheets; }
    tarnwick::engine::audio::AudioAssetManager* get_audioAssetManager() const override { return audio; }
    runtime::IntMap* get_layerDefinitions() const override { return layers.get(); }
    runtime::StringMap* get_localisedTexts() const override { return localisedTexts.get(); }
    runtime::Value getSetting(std::string_view key) const override {
        return settings ? settings->get(key) : runtime::Value();
    }
    runtime::Object* get_currentSceneObject() const override { return currentScene.get(); }
    // Records the request; makes nothing.
    ecs::core::Entity* spawn(std::string_view name, double x, double y, double rotation, double) override {
        spawns.push_back({std::string(name), x, y, rotation});
        return nullptr;
    }
    tarnwick::engine::SaveStore* get_currentSave() const override { return currentSave; }

    // The stage changes size: the signal goes out as the shell sends it at the end of a frame.
    void resizeStage(int width, int height) {
        w = width;
        h = height;
        stageResized.dispatch(w, h);
    }

    ecs::core::Engine* engine = nullptr;
    runtime::Ref<runtime::Record> definitions;
    double unadjustedFrameTime = 0;
    double timeAdjustment = 1.0;
    int w = 0;
    int h = 0;
    bool drawBlackBars = false;
    platform::Stage* stage = nullptr;
    platform::KeyPoll* keys = nullptr;
    ecs::signals::Signal<int, int> stageResized;
    tarnwick::engine::rendering::RenderingContext* context = nullptr;
    tarnwick::engine::rendering::SpritesheetManager* sheets = nullptr;
    tarnwick::engine::audio::AudioAssetManager* audio = nullptr;
    runtime::Ref<runtime::IntMap> layers;
    runtime::Ref<runtime::StringMap> localisedTexts;
    runtime::Ref<runtime::Record> settings;  // the persisted settings
    runtime::Ref<runtime::Object> currentScene;
    struct Spawn {
        std::string name;
        double x, y, rotation;
    };
    std::vector<Spawn> spawns;
    tarnwick::engine::SaveStore* currentSave = nullptr;
};

}  // namespace test_support
