// Achievements and statistics through the local store client kept in the storage folder: the
// level-end rules as a table, the unlock statistic and its progress, the inactive client that
// loses what is reported, and the store file read again by a later run.
#include "SavesFixture.h"
#include "heist/progression/AchievementSystem.h"
#include "heist/store/StoreClient.h"

namespace saves_test {
namespace {

using vesker::store::LocalStoreClient;
using vesker::store::StoreClient;

class Achievements : public SavesFixture {
protected:
    void SetUp() override {
        SavesFixture::SetUp();
        install();
    }
    void TearDown() override {
        StoreClient::install(nullptr);
        SavesFixture::TearDown();
    }
    // A local client over the store file as a new run finds it.
    LocalStoreClient& install() {
        // Each call reads the file into a fresh PersistedData, so nothing carries over in memory
        // from the previous client. Whatever the new client knows came from disk.
        auto file = std::make_shared<PersistedData>();
        file->load(LocalStoreClient::kFileName);
        auto client = std::make_unique<LocalStoreClient>(file);
        // The reference is taken before the move, since the unique_ptr is empty afterwards.
        LocalStoreClient& installed = *client;
        StoreClient::install(std::move(client));
        local = &installed;
        return installed;
    }
    // Keeps the order of the ids passed in, not the order in which they were earned.
    std::vector<std::string> earned(std::initializer_list<const char*> ids) {
        std::vector<std::string> out;
        for (const char* id : ids)
            if (local->hasAchievement(id)) out.emplace_back(id);
        return out;
    }
    // Not owned: the installed client belongs to StoreClient. Installing another one, or null,
    // leaves this pointing at a destroyed client until install() sets it again.
    LocalStoreClient* local = nullptr;
};

// The expected lists in the table below have to follow this order, because earned() returns the
// ids in it and the vectors are compared element by element.
constexpr std::initializer_list<const char*> kLevelIds = {
        "WHITE_SNOW", "OVAL_OFFICE", "LOST_DELIVERY", "TRUST_NO_ONE", "BONNIE_CLYDE",
        "JACKPOT",    "SHINE_MINE",  "MILLION_DOLLARS", "DAYJOB"};

// The rows also show what is not enough. One crew member earns TRUST_NO_ONE at the Pier with the
// objectives met, but not at the Casino without them. The loot and play time limits are inclusive:
// 1000000 and 28800 earn, 999999 and 28799.9 do not.
TEST_F(Achievements, TheLevelRules) {
    struct Case {
        const char* level;
        bool objectives, loot;
        std::vector<std::string> crew;
        double accumulated, played;
        std::vector<std::string> earned;
    } cases[] = {
            {"Super Fly", true, false, {"Bo Lee", "Cy Lee"}, 0, 0, {"WHITE_SNOW"}},
            {"Pres. Palace", true, true, {"Bo Lee", "Cy Lee"}, 0, 0, {"OVAL_OFFICE"}},
            {"Pier", true, false, {"Bonnie Lee"}, 0, 0, {"LOST_DELIVERY", "TRUST_NO_ONE"}},
            {"Casino", false, true, {"Bo Lee"}, 0, 0, {"JACKPOT"}},
            {"Jewelry Store", true, true, {"Bonnie Lee", "Clyde Fox", "Cy Lee"}, 0, 0, {"BONNIE_CLYDE", "SHINE_MINE"}},
            {"Minimart", false, false, {}, 1000000, 28800, {"MILLION_DOLLARS", "DAYJOB"}},
            {"Minimart", true, false, {}, 999999, 28799.9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Every row starts from an empty store. The client goes first so that it can't write
        // again, then its pending writes are finished, and only then is the file removed; in
        // another order an old achievement could turn up in the next row.
        StoreClient::install(nullptr);
        PersistedData::finishWrites();  // the last client's writes land before its file goes
        std::filesystem::remove(PersistedData::getDataPath(LocalStoreClient::kFileName));
        install();
        hs::GoonManagementSystem::missionGoons = c.crew;
        store->set("accumulatedLoot", Value(c.accumulated), false);
        store->set("playTime", Value(c.played), false);
        achievements->levelFinished(c.level, c.objectives, c.loot);
        EXPECT_EQ(earned(kLevelIds), c.earned);
    }
    store->set("accumulatedLoot", Value("1000000"), false);  // no number: nothing
    achievements->levelFinished("Minimart", false);
    // Static, so the last row's crew would otherwise reach the tests that follow.
    hs::GoonManagementSystem::missionGoons.clear();
}

TEST_F(Achievements, TheThirdUnlockShowsThreeOfNine) {
    for (int i = 0; i < 3; ++i) achievements->unlockedItem();
    EXPECT_EQ(achievements->getStat("WEAPON_UNLOCK"), 3);
    // Reads the file itself, since the progress has to be stored there under the achievement's id
    // and not only be held by the client.
    const Value file = fileObject(PersistedData::getDataPath(LocalStoreClient::kFileName));
    const Value shown = runtime::content::get(runtime::content::get(file, "progress"), "EXERCISING_RIGHTS");
    EXPECT_EQ(runtime::content::get(shown, "current"), Value(3));
    EXPECT_EQ(runtime::content::get(shown, "max"), Value(9));
    EXPECT_FALSE(local->hasAchievement("EXERCISING_RIGHTS"));  // progress only
}

// Without a client the two unlocks leave the statistic at 0. Had they been kept for later, the
// unlock after install() would give 3 instead of 1.
TEST_F(Achievements, AnInactiveClientLosesWhatIsReported) {
    StoreClient::install(nullptr);
    achievements->setAchievement("SNITCH");
    achievements->unlockedItem();
    achievements->unlockedItem();
    EXPECT_EQ(achievements->getStat("WEAPON_UNLOCK"), 0);
    install();
    EXPECT_FALSE(local->hasAchievement("SNITCH"));
    achievements->unlockedItem();  // nothing was queued: the first counted unlock is 1
    EXPECT_EQ(achievements->getStat("WEAPON_UNLOCK"), 1);
}

// DAYJOB is earned and cleared again before the reload, so the file has to carry the clearing as
// well as the earning.
TEST_F(Achievements, TheStoreFileOutlivesTheRun) {
    achievements->setAchievement("SNITCH");
    achievements->setStat("WEAPON_UNLOCK", 4);
    achievements->setAchievement("DAYJOB");
    achievements->clearAchievement("DAYJOB");
    install();  // the next run
    EXPECT_TRUE(local->hasAchievement("SNITCH"));
    EXPECT_FALSE(local->hasAchievement("DAYJOB"));
    EXPECT_EQ(achievements->getStat("WEAPON_UNLOCK"), 4);
}

TEST_F(Achievements, ThePumpRunsOncePerFrameWhileActive) {
    struct Counting : StoreClient {
        // Reports itself active so that the pump calls it.
        bool isActive() const override { return true; }
        void onEnterFrame() override { ++frames; }
        int frames = 0;
    };
    auto client = std::make_unique<Counting>();
    Counting& counting = *client;
    StoreClient::install(std::move(client));
    vesker::store::StoreClientPump::start(engine.get());
    // A second pump would call the client twice a frame and give 4 below.
    vesker::store::StoreClientPump::start(engine.get());  // once
    frame();
    frame();
    vesker::store::StoreClientPump::shutdown(engine.get());
    // Runs after the shutdown and must not be counted, so three frames give 2.
    frame();
    EXPECT_EQ(counting.frames, 2);
}

}  // namespace
}  // namespace saves_test
