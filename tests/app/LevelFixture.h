// Levels on the live shell: a fixture level (a LevelBase over the map folders of
// tests/app/levels) with all of a level's systems, in a scratch asset root where every sheet
// of the level's sprite-sheet groups is a 2 x 2 stub, the maps are the fixture folders and the
// tile sheet is the test level's.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "SceneFixture.h"
#include "RenderScene.h"
#include "engine/EntityDefinitionsLoader.h"
#include "heist/TheQuendrel.h"
#include "heist/scenes/LevelBase.h"
#include "heist/tables/SpriteSheetDefinitions.h"
#include "runtime/Objects.h"

namespace app_testing {

// A level over the fixture folder `folder` (both folder and map name).
class FixtureLevelScene : public vesker::scenes::LevelBase {
    QUENDREL_CLASS(FixtureLevelScene)
public:
    static std::string folder;
    void createEntities() override { createMap(folder, folder); }
};

// The fixture maps' definitions: the cash bag (lootable, so a saved level leaves it to the
// save), a crew member (tag "goon") and a plain marker.
inline constexpr const char* kLevelFixtureDefinitions = R"(package fixture;
import tarnwick.engine.core.TransformComponent;
import vesker.components.ItemComponent;
var fixtureCash = {components: [{c: TransformComponent}, {c: ItemComponent, d: {type: "loot", name: "cash", lootable: true}}]};
var fixtureGoon = {tag: "goon", components: [{c: TransformComponent}]};
var fixtureMark = {components: [{c: TransformComponent}]};
)";

class LevelTest : public SceneTest {
protected:
    void SetUp() override {
        window = testWindow(320, 240);
        SceneTest::SetUp();
        vesker::registerTheQuendrelClasses();
        (void)FixtureLevelScene::staticClass();
        vesker::installLayerTables(*game);
        stubSpriteSheets();
        linkFixtureMaps();
        tarnwick::engine::EntityDefinitionsLoader loader;
        loader.load("assets/definitions/CameraEntityDefinitions.hx", game->entityDefinitions);
        loader.loadText(kLevelFixtureDefinitions, "level fixture definitions", game->entityDefinitions);
        game->registerScene("Fixture", FixtureLevelScene::staticClass());
    }
    void TearDown() override {
        FixtureLevelScene::folder = "fixture";
        SceneTest::TearDown();
    }

    // Starts the fixture level over the folder; false when its start failed.
    bool startLevel(const std::string& folder = "fixture") {
        FixtureLevelScene::folder = folder;
        game->start("Fixture");
        return level() != nullptr;
    }
    vesker::scenes::LevelBase* level() const {
        return dynamic_cast<vesker::scenes::LevelBase*>(game->currentScene.get());
    }
    // A copy of the fixture folder `from` under the name `to` (its map file renamed), with
    // this info text when given.
    void copyFolder(const std::string& from, const std::string& to, const std::string& info = {}) {
        const auto source = levelsDir() / from;
        const auto target = assetRoot / "maps" / to;
        std::filesystem::create_directories(target);
        std::filesystem::copy_file(source / (from + ".json"), target / (to + ".json"));
        if (!info.empty()) std::ofstream(target / "info.json") << info;
        else if (std::filesystem::exists(source / "info.json"))
            std::filesystem::copy_file(source / "info.json", target / "info.json");
    }

    static std::filesystem::path levelsDir() {
        return std::filesystem::path(QUENDREL_SOURCE_DIR) / "tests" / "app" / "levels";
    }

private:
    void stubSpriteSheets() {
        using vesker::SpriteSheetDefinitions;
        const auto folder = assetRoot / "spritesheets";
        std::filesystem::remove(folder);  // the link only
        std::filesystem::create_directories(folder);
        for (auto g : {SpriteSheetDefinitions::intro, SpriteSheetDefinitions::splash, SpriteSheetDefinitions::mission})
            for (const auto& [key, entry] : SpriteSheetDefinitions::group(g).as<runtime::StringMap>()->map.entries())
                for (const char* field : {"bitmap", "definitions", "heightmap"})
                    if (runtime::hasField(entry, field)) writeStub(runtime::toString(runtime::getField(entry, field)));
    }
    void writeStub(const std::string& assetPath) const {
        const auto file = assetRoot / std::filesystem::path(assetPath).lexically_relative("assets");
        if (file.extension() == ".png") {
            rendering_testing::writePng(file, {2, 2, std::vector<std::uint8_t>(16, 255)});
        } else {
            std::ofstream(file) << "<TextureAtlas imagePath=\"x.png\"><SubTexture name=\"frame\" x=\"0\" y=\"0\" "
                                   "width=\"2\" height=\"2\"/></TextureAtlas>\n";
        }
    }
    void linkFixtureMaps() {
        std::filesystem::remove(assetRoot / "maps");  // the link only
        std::filesystem::create_directories(assetRoot / "maps");
        for (const auto& entry : std::filesystem::directory_iterator(levelsDir()))
            if (entry.is_directory())
                std::filesystem::create_directory_symlink(entry.path(), assetRoot / "maps" / entry.path().filename());
        std::filesystem::create_directories(assetRoot / "tilesheets");
        std::filesystem::create_symlink(std::filesystem::path(QUENDREL_SOURCE_DIR) / "assets/maps/testlevel/tiles.png",
                                        assetRoot / "tilesheets" / "tiles.png");
    }
};

}  // namespace app_testing
