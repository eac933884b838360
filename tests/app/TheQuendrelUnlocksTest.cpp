// The main class's game-wide state: unlocks and their reveal, completed objectives, the
// seasonal switch and the demo playlist, with the save's writes counted.
#include <memory>

#include "GameFixture.h"
#include "heist/TheQuendrel.h"
#include "heist/components/UnlockComponents.h"
#include "heist/progression/AchievementSystem.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace vesker {
namespace {

using runtime::Value;
using tarnwick::engine::PersistedData;

// A save that counts its writes (a save, or a set that writes at once).
class CountingSave : public PersistedData {
public:
    // Counts the call before handing it on, so a write that fails still adds one.
    bool save() override {
        ++writes;
        return PersistedData::save();
    }
    // With writeNow false the counter stays put, which lets a test plant edited data and still
    // attribute any later count to the main class.
    void set(const std::string& key, runtime::Value value, bool writeNow = true) override {
        if (writeNow) ++writes;  // written in the background
        PersistedData::set(key, std::move(value), writeNow);
    }
    int writes = 0;
};

// Gives a test a started application, a main class with four photo definitions, and a counting
// save as the current one. A test that needs no save, or a fresh one, clears currentSave itself.
class TheQuendrelUnlocksTest : public app_testing::GameTest {
protected:
    // The order matters: the base fixture comes first, then the classes and the fixed clock, and
    // only then the application and the main object that rely on them.
    void SetUp() override {
        app_testing::GameTest::SetUp();
        registerTheQuendrelClasses();
        PersistedData::setDateSource([] { return app_testing::dateAt(2024, 6, 9, 12, 0, 0); });
        startApplication({"-window"});
        ::testing::internal::CaptureStdout();
        // Construction runs with standard output captured and the captured text is thrown away, so
        // its prints do not clutter the test log.
        quendrel = runtime::make<TheQuendrel>();
        ::testing::internal::GetCapturedStdout();
        // The definition's definitionVarName is what ends up as "entity" in an unlock record, so
        // the key and this field carry the same name. There is no fortKnoxPhoto here, which
        // matters to the Fort Knox check further down.
        for (const char* name : {"kioskPhoto", "barPhoto", "arcadePhoto", "minimartPhoto"}) {
            auto definition = runtime::newRecord();
            definition->set("definitionVarName", Value(name));
            quendrel->entityDefinitions->set(name, Value(definition));
        }
        save = std::make_shared<CountingSave>();
        save->dataName = "20240609120000";
        quendrel->currentSave = save;
    }
    // Drops the fixture's references before the base fixture is torn down. The date source is
    // static and would otherwise carry over into later tests, so it is cleared here.
    void TearDown() override {
        quendrel = nullptr;
        save = nullptr;
        PersistedData::setDateSource({});
        app_testing::GameTest::TearDown();
    }
    std::string json(const Value& v) const { return runtime::json::stringify(v); }
    // Despite its name this searches the groups through getUnlocked, so it also returns the record
    // of an item or a target.
    std::string level(std::string_view name) { return json(quendrel->getUnlocked(name)); }

    runtime::Ref<TheQuendrel> quendrel;
    std::shared_ptr<CountingSave> save;
};

TEST_F(TheQuendrelUnlocksTest, UnlocksAreRecordedOnceInTheirGroupAndFoundLevelsFirst) {
    quendrel->unlockItem("Crowbar", Value());
    quendrel->unlockTarget("Safe", quendrel->entityDefinitions->get("arcadePhoto"));
    quendrel->unlockLevel("Diner", quendrel->entityDefinitions->get("minimartPhoto"));
    // One write for each of the three new records.
    EXPECT_EQ(save->writes, 3);
    EXPECT_EQ(json(quendrel->getUnlocked("Crowbar")), R"({"entity":"","isUnlocked":true,"isRevealed":false})")
        << "a null definition names no entity";
    EXPECT_EQ(json(quendrel->getUnlocked("Safe")), R"({"entity":"arcadePhoto","isUnlocked":true,"isRevealed":false})");

    // A name held by any group is never unlocked again, and nothing is written.
    quendrel->unlockLevel("Crowbar", Value());
    // The group asked for does not matter: "Safe" is a target and "Diner" a level, yet asking for
    // them as a level and an item is refused too. The empty name is refused as well, so the count
    // stays at 3.
    quendrel->unlockLevel("Safe", Value());
    quendrel->unlockItem("Diner", Value());
    quendrel->unlockLevel("", Value());
    EXPECT_EQ(save->writes, 3);
    EXPECT_TRUE(quendrel->getUnlocked("").isNull());
    EXPECT_TRUE(quendrel->getUnlocked("Nowhere").isNull());

    // The same name in two groups of an edited save: levels come first, then targets.
    save->set("unlocks", *runtime::json::parse(R"({"items":{"X":{"entity":"i"}},"targets":{"X":{"entity":"t"}},
                                                  "levels":{"X":{"entity":"l"}}})"), false);
    // The record comes back exactly as stored, without isUnlocked or isRevealed being filled in.
    EXPECT_EQ(level("X"), R"({"entity":"l"})");
    save->set("unlocks", *runtime::json::parse(R"({"items":{"X":{"entity":"i"}},"targets":{"X":{"entity":"t"}}})"), false);
    EXPECT_EQ(level("X"), R"({"entity":"t"})");
}

// Counts the unlocks the main class reports, without a store client.
struct CountingAchievements : systems::AchievementSystem {
    // Replaces the base behaviour entirely and only counts.
    void unlockedItem() override { ++unlockedItems; }
    int unlockedItems = 0;
};

TEST_F(TheQuendrelUnlocksTest, ATargetCountsTowardsTheAchievementsOnlyWhenNew) {
    auto achievements = runtime::make<CountingAchievements>();
    // The system must be on the engine before the first unlock for the report to reach it. The
    // local reference is kept to read the counter afterwards.
    quendrel->engine->addSystem(achievements.get(), tarnwick::engine::Game::logicPriority, quendrel.get());
    quendrel->unlockTarget("Safe", Value());
    quendrel->unlockTarget("Safe", Value());
    EXPECT_EQ(achievements->unlockedItems, 1);
}

TEST_F(TheQuendrelUnlocksTest, ANewSaveStartsWithTheTwoFirstLevelsAndTheMapAddsSeventeen) {
    // Removes the fixture's counting save, so the save found afterwards can only come from
    // startNewSave.
    quendrel->currentSave = nullptr;
    quendrel->startNewSave();
    ASSERT_TRUE(quendrel->currentSave);
    // The text comparison also fixes the key order: levels before targets before items, and Kiosk
    // Snag before Bar.
    EXPECT_EQ(json(quendrel->currentSave->get("unlocks")),
              R"({"levels":{"Kiosk Snag":{"entity":"kioskPhoto","isUnlocked":true,"isRevealed":false},)"
              R"("Bar":{"entity":"barPhoto","isUnlocked":true,"isRevealed":false}},"targets":{},"items":{}})");

    // Bar is revealed before the bulk unlock on purpose: if unlockLevels rewrote existing records,
    // the flag would fall back to false.
    quendrel->setRevealedLevel("Bar");
    quendrel->unlockLevels();
    const Value levels = runtime::getField(quendrel->getUnlocksData(), "levels");
    // The 2 starting levels plus 17 new ones make 19; a level already present is not counted
    // twice.
    EXPECT_EQ(levels.as<runtime::Record>()->size(), 19u);
    EXPECT_EQ(level("Bar"), R"({"entity":"barPhoto","isUnlocked":true,"isRevealed":true})")
        << "an unlocked level keeps its record";
    // Pier and Arcade share one photo, so the entity cannot be worked out from the level's name.
    EXPECT_EQ(level("Pier"), R"({"entity":"arcadePhoto","isUnlocked":true,"isRevealed":false})");
    EXPECT_EQ(level("Arcade"), R"({"entity":"arcadePhoto","isUnlocked":true,"isRevealed":false})");
    EXPECT_EQ(level("Fort Knox"), R"({"entity":"fortKnoxPhoto","isUnlocked":true,"isRevealed":false})")
        << "the level's own polaroid, from its folder's information";
}

TEST_F(TheQuendrelUnlocksTest, RevealingMarksOnlyTheFirstNamedGroupAndSkipsNamesWithoutARecord) {
    quendrel->unlockLevel("Diner", Value());
    quendrel->unlockItem("Crowbar", Value());
    // The two unlocks above have already written, so later counts are compared with this baseline.
    const int before = save->writes;
    components::UnlockComponent both;
    both.level = "Diner";
    both.item = "Crowbar";
    quendrel->setRevealed(both);
    EXPECT_EQ(level("Diner"), R"({"entity":"","isUnlocked":true,"isRevealed":true})");
    EXPECT_EQ(level("Crowbar"), R"({"entity":"","isUnlocked":true,"isRevealed":false})");
    EXPECT_EQ(save->writes, before + 1);

    // Revealing looks only in its own group, unlike getUnlocked, so an item's name given as a
    // level finds no record.
    quendrel->setRevealedLevel("Crowbar");  // an item, not a level
    quendrel->setRevealedTarget("Nowhere");
    quendrel->setRevealed(components::UnlockComponent());
    EXPECT_EQ(save->writes, before + 1) << "nothing to reveal writes nothing";
    EXPECT_EQ(level("Crowbar"), R"({"entity":"","isUnlocked":true,"isRevealed":false})");
}

TEST_F(TheQuendrelUnlocksTest, EditedUnlocksAndObjectivesOfTheWrongTypeReadAsAbsent) {
    struct Case {
        const char* unlocks;
        const char* objectives;
    };
    // The first case spoils the whole value, the second its parts: targets is a list, levels a
    // string and items is missing. In both, the caller still gets three empty groups.
    for (const Case& c : {Case{"5", "\"done\""}, Case{R"({"targets":[1],"levels":"x"})", "[1,2]"}}) {
        SCOPED_TRACE(c.unlocks);
        save->set("unlocks", *runtime::json::parse(c.unlocks), false);
        save->set("objectives", *runtime::json::parse(c.objectives), false);
        const Value data = quendrel->getUnlocksData();
        for (const char* group : {"levels", "targets", "items"})
            EXPECT_EQ(json(runtime::getField(data, group)), "{}") << group;
        EXPECT_EQ(json(quendrel->getCompletedObjectives()), "{}");
        EXPECT_TRUE(quendrel->getUnlocked("Diner").isNull());
    }
    // The save still holds the second case, where levels is the string "x"; the unlock must put a
    // usable group in its place.
    quendrel->unlockLevel("Diner", Value());
    EXPECT_EQ(level("Diner"), R"({"entity":"","isUnlocked":true,"isRevealed":false})");
}

TEST_F(TheQuendrelUnlocksTest, AnObjectiveIsRecordedAndWrittenOnce) {
    quendrel->completeObjective("steal");
    quendrel->completeObjective("steal");
    EXPECT_EQ(save->writes, 1);
    // A new objective starts with an empty spawnedLevels list.
    EXPECT_EQ(json(save->get("objectives")), R"({"steal":{"spawnedLevels":[]}})");
}

TEST_F(TheQuendrelUnlocksTest, WithoutASaveReadsAreEmptyAndWritesAreSkippedWithOneLine) {
    quendrel->currentSave = nullptr;
    // The capture has to exist before the calls whose lines it checks.
    runtime::trace::Capture capture;
    EXPECT_EQ(json(quendrel->getUnlocksData()), R"({"levels":{},"targets":{},"items":{}})");
    EXPECT_EQ(json(quendrel->getCompletedObjectives()), "{}");
    quendrel->unlockLevel("Diner", Value());
    quendrel->completeObjective("steal");
    EXPECT_TRUE(quendrel->getUnlocked("Diner").isNull());
    EXPECT_TRUE(capture.contains("No current save: the unlock of Diner is not recorded")) << capture.text();
    EXPECT_TRUE(capture.contains("No current save: the objective steal is not recorded")) << capture.text();
}

TEST_F(TheQuendrelUnlocksTest, TheSeasonRunsFromTheLastOfOctoberToTheTenthOfNovember) {
    struct Day {
        int month, day;
        bool halloween;
    };
    // The days sit on both sides of each end of the season. December 31 shows that being the 31st
    // is not enough without the month.
    for (const Day d : {Day{10, 30, false}, Day{10, 31, true}, Day{11, 1, true}, Day{11, 10, true},
                        Day{11, 11, false}, Day{12, 31, false}}) {
        // The last second of the day shows that November 10 counts to its end. The day is captured
        // by value because the source stays installed after this pass of the loop.
        PersistedData::setDateSource([d] { return app_testing::dateAt(2024, d.month, d.day, 23, 59, 59); });
        EXPECT_EQ(quendrel->isThisHalloween(), d.halloween) << d.month << "-" << d.day;
    }
}

TEST_F(TheQuendrelUnlocksTest, TheSeasonalToggleWritesOnlyWhenItTurnsOn) {
    // Starts from a stored false so that the first toggle is the one that turns the season on.
    quendrel->gameData->set("halloween", Value(false));
    const std::string file = "vesker_vesker.dat.json";
    quendrel->toggleHalloween();
    EXPECT_EQ(quendrel->gameData->get("halloween"), Value(true));
    EXPECT_NE(storage.read(file).value_or("").find("\"halloween\":true"), std::string::npos);
    quendrel->toggleHalloween();
    // Switching off leaves no value under the key, rather than a stored false.
    EXPECT_TRUE(quendrel->gameData->get("halloween").isNull());
    EXPECT_NE(storage.read(file).value_or("").find("\"halloween\":true"), std::string::npos)
        << "switching off leaves the file until the settings are next written";
}

TEST_F(TheQuendrelUnlocksTest, TheDemoPlaysThreeLevelsAndStopsAfterTheLast) {
    EXPECT_FALSE(quendrel->isDemoOver());
    quendrel->demoIndex = 1;
    EXPECT_FALSE(quendrel->isDemoOver());
    // The index counts from 0, so 2 is the last of the three levels and the demo is already over
    // while it is current.
    quendrel->demoIndex = 2;
    EXPECT_TRUE(quendrel->isDemoOver());
    const std::string before = quendrel->get_currentSceneName();
    quendrel->loadNextDemoScene();
    // The index moves on from 2 to 3 even though there is no level to load; it is not held at the
    // last entry.
    EXPECT_EQ(quendrel->demoIndex, 3);
    EXPECT_TRUE(quendrel->sceneQueue.empty());
    EXPECT_EQ(quendrel->get_currentSceneName(), before) << "nothing is loaded past the playlist's end";
}

}  // namespace
}  // namespace vesker
