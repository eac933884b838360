// The game's save files: a new save, the choice of the latest save, selection by name, and
// the save indicator.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "GameFixture.h"
#include "ecs/core/Entity.h"
#include "engine/core/TransformComponent.h"
#include "platform/Files.h"
#include "runtime/Trace.h"

namespace tarnwick::engine {
namespace {

using app_testing::GameTest;
using runtime::Value;

using app_testing::dateAt;

// Starts no game in SetUp, because the saves are listed when the game starts: a test first writes
// its files and then calls startGame itself.
class GameSavesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Save names and dates come from this source, so a fixed moment makes them known
        // beforehand: 2024-03-09 18:05:07 gives the name "20240309180507".
        PersistedData::setDateSource([] { return dateAt(2024, 3, 9, 18, 5, 7); });
    }
    void TearDown() override {
        // The source is static and would outlast this fixture, so the fixed date is taken out
        // again for the tests that follow.
        PersistedData::setDateSource({});
        GameTest::TearDown();
    }
    // Builds the file name that the listing looks for: the save "1" is the file vesker_1.dat.json,
    // and the listing gives it back with the dataName "1".
    void writeSave(const std::string& name, const std::string& json) {
        storage.write("vesker_" + name + ".dat.json", json);
    }
};

TEST_F(GameSavesTest, ANewSaveHoldsLootAndDateAndBecomesCurrent) {
    startGame({"-window"});
    game->startNewSave();
    ASSERT_TRUE(game->currentSave);
    EXPECT_EQ(game->currentSave->dataName, "20240309180507");
    EXPECT_EQ(storage.read("vesker_20240309180507.dat.json"), R"({"loot":0,"date":"2024-03-09 18:05:07"})");
    ASSERT_EQ(game->allSaves.size(), 1u);
    EXPECT_EQ(game->allSaves[0], game->currentSave);
}

TEST_F(GameSavesTest, TwoSavesWithinOneSecondGetDistinctNames) {
    // Takes the very name that the fixed date gives. The first new save therefore moves on to the
    // suffix -2 and the second, finding that taken too, to -3.
    writeSave("20240309180507", R"({"loot":500,"date":"2024-03-09 18:05:07"})");  // from an earlier run
    startGame({"-window"});
    game->startNewSave();
    game->startNewSave();
    ASSERT_EQ(game->allSaves.size(), 3u);
    EXPECT_EQ(game->allSaves[1]->dataName, "20240309180507-2");
    EXPECT_EQ(game->allSaves[2]->dataName, "20240309180507-3");
    EXPECT_EQ(storage.read("vesker_20240309180507.dat.json"), R"({"loot":500,"date":"2024-03-09 18:05:07"})")
        << "the earlier save is not overwritten";
    EXPECT_TRUE(storage.exists("vesker_20240309180507-2.dat.json"));
    EXPECT_TRUE(storage.exists("vesker_20240309180507-3.dat.json"));

    // And they are found as saves by the next start.
    game = nullptr;
    // The shell goes before the application it runs on, as in TearDown. The next startGame then
    // acts as a new run and lists the folder afresh.
    app.reset();
    startGame({"-window"});
    EXPECT_EQ(game->allSaves.size(), 3u);
}

TEST_F(GameSavesTest, AStartSurvivesHostileFilesAndClearsWhatKilledRunsLeft) {
    // Settings and a save of 25,000 nested arrays (50 KB): once a crash at every start.
    const std::string deep = "{\"a\":" + std::string(25000, '[') + std::string(25000, ']') + "}";
    // This name is the settings file, which is read at the start but not listed as a save; that is
    // why allSaves holds one entry further down and not two.
    storage.write("vesker_vesker.dat.json", deep);
    writeSave("20240101100000", deep);
    // The child ends at once and waitpid reaps it, after which its id names no process. Before the
    // reaping the id would still be taken. The child leaves by _exit so that it runs none of the
    // test program's exit handlers and flushes none of its copied buffers.
    pid_t gone = ::fork();  // a process id that no longer runs
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The temporary file's name carries the id of the process that wrote it, so a start can tell a
    // dead run's leftover from a file still being written.
    const std::string leftover = "vesker_vesker.dat.json.tmp-" + std::to_string(gone) + "-0123456789abcdef-4";
    storage.write(leftover, "half a save");

    // Has to be in place before startGame, since the warnings come while the files are read.
    runtime::trace::Capture trace;
    startGame({"-window"});
    EXPECT_EQ(game->gameData->data->map.size(), 0u);
    EXPECT_TRUE(trace.contains("WARNING: Could not parse file: " + storage.path("vesker_vesker.dat.json") +
                               " (nested deeper than 512 levels)"))
        << trace.text();
    // The unreadable text is kept whole beside the original name, so nothing the player had is
    // lost when the game goes on with empty data.
    EXPECT_EQ(storage.read("vesker_vesker.dat.json.broken"), deep);
    EXPECT_EQ(storage.read("vesker_20240101100000.dat.json.broken"), deep);
    ASSERT_EQ(game->allSaves.size(), 1u) << "listed, empty";
    EXPECT_FALSE(storage.exists(leftover));
    EXPECT_FALSE(trace.contains(".tmp-")) << "removed before the listing";
}

TEST_F(GameSavesTest, TheLatestSaveIsChosenByItsDate) {
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> saves;  // name, json
        const char* chosen;                                      // "" when none
    };
    // The second and third cases belong together: a lone save is taken without asking for its
    // date, but among several a save without a date cannot win, so two undated ones leave nothing
    // chosen. Text that does not parse counts as undated too.
    const Case cases[] = {
        {"newest date wins",
         {{"1", R"({"date":"2024-01-01 10:00:00"})"},
          {"2", R"({"date":"2024-02-01 10:00:00"})"},
          {"3", R"({"date":"2023-12-31 23:59:59"})"}},
         "2"},
        {"a single save whatever its date", {{"1", R"({"loot":3})"}}, "1"},
        {"none has a date", {{"1", R"({"loot":3})"}, {"2", "{broken"}}, ""},
        {"a malformed date counts as none",
         {{"1", R"({"date":"yesterday"})"}, {"2", R"({"date":"2024-01-01 00:00:01"})"}},
         "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& [name, json] : c.saves) writeSave(name, json);
        startGame({"-window"});
        game->loadLatestSave();
        if (*c.chosen) {
            ASSERT_TRUE(game->currentSave);
            EXPECT_EQ(game->currentSave->dataName, c.chosen);
        } else {
            EXPECT_FALSE(game->currentSave);
        }
        game = nullptr;
        app.reset();
        // Each case needs an empty folder. Otherwise saves "2" and "3" of the first case would
        // still be listed in the second, and its single save would no longer be single.
        std::filesystem::remove_all(storage.dir);
        std::filesystem::create_directories(storage.dir);
    }
}

TEST_F(GameSavesTest, OfEqualDatesTheFirstListedIsChosen) {
    writeSave("1", R"({"date":"2024-01-01 10:00:00"})");
    writeSave("2", R"({"date":"2024-01-01 10:00:00"})");
    startGame({"-window"});
    game->loadLatestSave();
    ASSERT_TRUE(game->currentSave);
    // Compared with the head of the list and not with a name, so the test does not depend on the
    // order in which the folder is listed.
    EXPECT_EQ(game->currentSave, game->allSaves.front());
}

TEST_F(GameSavesTest, WithoutSavesTheLatestIsANewOne) {
    startGame({"-window"});
    game->loadLatestSave();
    ASSERT_TRUE(game->currentSave);
    // The loot of 0 is what a new save begins with, so the call made one where it found none to
    // load.
    EXPECT_EQ(game->currentSave->get("loot"), Value(0));
}

TEST_F(GameSavesTest, SelectingByNameReloadsTheFile) {
    writeSave("a", R"({"loot":1})");
    writeSave("b", R"({"loot":2})");
    startGame({"-window"});
    writeSave("b", R"({"loot":20})");  // changed on the disk since the listing
    game->loadSaveByName("b");
    ASSERT_TRUE(game->currentSave);
    // The listing had already read 2 from this file; 20 can only come from reading it again at the
    // selection.
    EXPECT_EQ(game->currentSave->get("loot"), Value(20));
    // Neither an unknown name nor a null file clears the selection: "b" stays current after both.
    game->loadSaveByName("missing");
    EXPECT_EQ(game->currentSave->dataName, "b");
    game->loadSaveByFile(nullptr);
    EXPECT_EQ(game->currentSave->dataName, "b");
}

TEST_F(GameSavesTest, TheSaveIconIsOneEntityPlacedAtTheBottomRight) {
    startGame({"-window"});
    // Builds the smallest definition an icon can be made from: a list of components with one
    // entry, whose "c" holds the component's class. The transform is needed because the icon's
    // position is read from it.
    auto definition = runtime::newRecord();
    auto entry = runtime::newRecord();
    entry->set("c", Value(runtime::ClassValue::of(core::TransformComponent::staticClass())));
    definition->set("components", Value(runtime::newArray({Value(entry)})));
    game->entityDefinitions->set("saveIcon", Value(definition));

    game->showSaveIcon();
    ASSERT_TRUE(game->saveIcon);
    ecs::core::Entity* icon = game->saveIcon.get();
    EXPECT_TRUE(icon->alive);
    game->showSaveIcon();
    // The second call finds the icon already shown and adds no other, so the engine still counts
    // one entity.
    EXPECT_EQ(game->saveIcon.get(), icon);
    EXPECT_EQ(game->engine->entityCount(), 1u);
    // Measured from the far corner of the 64 by 48 window: 25 in from the right and 15 up from the
    // bottom, which is (39, 33).
    EXPECT_EQ(icon->get<core::TransformComponent>()->get_position(), geom::Vec2(64 - 25, 48 - 15));

    // Takes the icon out of the engine only. The game's own reference keeps the entity, so the
    // same one can be added again and the pointer here stays good.
    game->engine->removeEntity(icon);
    game->showSaveIcon();
    EXPECT_TRUE(icon->alive) << "added again after it left the engine";
}

TEST_F(GameSavesTest, WhatWasSetIsOnTheDiskOnceTheGameHasExited) {
    startGame({"-window"});
    game->startNewSave();
    storage.slowDiskAhead();
    game->currentSave->set("latestLevel", Value("Bar"));
    // The write of "latestLevel" may still be queued at this point. exit() must not return before
    // it is on the disk, because the read below waits for nothing.
    game->exit();
    // Read as the next run reads it, without waiting for anything.
    const std::optional<std::string> text = platform::readFile(PersistedData::getDataPath(game->currentSave->dataName));
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(R"("latestLevel":"Bar")"), std::string::npos) << *text;
}

TEST_F(GameSavesTest, AQueuedWriteThatFailedIsTracedByTheNextFrame) {
    startGame({"-window"});
    registerRecordingScene("Main");
    game->start("Main");
    // A save is written to a temporary file that is then renamed to its real name. A file cannot
    // be renamed over a folder, so the write fails at that last step.
    std::filesystem::create_directory(storage.path("vesker_taken.dat.json"));  // a folder in the way
    PersistedData store;
    store.dataName = "taken";
    runtime::trace::Capture trace;
    store.set("loot", Value(1));
    // Waits until the queue is worked off, so the failure has already happened when the trace is
    // found without it. Checked earlier, the trace could lack it merely because the write was not
    // done.
    platform::fileWriter().finish();
    EXPECT_FALSE(trace.contains("ERROR! Could not write file:")) << "not from the writer's thread";
    // The frame picks up the failure and traces it on the thread that runs the game.
    frameAfter(16);
    EXPECT_TRUE(trace.contains("ERROR! Could not write file: " + storage.path("vesker_taken.dat.json") +
                               " (cannot rename the temporary file over it: Is a directory)"))
        << trace.text();
}

}  // namespace
}  // namespace tarnwick::engine
