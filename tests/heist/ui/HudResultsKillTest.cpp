// The heist's save keys survive a kill at any moment: a child process passes heists through
// the level-passed screen in a loop (each heist adds $100 and 10 s of play) and is killed
// with SIGKILL at 200 random moments. Each time the save parses and holds all of one
// heist's keys or none: the play time is always a tenth of the accumulated loot, and the
// money (which the results hand the save system) is always the accumulated loot.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "ecs/core/Engine.h"
#include "engine/PersistedData.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/services/GameServices.h"
#include "heist/progression/SaveSystem.h"
#include "heist/ui/Analytics.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace ui_testing {
namespace {

namespace te = tarnwick::engine;

class SaveOnlyGame : public te::GameServices {
public:
    te::SaveStore* get_currentSave() const override { return save.get(); }
    std::shared_ptr<te::PersistedData> save = std::make_shared<te::PersistedData>();
};

// Writes a byte to `ready` once the HUD stands, so the parent's random moment falls among the
// heists and not in a start-up whose length depends on the machine's load.
[[noreturn]] void passHeistsForever(int ready) {
    vesker::ui::Analytics::configure({false, "", 0, ""});
    runtime::trace::Capture quiet;  // the missing definitions' lines
    SaveOnlyGame game;
    game.save->load("killtest");
    ecs::core::Engine engine;
    auto hud = runtime::make<vesker::ui::VeskerHUDSystem>();
    engine.addSystem(hud.get(), hud->getSystemPriority(), &game);
    auto saves = runtime::make<vesker::systems::SaveSystem>();
    engine.addSystem(saves.get(), saves->getSystemPriority(), &game);
    hud->save = saves.get();
    const char byte = 1;
    if (::write(ready, &byte, 1) != 1) std::_Exit(2);
    for (;;) {
        hud->currentLoot = 100;
        hud->levelPlayTime = 10;
        hud->setupLevelPassed();
        hud->removeSucces(), hud->removeLootStatsText(), hud->removeBodyCount(), hud->removePenalty();
        hud->removeFinalLoot();
    }
}

TEST(HudResultsKillTest, AKilledHeistLeavesAllOfItsSaveKeysOrNone) {
    char pattern[] = "/tmp/quendrel-kill-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string dir = pattern;
    ::setenv("QUENDREL_STORAGE_DIR", dir.c_str(), 1);
    te::rendering::registerTextClasses();
    vesker::ui::Analytics::reset();  // no sender thread across the fork
    std::mt19937 random(45);
    std::uniform_int_distribution<int> micros(200, 20000);
    int heists = 0;
    for (int i = 0; i < 200; ++i) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) passHeistsForever(ready[1]);
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]), ::close(ready[1]);
        ASSERT_TRUE(started) << "kill " << i << ": the child never stood up its HUD";
        // Every twentieth child lives long enough to pass a few heists, so that the run has
        // saves to check however slow the machine (a loaded sanitizer build writes none within
        // the short lives).
        const int life = i % 20 == 19 ? 300000 : micros(random);
        std::this_thread::sleep_for(std::chrono::microseconds(life));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        te::PersistedData save;
        const bool exists = std::filesystem::exists(te::PersistedData::getDataPath("killtest"));
        if (!exists) continue;  // killed before the first heist was written
        ASSERT_TRUE(save.load("killtest")) << "kill " << i << ": the save no longer parses";
        const int loot = runtime::toInt(save.get("accumulatedLoot"));
        const int playTime = runtime::toInt(save.get("playTime"));
        ASSERT_EQ(loot, playTime * 10) << "kill " << i << ": half a heist saved";
        ASSERT_EQ(runtime::toInt(save.get("loot")), loot) << "kill " << i << ": the money and the statistics part";
        EXPECT_GE(loot / 100, heists) << "heists are never lost";
        heists = loot / 100;
    }
    EXPECT_GT(heists, 0) << "the children got some heists through";
    ::unsetenv("QUENDREL_STORAGE_DIR");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ui_testing
