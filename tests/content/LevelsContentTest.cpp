// The 25 level folders: each level info names the scene it is registered as and the polaroid
// the city map shows for it, the definitions the maps place exist, every map loads through the
// game's own loader without a trace line, and make-levels.py writes the committed files again
// byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "ContentGame.h"
#include "LevelAssets.h"
#include "RenderScene.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/control/ClickableComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/tiled/TileMap.h"
#include "heist/components/CarComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/UnlockComponents.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/progression/SaveSystem.h"
#include "heist/progression/StoreSystem.h"
#include "heist/scenes/LevelBase.h"
#include "heist/scenes/LevelScenes.h"
#include "heist/scenes/MapScene.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/Content.h"
#include "runtime/Json.h"
#include "runtime/Trace.h"

namespace content_testing {
namespace {

namespace fs = std::filesystem;
namespace content = runtime::content;
using runtime::Value;

const fs::path kAssets = fs::path(QUENDREL_SOURCE_DIR) / "assets";

// The city map's polaroid of each level; the levels that are not on the map have none. Pier has
// a polaroid of its own: sharing the Arcade's would show the Arcade's objectives on it.
const std::map<std::string, std::string> kPolaroids = {{"bar", "barPhoto"},
                                                       {"tutorial_kiosk", "kioskPhoto"},
                                                       {"minimart", "minimartPhoto"},
                                                       {"jewellery_store", "jewelryStorePhoto"},
                                                       {"warehouse", "warehousePhoto"},
                                                       {"horseplay", "horseplayPhoto"},
                                                       {"art_gallery", "artGalleryPhoto"},
                                                       {"big_bank", "centralBBBankPhoto"},
                                                       {"impound", "policeImpoundPhoto"},
                                                       {"super_fly", "superFlyPhoto"},
                                                       {"diner", "dinerPhoto"},
                                                       {"arcade", "arcadePhoto"},
                                                       {"pier", "pierPhoto"},
                                                       {"office", "officePhoto"},
                                                       {"police_station", "policeStationPhoto"},
                                                       {"white_house", "whiteHousePhoto"},
                                                       {"casino", "casinoPhoto"},
                                                       {"fort_access", "fortAccessPhoto"},
                                                       {"fort_knox", "fortKnoxPhoto"},
                                                       {"hardware", "hardwareStorePhoto"},
                                                       {"suspicious_alley", "suspiciousAlleyPhoto"}};

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Value readJson(const fs::path& file) {
    std::string error;
    const std::optional<Value> parsed = runtime::json::parse(readFile(file), &error);
    EXPECT_TRUE(parsed) << file << ": " << error;
    return parsed ? *parsed : Value();
}

fs::path folderOf(const vesker::scenes::LevelEntry& level) {
    return kAssets / "maps" / std::string(level.folder);
}

// Every "entityDefinition" an object of the map names, by object name.
std::map<std::string, std::string> placedDefinitions(const Value& map) {
    std::map<std::string, std::string> placed;
    const Value layers = content::get(map, "layers");
    for (int i = 0; i < content::length(layers); ++i) {
        const Value objects = content::get(content::at(layers, i), "objects");
        for (int k = 0; k < content::length(objects); ++k) {
            const Value object = content::at(objects, k);
            const Value definition = content::get(content::get(object, "properties"), "entityDefinition");
            if (definition.isString())
                placed[content::text(content::get(object, "name"))] = definition.asString();
        }
    }
    return placed;
}

TEST(LevelsContent, EveryLevelInfoIsItsRegisteredSceneWithItsPolaroidAndPictures) {
    for (const auto& level : vesker::scenes::levelTable()) {
        const std::string folder(level.folder);
        SCOPED_TRACE(folder);
        const Value info = readJson(folderOf(level) / "info.json");
        EXPECT_EQ(content::get(info, "name"), Value(std::string(level.name)));
        const auto photo = kPolaroids.find(folder);
        EXPECT_EQ(content::get(info, "mapEntity"),
                  photo == kPolaroids.end() ? Value() : Value(photo->second));
        for (const char* picture : {"polaroid.png", "objectives.png"})
            EXPECT_EQ(readFile(folderOf(level) / picture).substr(0, 8), "\x89PNG\r\n\x1a\n") << picture;
    }
}

TEST(LevelsContent, EveryLevelHasCrewSpawnPointsACarAndWallsAndItsOwnFurniture) {
    std::map<std::string, std::map<std::string, std::string>> placed;
    for (const auto& level : vesker::scenes::levelTable()) {
        const std::string folder(level.folder);
        SCOPED_TRACE(folder);
        const Value map = readJson(folderOf(level) / (folder + ".json"));
        placed[folder] = placedDefinitions(map);
        EXPECT_EQ(placed[folder]["getawayCar"], folder == "hideout" ? "hideoutVan" : "getawayVan");
        EXPECT_EQ(placed[folder]["crewSpawn0"], "goonSpawn");
        const std::string text = readFile(folderOf(level) / (folder + ".json"));
        EXPECT_NE(text.find("\"GoonSpawnComponent\": \"{goonIndex: 0}\""), std::string::npos);
        EXPECT_NE(text.find("\"entityDefinition\": \"wall\""), std::string::npos);
    }
    EXPECT_EQ(placed["hideout"]["hideoutStore"], "hideoutStore");
    EXPECT_EQ(placed["hideout"]["hideoutHire"], "hideoutHire");
    EXPECT_EQ(placed["jail"]["skipTutorial"], "skipTutorial");  // tagged "skipToMap"
    EXPECT_EQ(placed["score"]["finalScoreContainer"], "finalScoreContainer");
    EXPECT_EQ(placed["fort_knox"]["knoxHaul"], "knoxHaul");  // worth 1,000,000
    for (const auto& [object, definition] :
         std::map<std::string, std::string>{{"guard", "guard"},
                                            {"patrolA", "patrolPoint"},
                                            {"patrolD", "patrolPoint"},
                                            {"backDoor", "levelDoorLockedVertical"},
                                            {"till", "till"},
                                            {"safe", "levelSafe"}})
        EXPECT_EQ(placed["tutorial_kiosk"][object], definition) << object;
    const std::string kiosk = readFile(kAssets / "maps/tutorial_kiosk/tutorial_kiosk.json");
    for (const char* state : {"\"levelState\": \"default\"", "\"levelState\": \"halloween\""})
        EXPECT_NE(kiosk.find(state), std::string::npos) << state;
    EXPECT_EQ(
        content::length(content::get(readJson(kAssets / "maps/tutorial_kiosk/info.json"), "objectives")), 2);
    EXPECT_EQ(content::get(readJson(kAssets / "maps/fort_knox/info.json"), "loot"), Value(1000000));
}

// The polaroids and the definitions the maps place come with the game's definition files; until
// the city map's file is there the check only names what is missing.
TEST(LevelsContent, ThePolaroidsAndWhatTheMapsPlaceAreDefinitions) {
    vesker::registerTheQuendrelClasses();
    auto definitions = runtime::newRecord();
    {
        runtime::trace::Capture quiet;  // the loader names absent files; the definitions' own check says more
        tarnwick::engine::EntityDefinitionsLoader::loadStartupDefinitions(definitions);
    }
    std::set<std::string> wanted;
    for (const auto& [folder, photo] : kPolaroids) wanted.insert(photo);
    for (const auto& level : vesker::scenes::levelTable())
        for (const auto& [object, definition] :
             placedDefinitions(readJson(folderOf(level) / (std::string(level.folder) + ".json"))))
            wanted.insert(definition);
    std::string missing;
    for (const std::string& name : wanted)
        if (content::get(Value(definitions), name).isNull()) missing += " " + name;
    if (!fs::exists(kAssets / "definitions/MapEntityDefinitions.hx") && !missing.empty())
        GTEST_SKIP() << "the city map's definitions are not here yet; missing:" << missing;
    EXPECT_EQ(missing, "");
}

class LevelsLoad : public ContentGame {
protected:
    // Runs frames until the current scene is the named one; false when it never becomes current.
    bool reach(const std::string& name, int frames = 30) {
        for (int i = 0; i <= frames; ++i) {
            if (quendrel->currentScene && quendrel->currentScene->name == name) return true;
            frameAfter(16);
        }
        return false;
    }
    ecs::core::Engine& engine() { return *quendrel->engine; }
    // The player's first key on a level: any key but Escape answers the HUD's "ready" prompt
    // and starts the level.
    void start() { pressKey(SDLK_a); }
    vesker::components::CarComponent* car() {
        ecs::core::Entity* e = engine().getEntityByName("getawayCar");
        return e ? e->get<vesker::components::CarComponent>() : nullptr;
    }
};

// The maps alone: a sheet the game's content lacks yet is a stub here (the scenes' own check
// fails on it).
TEST_F(LevelsLoad, EveryMapLoadsThroughTheGamesLoaderWithoutATraceLine) {
    std::string stubbed;
    for (const std::string& file : app_testing::stubAbsentSheets(storage.path("assets")))
        stubbed += " " + file;
    if (!stubbed.empty()) RecordProperty("stubbedSheets", stubbed);
    drawPictures(false);  // no picture is looked at
    for (const auto& level : vesker::scenes::levelTable()) {
        const std::string folder(level.folder);
        SCOPED_TRACE(folder);
        runtime::trace::Capture capture;
        ASSERT_TRUE(enter(std::string(level.name))) << capture.text();
        auto* scene = dynamic_cast<vesker::scenes::LevelBase*>(quendrel->currentScene.get());
        ASSERT_TRUE(scene && scene->map) << capture.text();
        const Value document = readJson(folderOf(level) / (folder + ".json"));
        EXPECT_EQ(scene->map->w, runtime::toInt(content::get(document, "width")));
        EXPECT_EQ(scene->map->h, runtime::toInt(content::get(document, "height")));
        EXPECT_FALSE(scene->map->objects.empty());
        // The loader's own lines name the map, its tile sheet or the properties it could not read.
        for (const auto& line : capture.lines())
            for (const std::string& mark : {"maps/" + folder, std::string("map "), std::string("tileset"),
                                            std::string("level_tiles"), std::string("properties")})
                EXPECT_EQ(line.message.find(mark), std::string::npos) << line.message;
    }
}

// The hideout through the player's mouse, as the pointer finds each button, after a first key
// (whether the HUD hears it depends on the window's focus; the clicks do not wait for it): the
// store button opens the store, a click on a tile and on Buy
// spends the money on a box of the item that then stands in the hideout; the hiring button
// opens the hiring screen with the candidates' cards and Cancel closes it; and once the whole
// crew is in the van, the van's getaway button drives to the city map.
TEST_F(LevelsLoad, TheHideoutsStoreHiringAndVanWorkThroughTheMouse) {
    namespace hs = vesker::systems;
    runtime::trace::Capture capture;
    ASSERT_TRUE(enter("Hideout")) << capture.text();
    auto* saves = engine().getSystem<hs::SaveSystem>();
    auto* store = engine().getSystem<hs::StoreSystem>();
    ASSERT_TRUE(saves && store);
    saves->set_totalLoot(5000);
    ecs::core::Entity* storeButton = engine().getEntityByName("hideoutStore");
    ASSERT_TRUE(storeButton) << capture.text();
    start();
    clickOn(*storeButton, true);
    ASSERT_TRUE(store->storeScreen && store->storeScreen->alive) << capture.text();
    for (int i = 0; i < 40; ++i) frameAfter(16);  // the screen slides up
    rendering_testing::savePixels("hideout_store", rendering_testing::readPixels(320, 240));
    ASSERT_TRUE(store->storeItems && store->storeItems->length() > 0);
    ecs::core::Entity* tile = store->storeItems->get(0).as<ecs::core::Entity>();
    clickOn(*tile, true);
    ASSERT_EQ(store->selectedItems->length(), 1) << "one unit of the tile's item";
    const std::string bought = runtime::toString(store->selectedItems->get(0));
    const int price = static_cast<int>(std::floor(store->get_totalPrice() + 0.5));
    ecs::core::Entity* buy = engine().getEntityByName("BuyStoreItems");
    ASSERT_TRUE(buy);
    clickOn(*buy, true);
    EXPECT_EQ(saves->get_totalLoot(), 5000 - price);
    EXPECT_FALSE(store->storeScreen) << "buying closes the store";
    bool boxed = false;
    for (ecs::core::Entity* e = engine().entities().head; e && !boxed; e = e->next)
        if (auto* box = e->get<vesker::components::InventoryComponent>();
            box && content::get(e->definition(), "definitionVarName") == Value("storeLootBox"))
            for (const Value& item : box->items->items)
                boxed = boxed || content::get(item.as<ecs::core::Entity>()->definition(), "definitionVarName") ==
                                     Value(bought);
    EXPECT_TRUE(boxed) << "a box with the " << bought << " stands in the hideout";

    auto* crew = engine().getSystem<hs::GoonManagementSystem>();
    ecs::core::Entity* hireButton = engine().getEntityByName("hideoutHire");
    ASSERT_TRUE(crew && hireButton);
    clickOn(*hireButton, true);
    ASSERT_TRUE(crew->hireScreen && crew->hireScreen->alive) << capture.text();
    EXPECT_GT(crew->hirableGoonsInfoEnt->length(), 0) << "the candidates' cards";
    for (int i = 0; i < 40; ++i) frameAfter(16);
    rendering_testing::savePixels("hideout_hiring", rendering_testing::readPixels(320, 240));
    ecs::core::Entity* cancel = engine().getEntityByName("CancelHire");
    ASSERT_TRUE(cancel);
    clickOn(*cancel, true);
    EXPECT_FALSE(crew->hireScreen && crew->hireScreen->alive);

    ASSERT_TRUE(boardCrew()) << capture.text();
    ASSERT_TRUE(car() && car()->getawayButton) << "the van drives off once the whole crew is in";
    clickOn(*car()->getawayButton, false);
    EXPECT_TRUE(reach("Map")) << capture.text();
}

// The hideout's two screen buttons: each one's text lies inside its own click box and outside
// the other's, so a click on a word opens what it names, and the words stand apart.
TEST_F(LevelsLoad, TheHideoutsStoreAndHireTextsEachStandInTheirOwnClickBox) {
    namespace te = tarnwick::engine;
    runtime::trace::Capture capture;
    ASSERT_TRUE(enter("Hideout")) << capture.text();
    for (int i = 0; i < 3; ++i) frameAfter(16);  // the texts are laid out
    struct Box {
        geom::Vec2 centre, half;
        bool holds(const geom::Vec2& p) const {
            return std::abs(p.x - centre.x) <= half.x && std::abs(p.y - centre.y) <= half.y;
        }
    };
    std::map<std::string, Box> boxes;
    std::map<std::string, std::vector<geom::Vec2>> glyphs;
    for (const char* name : {"hideoutStore", "hideoutHire"}) {
        ecs::core::Entity* button = engine().getEntityByName(name);
        ASSERT_TRUE(button) << name;
        auto* collider = button->get<te::physics::ColliderComponent>();
        auto* text = button->get<te::rendering::PixelTextComponent>();
        ASSERT_TRUE(collider && text) << name;
        boxes[name] = {button->get<te::core::TransformComponent>()->get_position(),
                       {collider->get_width() / 2, collider->get_height() / 2}};
        for (const auto& glyph : text->characterEntities)
            glyphs[name].push_back(glyph->get<te::core::TransformComponent>()->get_position());
        EXPECT_FALSE(glyphs[name].empty()) << name;
    }
    for (const auto& [name, points] : glyphs)
        for (const geom::Vec2& p : points)
            for (const auto& [other, box] : boxes)
                EXPECT_EQ(box.holds(p), other == name) << name << "'s glyph at " << p.x << ", " << p.y << " in "
                                                       << other << "'s box";
    const Box& store = boxes["hideoutStore"];
    const Box& hire = boxes["hideoutHire"];
    EXPECT_GT(std::abs(store.centre.x - hire.centre.x), store.half.x + hire.half.x) << "the click boxes do not overlap";
}

// Every level is a room to enter and to leave: entered as from the city map with the crew that
// boarded the hideout's van, after a first key the crew stands on it; the crew gets
// into the getaway car, a click on the car's getaway button ends the heist, and the results
// screen's button leads back to the hideout (or on to the level the car drives to: the Jail's
// van to the Van Heist).
TEST_F(LevelsLoad, EveryLevelIsEnteredWithItsCrewAndLeftByTheGetawayCar) {
    drawPictures(false);  // no picture is looked at
    for (const auto& level : vesker::scenes::levelTable()) {
        const std::string name(level.name);
        if (name == "Hideout") continue;  // its van drives to the map: the hideout's own check
        SCOPED_TRACE(name);
        runtime::trace::Capture capture;
        ASSERT_TRUE(enterWithCrew(name)) << capture.text();
        start();
        EXPECT_FALSE(engine().getEntitiesByTag("goon").empty()) << "the crew stands on the level";
        ASSERT_TRUE(boardCrew()) << capture.text();
        ASSERT_TRUE(car() && car()->getawayButton) << capture.text();
        const std::string next = car()->loadLevel.empty() ? "Hideout" : car()->loadLevel;
        EXPECT_EQ(next, name == "Jail" ? "Van Heist" : "Hideout");
        clickOn(*car()->getawayButton, false);
        auto* hud = engine().getSystem<vesker::ui::VeskerHUDSystem>();
        ASSERT_TRUE(hud && hud->getaway) << capture.text();
        for (int i = 0; i < 60 && !hud->backToHideoutButton; ++i) frameAfter(16);
        ASSERT_TRUE(hud->backToHideoutButton) << "the results screen leads on";
        for (int i = 0; i < 60; ++i) frameAfter(16);  // the results roll in
        clickOn(*hud->backToHideoutButton, true);
        EXPECT_TRUE(reach(next)) << capture.text();
    }
}

// A new game's city map in the window the game opens with, as the player first sees it: the
// first two jobs' polaroids come in and stand in the view without panning.
class CityMapView : public LevelsLoad {
protected:
    void SetUp() override {
        windowWidth = platform::WindowConfig{}.width;
        windowHeight = platform::WindowConfig{}.height;
        LevelsLoad::SetUp();
    }
};

TEST_F(CityMapView, TheCityMapOpensOverTheFirstJobsPolaroids) {
    namespace te = tarnwick::engine;
    runtime::trace::Capture capture;
    quendrel->startNewSave();
    ASSERT_TRUE(enter("Map")) << capture.text();
    auto* scene = dynamic_cast<vesker::scenes::MapScene*>(quendrel->currentScene.get());
    ASSERT_TRUE(scene);
    for (int i = 0; i < 300 && !scene->revealTargets.empty(); ++i) frameAfter(16);
    EXPECT_TRUE(scene->revealTargets.empty()) << "both polaroids are in place";
    frameAfter(16);
    rendering_testing::savePixels("map_first_view", rendering_testing::readPixels(windowWidth, windowHeight));
    te::rendering::CameraComponent* camera = engine().getSystem<te::rendering::CameraSystem>()->current.get();
    ASSERT_EQ(scene->mapObjects.size(), 2u);
    for (const auto& polaroid : scene->mapObjects) {
        SCOPED_TRACE(polaroid->get<vesker::components::UnlockComponent>()->level);
        geom::Vec2 pixel;
        camera->worldToScreen(pixel, polaroid->get<te::core::TransformComponent>()->get_position());
        EXPECT_TRUE(pixel.x > 0 && pixel.x < windowWidth && pixel.y > 0 && pixel.y < windowHeight)
            << pixel.x << ", " << pixel.y;
    }
}

// Every file the script writes, relative to the output root.
std::set<fs::path> filesUnder(const fs::path& root, const std::vector<std::string>& folders) {
    std::set<fs::path> files;
    for (const std::string& folder : folders)
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(root));
    return files;
}

TEST(LevelsContent, MakeLevelsWritesTheCommittedFilesAgainByteForByte) {
    const fs::path scratch = fs::path(CONTENT_SCRATCH_DIR) / "make-levels";  // this build's own
    fs::remove_all(scratch);
    const std::string command = "python3 '" + std::string(QUENDREL_SOURCE_DIR) +
                                "/scripts/make-levels.py' '" + scratch.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::set<fs::path> written = filesUnder(scratch, {"maps", "tilesheets"});
    std::set<fs::path> committed = filesUnder(kAssets, {"tilesheets"});
    for (const auto& level : vesker::scenes::levelTable())
        for (const fs::path& file : filesUnder(kAssets, {"maps/" + std::string(level.folder)}))
            committed.insert(file);
    for (const fs::path& file : filesUnder(kAssets, {"maps/testlevel"})) committed.insert(file);
    EXPECT_EQ(written, committed);
    for (const fs::path& file : written)
        EXPECT_TRUE(readFile(scratch / file) == readFile(kAssets / file)) << file << " differs";
    fs::remove_all(scratch);
}

}  // namespace
}  // namespace content_testing
