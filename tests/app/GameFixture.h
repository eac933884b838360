// The game shell on the real offscreen window: a scratch storage folder, a hand-stepped clock,
// systems and a scene that record what the frame does to them.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "StorageFixture.h"
#include "ecs/core/System.h"
#include "engine/Game.h"
#include "engine/RenderTickProvider.h"
#include "engine/rendering/gpu/RenderingContext.h"

namespace app_testing {

// A system that hands every update to a function.
class RecordingSystem : public ecs::core::System {
public:
    explicit RecordingSystem(std::function<void(double)> onUpdate) : onUpdate_(std::move(onUpdate)) {}
    void update(double dt) override { onUpdate_(dt); }

private:
    std::function<void(double)> onUpdate_;
};

// A scene that writes its hooks into a shared log.
class RecordingScene : public tarnwick::engine::Scene {
    QUENDREL_CLASS(RecordingScene)
public:
    static std::vector<std::string>* log;
    void start() override { note("start"); }
    void cleanup() override { note("cleanup"); }
    void update(double) override { note("update"); }
    void updateComplete() override { note("updateComplete"); }
    void menuShown() override { note("menuShown"); }
    void menuHidden() override { note("menuHidden"); }

private:
    void note(const std::string& what) {
        if (log) log->push_back(name + "." + what);
    }
};

// Whether the frames draw their pictures (on unless told). Unseen, every frame renders as one
// the stage does not show (platform::Stage::leavePicturesOut): the window's clears and draws
// are left out (RenderingContext::leavesOutDraws), back whole from the first frame drawn again.
inline void showPictures(platform::Application& app, bool on) { app.stage().leavePicturesOut(!on); }

inline void resetRenderingSettings() {
    using tarnwick::engine::rendering::RenderingContext;
    RenderingContext::textureQuality = 1.0;
    RenderingContext::fboQuality = 1.0;
    RenderingContext::maxTextureSize = 64;
    RenderingContext::nonPowerOfTwoTextures = false;
    RenderingContext::gpuPropertiesChecked = false;
}

class GameTest : public AppTest {
protected:
    void SetUp() override {
        tarnwick::engine::registerGameClasses();
        (void)RecordingScene::staticClass();
        RecordingScene::log = &sceneLog;
    }
    void TearDown() override {
        game = nullptr;
        RecordingScene::log = nullptr;
        AppTest::TearDown();
        resetRenderingSettings();
    }
    // The shell over a new application with these arguments; windowed unless told otherwise.
    void startGame(const std::vector<std::string>& arguments = {}, bool startFullScreen = false,
                   platform::WindowConfig config = testWindow()) {
        startApplication(arguments, config);
        ::testing::internal::CaptureStdout();  // the GPU report
        tarnwick::engine::Game::Options options{"vesker", startFullScreen, [this] { ++readyCalls; }, true};
        game = makeGame ? makeGame(std::move(options)) : runtime::make<tarnwick::engine::Game>(std::move(options));
        ::testing::internal::GetCapturedStdout();
    }
    // One frame of the real loop, `ms` after the previous one.
    void frameAfter(int ms) {
        clock.advance(ms);
        app->runFrame();
    }
    RecordingSystem* addSystem(int priority, std::function<void(double)> onUpdate) {
        auto system = runtime::make<RecordingSystem>(std::move(onUpdate));
        game->engine->addSystem(system.get(), priority, game.get());
        return system.get();
    }
    void pushWindowEvent(Uint8 windowEvent) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = windowEvent;
        e.window.windowID = app->window().id();
        SDL_PushEvent(&e);
    }
    void registerRecordingScene(const std::string& name) {
        game->registerScene(name, RecordingScene::staticClass());
    }

    ScratchStorage storage;
    // The shell's class: a test may start a subclass of its own (set before SetUp starts it).
    std::function<runtime::Ref<tarnwick::engine::Game>(tarnwick::engine::Game::Options)> makeGame;
    runtime::Ref<tarnwick::engine::Game> game;
    int readyCalls = 0;
    std::vector<std::string> sceneLog;
};

}  // namespace app_testing
