// What a fixture level needs beside the game's assets, for the level tests and the level
// benchmark: a LevelBase over the map folders of tests/app/levels, and a scratch asset root
// (the game's asset folders linked in) where every sheet of the level's sprite-sheet groups
// that the game's content does not have yet is a stub (a small picture of the game's, an atlas
// of one frame), the maps are the fixture folders and the tile sheet is the test level's.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/EntityDefinitionsLoader.h"
#include "engine/Game.h"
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
// save), a crew member (tag "goon"), a plain marker, a light and a guard who walks the guard
// brain.
inline constexpr const char* kLevelFixtureDefinitions = R"(package fixture;
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.physics.RigidBodyComponent;
import tarnwick.engine.physics.ColliderComponent;
import tarnwick.engine.steering.SteeringComponent;
import tarnwick.engine.navigation.PathFollowerComponent;
import tarnwick.engine.ai.AIComponent;
import vesker.components.ItemComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;
var fixtureCash = {components: [
    {c: TransformComponent}, {c: ItemComponent, d: {type: "loot", name: "cash", lootable: true}}]};
var fixtureGoon = {tag: "goon", components: [
    {c: TransformComponent}]};
var fixtureMark = {components: [
    {c: TransformComponent}]};
var fixtureLight = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "lights", name: "0", manual: true, layer: LayerDefinitions.LAYER_LIGHTING}}
]};
var fixtureGuard = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "bodies", name: "guard_dead", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: RigidBodyComponent, d: {isDynamic: true, layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: ColliderComponent, d: {radius: 0.3, collisionGroup: CollisionCategoryDefinitions.CC_CHARACTERS,
        collidesWith: [CollisionCategoryDefinitions.CC_WALLS, CollisionCategoryDefinitions.CC_CHARACTERS]}},
    {c: SteeringComponent},
    {c: PathFollowerComponent},
    {c: AIComponent, d: {brain: "guard"}}
]};
)";

inline std::filesystem::path levelFixturesDir() {
    return std::filesystem::path(QUENDREL_SOURCE_DIR) / "tests" / "app" / "levels";
}

// Makes the linked asset root's sheet folder one of its own: every file of the game's sheets
// linked in, and a stub (a small picture of the game's, an atlas of one frame) for every file
// of the level's sprite-sheet groups that the game's content does not have yet. Returns the
// stubbed files.
inline std::vector<std::string> stubAbsentSheets(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    using vesker::SpriteSheetDefinitions;
    const fs::path own = fs::path(QUENDREL_SOURCE_DIR) / "assets/spritesheets";
    const fs::path kStubImage = own / "fxUI.png";
    fs::remove(root / "spritesheets");  // the link only
    fs::create_directories(root / "spritesheets");
    for (const auto& entry : fs::directory_iterator(own))
        fs::create_symlink(entry.path(), root / "spritesheets" / entry.path().filename());
    std::vector<std::string> stubbed;
    for (auto g : {SpriteSheetDefinitions::intro, SpriteSheetDefinitions::splash, SpriteSheetDefinitions::mission})
        for (const auto& [key, entry] : SpriteSheetDefinitions::group(g).as<runtime::StringMap>()->map.entries())
            for (const char* field : {"bitmap", "definitions", "heightmap"}) {
                if (!runtime::hasField(entry, field)) continue;
                const fs::path relative = fs::path(runtime::toString(runtime::getField(entry, field))).lexically_relative("assets");
                const fs::path file = root / relative;
                if (fs::exists(file)) continue;  // the game's, or a sheet of two groups
                stubbed.push_back(relative.string());
                if (file.extension() == ".png")
                    fs::copy_file(kStubImage, file, fs::copy_options::overwrite_existing);
                else
                    std::ofstream(file) << "<TextureAtlas imagePath=\"x.png\"><SubTexture name=\"frame\" x=\"0\" y=\"0\" "
                                           "width=\"2\" height=\"2\"/></TextureAtlas>\n";
            }
    return stubbed;
}

// Turns the linked asset root into a fixture level's: the stub sheets, the fixture maps and
// the tile sheet.
inline void prepareLevelAssets(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    stubAbsentSheets(root);
    fs::remove(root / "maps");  // the link only
    fs::create_directories(root / "maps");
    for (const auto& entry : fs::directory_iterator(levelFixturesDir()))
        if (entry.is_directory()) fs::create_directory_symlink(entry.path(), root / "maps" / entry.path().filename());
    fs::remove(root / "tilesheets");  // the link only: the fixture's sheet goes in a folder of its own
    fs::create_directories(root / "tilesheets");
    fs::create_symlink(fs::path(QUENDREL_SOURCE_DIR) / "assets/maps/testlevel/tiles.png", root / "tilesheets" / "tiles.png");
}

// The cameras' definitions and the fixture's, into the game's table.
inline void loadLevelDefinitions(tarnwick::engine::Game& game) {
    tarnwick::engine::EntityDefinitionsLoader loader;
    loader.load("assets/definitions/CameraEntityDefinitions.hx", game.entityDefinitions);
    loader.loadText(kLevelFixtureDefinitions, "level fixture definitions", game.entityDefinitions);
}

}  // namespace app_testing
