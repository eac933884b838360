// A save killed at any moment: a child process hires, buys and gets away through the save
// system in a loop, each event changing the crew and the money together, and is killed with
// SIGKILL at random moments. The file left must parse and hold the crew and the money of one
// event, and the next start must leave no temporary file behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "SavesFixture.h"

namespace saves_test {
namespace {

class SaveKillTest : public SavesFixture {
protected:
    // Event k: "Goon k" replaces "Goon k-1" and the money becomes k, asked to be written by
    // the HUD's return to the hideout, the store's purchase or a getaway in the hideout.
    void event(int k) {
        saves->removeGoon("Goon " + std::to_string(k - 1));
        saves->saveGoonByData(Value(record({{"name", Value("Goon " + std::to_string(k))}})));
        saves->set_totalLoot(k);
        switch (k % 3) {
            case 0: hud->goToHideout.dispatch(); break;
            case 1: saves->writeSave = true; break;
            default: saves->gotAway(); break;
        }
        frame();
    }
    int lootOnDisk() { return runtime::toInt(runtime::content::get(fileObject(path()), "loot")); }
    [[noreturn]] void runEvents(int from) {
        for (int k = from;; ++k) event(k);
    }
};

TEST_F(SaveKillTest, AKilledSaveHoldsOneEventAndLeavesNoTemporaryFile) {
    game.currentScene = runtime::make<Level>(true, true);
    main.completeObjective("safe");
    event(1);
    std::mt19937 random(41);
    int from = 2;
    int newest = 1;
    for (int kill = 0; kill < 200; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) runEvents(from);
        // Every tenth kill waits for the child's first write, so the events go on under load.
        for (int waited = 0; kill % 10 == 0 && waited < 4000 && lootOnDisk() < from; ++waited)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        platform::removeLeftoverTemporaryFiles(storage.dir);
        for (const auto& entry : std::filesystem::directory_iterator(storage.dir))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
        const Value file = fileObject(path());
        ASSERT_TRUE(file.isObject()) << "kill " << kill;
        const int loot = runtime::toInt(runtime::content::get(file, "loot"));
        EXPECT_EQ(texts(Value(runtime::newArray({Value("Goon " + std::to_string(loot))}))),
                  [&] {
                      std::vector<std::string> names;
                      if (auto* goons = runtime::content::get(file, "goons").as<runtime::Record>())
                          for (const auto& [name, r] : goons->fields.entries()) names.push_back(name);
                      return names;
                  }())
            << "kill " << kill;
        EXPECT_GE(loot, newest - 1);  // never older than the event before the last seen
        newest = std::max(newest, loot);
        from = loot + 1;
        openSave(store->dataName);  // the next start reads what the kill left
        saves->clearSaveData();
        saves->set_totalLoot(loot);
    }
    EXPECT_GE(newest, 20);  // the children did get through events
}

}  // namespace
}  // namespace saves_test
