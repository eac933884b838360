// Levels on the live shell: the fixture level (LevelAssets.h) with all of a level's systems,
// started by name ("Fixture") over a fixture folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "LevelAssets.h"
#include "SceneFixture.h"
#include "heist/TheQuendrel.h"

namespace app_testing {

class LevelTest : public SceneTest {
protected:
    void SetUp() override {
        window = testWindow(320, 240);
        SceneTest::SetUp();
        vesker::registerTheQuendrelClasses();
        (void)FixtureLevelScene::staticClass();
        vesker::installLayerTables(*game);
        prepareLevelAssets(assetRoot);
        loadLevelDefinitions(*game);
        game->registerScene("Fixture", FixtureLevelScene::staticClass());
    }
    void TearDown() override {
        FixtureLevelScene::folder = "fixture";
        SceneTest::TearDown();
    }

    // Starts the fixture level over the folder (at once, or at the end of a frame when a
    // scene is current); false when its start failed.
    bool startLevel(const std::string& folder = "fixture") {
        FixtureLevelScene::folder = folder;
        const bool switching = game->currentScene != nullptr;
        game->start("Fixture");
        if (switching) frameAfter(16);
        return level() != nullptr;
    }
    vesker::scenes::LevelBase* level() const {
        return dynamic_cast<vesker::scenes::LevelBase*>(game->currentScene.get());
    }
    // A copy of the fixture folder `from` under the name `to` (its map file renamed), with
    // this info text when given.
    void copyFolder(const std::string& from, const std::string& to, const std::string& info = {}) {
        const auto source = levelFixturesDir() / from;
        const auto target = assetRoot / "maps" / to;
        std::filesystem::create_directories(target);
        std::filesystem::copy_file(source / (from + ".json"), target / (to + ".json"));
        if (!info.empty()) std::ofstream(target / "info.json") << info;
        else if (std::filesystem::exists(source / "info.json"))
            std::filesystem::copy_file(source / "info.json", target / "info.json");
    }
};

}  // namespace app_testing
