// A level's map and info (createMap) over the fixture folders of tests/app/levels: the
// objectives, "latestLevel", the map variants and forced layers, a saved level, the first
// view, the walls and light measurement, the music, and broken or missing level info.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "LevelFixture.h"
#include "ecs/core/Engine.h"
#include "engine/PersistedData.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/FieldOfViewMarkerVisibilitySystem.h"
#include "engine/physics/ColliderComponent.h"
#include "heist/progression/ObjectiveSystem.h"
#include "heist/progression/SaveSystem.h"
#include "heist/ui/Analytics.h"
#include "runtime/Json.h"
#include "runtime/Trace.h"

namespace app_testing {

// A save system whose save holds the items of the level "Fixture".
class SavedLevelSaveSystem : public vesker::systems::SaveSystem {
public:
    // Answers by the level's name from its info, not by the name its scene is registered under.
    bool hasLevelData(const std::string& level) override { return level == "Fixture"; }
    // Only notes the call and brings back no items, so whatever the map loader leaves out stays
    // visibly absent.
    void loadLevelItems(const std::string& level) override { restored.push_back(level); }
    void updateGameStats() override { ++statsUpdates; }
    std::vector<std::string> restored;
    int statsUpdates = 0;
};

// The fixture level with the save system above in the save system's place.
class SavedFixtureLevel : public FixtureLevelScene {
    QUENDREL_CLASS(SavedFixtureLevel)
public:
    // Swaps the save system in place, so the new one keeps its position in the list and the other
    // systems are untouched.
    Systems getSystems() override {
        Systems list = FixtureLevelScene::getSystems();
        for (auto& s : list)
            if (dynamic_cast<vesker::systems::SaveSystem*>(s.get())) s = runtime::make<SavedLevelSaveSystem>();
        return list;
    }
};

}  // namespace app_testing

// Registered as a subclass of the fixture level, so that staticClass() can be handed to
// registerScene like any other level.
QUENDREL_DEFINE_CLASS(app_testing::SavedFixtureLevel, "app_testing.SavedFixtureLevel",
                      &app_testing::FixtureLevelScene::staticClass(), [](auto& b) {
                          b.constructor([](runtime::Args) { return runtime::make<app_testing::SavedFixtureLevel>(); });
                      })

namespace app_testing {
namespace {

using ecs::core::Entity;
using geom::Vec2;
namespace te = tarnwick::engine;
using vesker::systems::ObjectiveSystem;

class LevelMapTest : public LevelTest {
protected:
    // Dereferences the lookup unchecked, so it may be called only once a level with an objective
    // system has started.
    ObjectiveSystem& objectives() { return *game->engine->getSystem<ObjectiveSystem>(); }
    // Null when the current level has no entity of that name; the tests use this to see which
    // layers were loaded.
    Entity* named(const char* name) { return game->engine->getEntityByName(name); }
    Vec2 rig() { return level()->cameraRig->get<te::core::TransformComponent>()->get_position(); }
    static Vec2 at(Entity* e) { return e->get<te::core::TransformComponent>()->get_position(); }
    // A null list gives an empty vector, so a list that was never set compares like an empty one.
    static std::vector<std::string> texts(const runtime::Ref<runtime::Array>& list) {
        std::vector<std::string> out;
        if (list)
            for (const runtime::Value& v : list->items) out.push_back(v.asString());
        return out;
    }
};

TEST_F(LevelMapTest, TheObjectivesIntelAndNameComeFromTheInfo) {
    using vesker::ui::Analytics;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quendrel-level-analytics";
    // Removes what an aborted run may have left, since an old page view in the file would upset
    // the count below.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The analytics state is static, so it is cleared before this test's settings go in and again
    // at the end, before the folder is deleted.
    Analytics::reset();
    Analytics::configure({true, folder.string(), 1 << 20, "visitor"});
    ASSERT_TRUE(startLevel());
    // "requireAmount" 3, 1, 0 and absent: listed once each, and the 3 twice more.
    EXPECT_EQ(texts(objectives().objectives), (std::vector<std::string>{"safe", "files", "keys", "cash"}));
    EXPECT_EQ(texts(objectives().requiredObjectives), (std::vector<std::string>{"safe", "safe"}));
    EXPECT_EQ(objectives().intel, "Crack the safe");
    EXPECT_EQ(objectives().levelName, "Fixture");
    // Writes out what is still held in memory, so that the file read next is complete.
    Analytics::flush();
    std::ifstream in(folder / Analytics::kFileName, std::ios::binary);
    const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The page view carries the scene's class name, not "Fixture", the name it is registered
    // under.
    EXPECT_NE(lines.find("pageview\t/FixtureLevelScene\n"), std::string::npos) << lines;
    // The first and the last match are at the same position only if there is a single one.
    EXPECT_EQ(lines.find("pageview"), lines.rfind("pageview")) << "one page view";
    Analytics::reset();
    std::filesystem::remove_all(folder);
}

TEST_F(LevelMapTest, WithoutObjectivesNeitherIntelNorNameReachTheObjectiveSystem) {
    // The info does have a name and an intel text, but its "objectives" is a string. Without a
    // list of objectives neither of the two is passed on.
    copyFolder("small", "plain", R"({"name": "Plain", "intel": "Nothing here", "objectives": "not a list"})");
    ASSERT_TRUE(startLevel("plain"));
    EXPECT_TRUE(texts(objectives().objectives).empty());
    EXPECT_TRUE(objectives().intel.empty());
    EXPECT_TRUE(objectives().levelName.empty());
}

TEST_F(LevelMapTest, TheLatestLevelIsRecordedInALoadedSaveButNotForTheHideoutOrTheCityMap) {
    ASSERT_TRUE(startLevel()) << "without a save nothing is stored";
    game->startNewSave();
    // A value that no level started here would write, so any change to it shows.
    game->currentSave->set("latestLevel", runtime::Value("Jail"));
    // The empty name is the third case that is not recorded; its folder is simply "named". Each
    // level has a folder of its own because copyFolder does not overwrite an existing map file.
    for (const char* name : {"Hideout", "MapScene", ""}) {
        copyFolder("small", std::string("named") + name, std::string(R"({"name": ")") + name + R"("})");
        ASSERT_TRUE(startLevel(std::string("named") + name)) << name;
        EXPECT_EQ(game->currentSave->get("latestLevel"), runtime::Value("Jail")) << name;
    }
    // The counter-check: in the same save an ordinary level does replace the value.
    ASSERT_TRUE(startLevel());
    EXPECT_EQ(game->currentSave->get("latestLevel"), runtime::Value("Fixture"));
}

TEST_F(LevelMapTest, TheSeasonalSettingPicksTheMapsVariant) {
    ASSERT_TRUE(startLevel());
    EXPECT_TRUE(named("defaultThing"));
    EXPECT_FALSE(named("lookAtThis"));
    // The setting is read when a level starts, so the level is started again to pick the other
    // variant.
    game->gameData->set("halloween", runtime::Value(true));
    ASSERT_TRUE(startLevel());
    EXPECT_FALSE(named("defaultThing"));
    EXPECT_TRUE(named("lookAtThis"));
}

TEST_F(LevelMapTest, ASavedLevelLeavesItsLootablesToTheSave) {
    ASSERT_TRUE(startLevel());
    EXPECT_TRUE(named("cashBag")) << "a first visit loads every object";
    // The scene has a new name but the same folder, so its info still names the level "Fixture",
    // which is the name the replacement save system answers to.
    game->registerScene("Saved", SavedFixtureLevel::staticClass());
    game->start("Saved");
    // A level is already current, so the change of scene takes effect at the end of a frame.
    frameAfter(16);
    ASSERT_TRUE(level());
    // The bag is the lootable object and is left to the save, which restores nothing here; the
    // crew member is not lootable and comes from the map as before.
    EXPECT_FALSE(named("cashBag"));
    EXPECT_TRUE(named("crewA"));
    auto* saves = game->engine->getSystem<SavedLevelSaveSystem>();
    EXPECT_EQ(saves->restored, std::vector<std::string>{"Fixture"});
    EXPECT_EQ(saves->statsUpdates, 1);
}

TEST_F(LevelMapTest, OnlyTheObjectiveLayersNotYetSpawnedHereAreForced) {
    game->startNewSave();
    // Objective A lists this level among those it has spawned in, so its layer is not forced
    // again. B lists only "Bar" and is forced. The save has to hold this before the level starts.
    game->currentSave->set("objectives",
                           *runtime::json::parse(R"({"A": {"spawnedLevels": ["Fixture"]}, "B": {"spawnedLevels": ["Bar"]}})"));
    ASSERT_TRUE(startLevel());
    EXPECT_FALSE(named("objectiveA"));
    EXPECT_TRUE(named("objectiveB"));
}

TEST_F(LevelMapTest, TheFirstViewIsTheMarkThenTheCrewThenTheMapsMiddle) {
    game->gameData->set("halloween", runtime::Value(true));
    ASSERT_TRUE(startLevel());
    EXPECT_EQ(rig(), at(named("lookAtThis"))) << "the mark before the crew";
    // With the setting off the mark is not loaded, and the view falls back to the point midway
    // between the two crew members.
    game->gameData->set("halloween", runtime::Value(false));
    ASSERT_TRUE(startLevel());
    const Vec2 a = at(named("crewA"));
    const Vec2 b = at(named("crewB"));
    EXPECT_EQ(rig(), Vec2((a.x + b.x) / 2, (a.y + b.y) / 2));
    // This map has neither mark nor crew, which leaves its middle: a view at (4, 2) means a map of
    // 8 by 4.
    ASSERT_TRUE(startLevel("small"));
    EXPECT_EQ(rig(), Vec2(4, 2)) << "moved by half the map's size";
}

TEST_F(LevelMapTest, TheMapIsWalledInAndItsLightIsMeasuredAtTheLevelsScale) {
    ASSERT_TRUE(startLevel());
    std::vector<std::pair<Vec2, Vec2>> walls;  // centre, size
    // Walks the engine's linked list of entities. Colliders of the map itself may share the walls'
    // group, so the four expected walls are looked for among the results instead of comparing the
    // whole list.
    for (Entity* e = game->engine->entities().head; e; e = e->next) {
        auto* collider = e->get<te::physics::ColliderComponent>();
        if (collider && collider->collisionGroup == 1 && e->get<te::core::TransformComponent>())
            walls.push_back({at(e), Vec2(collider->get_width(), collider->get_height())});
    }
    // The map covers x from 0 to 40 and y from 0 down to -30. The first wall, centred on (20, 2.5)
    // and 45 by 5, spans x -2.5 to 42.5 and y 0 to 5, so it touches the edge from outside and
    // reaches past both corners. The side walls are just as high as the map.
    const std::vector<std::pair<Vec2, Vec2>> expected = {
        {{20, 2.5}, {45, 5}}, {{20, -32.5}, {45, 5}}, {{-2.5, -15}, {5, 30}}, {{42.5, -15}, {5, 30}}};
    for (const auto& wall : expected)
        EXPECT_NE(std::find(walls.begin(), walls.end(), wall), walls.end()) << wall.first.toString();
    auto* lights = game->engine->getSystem<te::game::FieldOfViewMarkerVisibilitySystem>();
    // The map's 40 by 30 units at 128 pixels each: 40 * 128 is 5120 and 30 * 128 is 3840.
    EXPECT_EQ(lights->width, 5120);
    EXPECT_EQ(lights->height, 3840);
    EXPECT_EQ(lights->defaultCameraScaleX, 128);
}

// The level loads its music and, while the seasonal setting is on, the two seasonal tracks the
// music director may play (the seasonal level's and the police call's), which it frees too.
TEST_F(LevelMapTest, WithoutMusicTheFiveDefaultClipsAreLoaded) {
    // A "music" that is a number and not a list counts as no music at all, so the defaults are
    // used.
    copyFolder("small", "quiet", R"({"name": "Quiet", "music": 7})");
    ASSERT_TRUE(startLevel("quiet"));
    EXPECT_EQ(level()->clipNames,
              (std::vector<std::string>{"musicSneak", "musicExciting", "musicChaos", "musicWin", "musicFail"}));
    ASSERT_TRUE(startLevel());
    // The fixture's own info names its music, which replaces the five defaults instead of adding
    // to them.
    EXPECT_EQ(level()->clipNames, std::vector<std::string>{"musicMap"});
    game->gameData->set("halloween", runtime::Value(true));
    ASSERT_TRUE(startLevel("quiet"));
    EXPECT_EQ(level()->clipNames, (std::vector<std::string>{"musicSneak", "musicExciting", "musicChaos", "musicWin",
                                                            "musicFail", "musicHalloween", "halloween"}));
}

TEST_F(LevelMapTest, AMissingOrBrokenInfoFailsTheLevelNamingTheFileAndTheGameGoesOn) {
    for (const char* folder : {"missing", "broken"}) {
        // A new capture for each folder, so that the message of one failure cannot satisfy the
        // check for the other.
        runtime::trace::Capture capture;
        EXPECT_FALSE(startLevel(folder)) << folder;
        EXPECT_TRUE(capture.contains(std::string("assets/maps/") + folder + "/info.json")) << capture.text();
    }
    EXPECT_TRUE(startLevel()) << "the next level still starts";
}

// An objective asked for more times than a level may ask (10^10 was converted to an integer
// unchecked; 2^31 - 1 ran the list of objectives still to do into a value's size limit, and the
// level did not start) is traced with the file and key and asked for once; the level starts.
TEST_F(LevelMapTest, AnObjectiveAskedForMoreTimesThanALevelMayAskIsAskedForOnce) {
    runtime::trace::Capture capture;
    ASSERT_TRUE(startLevel("endless")) << capture.text();
    EXPECT_EQ(texts(objectives().objectives), (std::vector<std::string>{"safe", "keys", "files", "cash"}));
    // The amount for "files" is exactly the limit of 1000 and is honoured: one entry in the list
    // above and 999 here. The three amounts over the limit add nothing to this list.
    EXPECT_EQ(texts(objectives().requiredObjectives), std::vector<std::string>(999, "files"));
    // The amounts are texts because they are matched inside the message, and 10000000000 would not
    // fit a 32-bit int. Index 2 is left out: it is "files", which gets no warning, as the last
    // check confirms.
    const struct {
        int index;
        const char* amount;
        const char* name;
    } traced[] = {{0, "10000000000", "safe"}, {1, "2147483647", "keys"}, {3, "1001", "cash"}};
    for (const auto& t : traced)
        EXPECT_TRUE(capture.contains("WARNING: The level info assets/maps/endless/info.json: \"objectives[" +
                                     std::to_string(t.index) + "].requireAmount\" is " + t.amount +
                                     ", more than the 1000 times a level may ask for an objective; \"" +
                                     t.name + "\" is required once"))
            << t.name << ": " << capture.text();
    EXPECT_FALSE(capture.contains("\"files\" is required once"));
}

TEST_F(LevelMapTest, AnInfoWithoutANameUsesTheSceneName) {
    // The info still needs a list of objectives, since without one no name would reach the
    // objective system and the fallback could not be seen.
    copyFolder("small", "nameless", R"({"objectives": [{"name": "x"}]})");
    runtime::trace::Capture capture;
    ASSERT_TRUE(startLevel("nameless"));
    EXPECT_EQ(objectives().levelName, "Fixture");
    EXPECT_TRUE(capture.contains("has no \"name\"")) << capture.text();
}

}  // namespace
}  // namespace app_testing
