// The game as a player starts it, for the content checks: the main class over the game's own
// assets (linked into a scratch root, saves in scratch storage) on the offscreen window.
#pragma once

#include <filesystem>
#include <string>

#include "GameFixture.h"
#include "SceneFixture.h"
#include "heist/TheQuendrel.h"

namespace content_testing {

class ContentGame : public app_testing::GameTest {
protected:
    void SetUp() override {
        app_testing::GameTest::SetUp();
        vesker::registerTheQuendrelClasses();
        previousRoot_ = runtime::assets::root();
        app_testing::linkGameAssets(storage.path("assets"));
        startApplication({"-window"}, app_testing::testWindow(320, 240));
        ::testing::internal::CaptureStdout();  // the GPU report
        quendrel = runtime::make<vesker::TheQuendrel>();
        ::testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        if (quendrel && quendrel->engine) quendrel->_exit();  // takes the scene down while the shell stands
        quendrel = nullptr;
        runtime::assets::setRoot(previousRoot_);
        app_testing::GameTest::TearDown();
    }
    // Loads the scene registered as `name` and runs frames until it is the current one; false
    // when it never becomes current.
    bool enter(const std::string& name) {
        quendrel->loadScene(name);
        for (int i = 0; i < 10; ++i) {
            frameAfter(16);
            if (quendrel->currentScene && quendrel->currentScene->name == name) return true;
        }
        return false;
    }

    runtime::Ref<vesker::TheQuendrel> quendrel;

private:
    std::filesystem::path previousRoot_;
};

}  // namespace content_testing
