// The save file's records over a save in the format the game has always written
// (tests/support/saves): every member reads as it was written, the records the game builds
// are the ones in the file, the main class and the title read it as before, and a load and
// save writes the file back byte for byte.
#include <filesystem>
#include <memory>

#include "GameFixture.h"
#include "StorageFixture.h"
#include "engine/PersistedData.h"
#include "engine/services/SaveFile.h"
#include "heist/TheQuendrel.h"
#include "heist/scenes/SplashScene.h"
#include "runtime/Assets.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"

namespace vesker {
namespace {

using runtime::Value;
using tarnwick::engine::PersistedData;
namespace sf = tarnwick::engine::savefile;
namespace content = runtime::content;

constexpr const char* kSaveName = "20261219154303";

std::string fixtureText() {
    const auto path = std::filesystem::path(QUENDREL_SOURCE_DIR) / "tests/support/saves" /
                      ("vesker_" + std::string(kSaveName) + ".dat.json");
    return runtime::readFile(path.string()).value_or("");
}

std::string json(const Value& v) { return runtime::json::stringify(v); }

std::vector<std::string> keysOf(const runtime::Ref<runtime::Record>& record) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : record->fields.entries()) keys.push_back(key);
    return keys;
}

class SaveFileTest : public app_testing::GameTest {
protected:
    void SetUp() override {
        app_testing::GameTest::SetUp();
        PersistedData::setDateSource([] { return app_testing::dateAt(2026, 12, 19, 15, 43, 3); });
        text = fixtureText();
        ASSERT_FALSE(text.empty()) << "the save fixture is missing";
        storage.write("vesker_" + std::string(kSaveName) + ".dat.json", text);
        ASSERT_TRUE(save->load(kSaveName));
        file = *runtime::json::parse(text);
    }
    void TearDown() override {
        PersistedData::setDateSource({});
        app_testing::GameTest::TearDown();
    }
    // The member as the file holds it, read without the store.
    std::string inFile(std::string_view key) const { return json(content::get(file, key)); }

    app_testing::ScratchStorage storage;
    std::shared_ptr<PersistedData> save = std::make_shared<PersistedData>();
    std::string text;
    Value file;
};

TEST_F(SaveFileTest, EveryMemberOfTheEarlierFormatReadsAsWritten) {
    using Save = sf::SaveRecord;
    EXPECT_EQ(sf::read(save.get(), &Save::date), "2026-12-19 15:43:03");
    EXPECT_EQ(sf::read(save.get(), &Save::latestLevel), "Kiosk Snag");
    EXPECT_EQ(sf::read(save.get(), &Save::loot), 1785);
    EXPECT_EQ(sf::read(save.get(), &Save::accumulatedLoot), 1785.5);
    EXPECT_EQ(sf::read(save.get(), &Save::playTime), 412);
    EXPECT_TRUE(sf::read(save.get(), &Save::playedTutorial));
    EXPECT_EQ(sf::read(save.get(), &Save::greens), "Both survived!");
    // Every member the records name is the file's own, as the file has it.
    for (std::string_view key : Save::paramNames) {
        SCOPED_TRACE(std::string(key));
        EXPECT_TRUE(content::has(file, key)) << "the fixture holds every member";
        EXPECT_EQ(json(save->get(key)), inFile(key));
    }
    EXPECT_EQ(json(Value(sf::read(save.get(), &Save::goons))), inFile("goons"));
    EXPECT_EQ(json(Value(sf::read(save.get(), &Save::unlocks))), inFile("unlocks"));

    // The nested records read each field the file gives.
    const auto duz = content::readExact<sf::CrewMember>(content::get(sf::get(save.get(), &Save::goons), "Duzidoz Dovod"));
    EXPECT_EQ(duz.name, "Duzidoz Dovod");
    EXPECT_EQ(duz.nick, "");
    EXPECT_EQ(duz.health, 9.5);
    EXPECT_EQ(duz.maxHealth, 13);
    EXPECT_EQ(duz.speedSkill, 0.8);
    EXPECT_EQ(duz.visualName, "duzidoz");
    EXPECT_EQ(duz.inventoryOrder, "fistItem,lockpick,fistItem,cashBag,cashBag,cashBag,");
    EXPECT_EQ(content::readExact<sf::CarriedItem>(duz.inventory->get("cashBag")).amount, 3);
    EXPECT_FALSE(duz.price.has_value()) << "only a hired member's record has a price";
    const auto hired = content::readExact<sf::CrewMember>(content::get(sf::get(save.get(), &Save::goons), "Rolf Tamsin"));
    EXPECT_EQ(hired.name, "Rolf Tamsin");
    EXPECT_EQ(hired.price, 900);
    EXPECT_EQ(hired.inventoryValue, 120);

    const Value kiosk = content::get(sf::get(save.get(), &Save::levels), "Kiosk Snag");
    const Value left = content::at(sf::field(kiosk, &sf::LevelItems::items), 0);
    const auto item = content::readExact<sf::LeftItem>(left);
    EXPECT_EQ(item.name, "cashBag");
    EXPECT_EQ(item.amount, 250);
    const auto at = content::readExact<sf::ItemPosition>(Value(item.position));
    EXPECT_EQ(at.x, 123456);
    EXPECT_EQ(at.y, -98765);
}

// What the game builds for the save has the file's keys, order and JSON types.
TEST_F(SaveFileTest, TheRecordsTheGameBuildsAreTheOnesInTheFile) {
    const Value goons = sf::get(save.get(), &sf::SaveRecord::goons);
    const Value unlocks = sf::get(save.get(), &sf::SaveRecord::unlocks);
    const Value objectives = sf::get(save.get(), &sf::SaveRecord::objectives);
    const Value levels = sf::get(save.get(), &sf::SaveRecord::levels);
    struct Case {
        const char* name;
        Value built;
        Value inFile;
    };
    const Value kioskItem = content::at(content::get(content::get(levels, "Kiosk Snag"), "items"), 0);
    const Case cases[] = {
        {"an unlock", Value(sf::record(sf::Unlock{"kioskPhoto", true, true})),
         content::get(content::get(unlocks, "levels"), "Kiosk Snag")},
        {"an unlock of a target without definition", Value(sf::record(sf::Unlock{})),
         content::get(content::get(unlocks, "targets"), "Gold Watch")},
        {"a new objective", Value(sf::record<sf::Objective>()), content::get(objectives, "crackTheSafe")},
        {"a level without saved items", Value(sf::record<sf::LevelItems>()), content::get(levels, "Bar")},
        {"a carried item", Value(sf::record(sf::CarriedItem{3})),
         content::get(content::get(content::get(goons, "Duzidoz Dovod"), "inventory"), "cashBag")},
        {"a left item",
         Value(sf::record(sf::LeftItem{"cashBag", 250, sf::record(sf::ItemPosition{123456, -98765})})), kioskItem},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.inFile.isNull()) << c.name << ": the fixture holds the record";
        EXPECT_EQ(json(c.built), json(c.inFile)) << c.name;
    }
    // The default crew record: the keys the save has always written for a new member, in order.
    EXPECT_EQ(keysOf(sf::record<sf::CrewMember>()),
              (std::vector<std::string>{"nick", "healthSkill", "health", "maxHealth", "inventory", "visualName",
                                        "speedSkill", "accuracySkill", "quote", "inventoryOrder"}));
    EXPECT_EQ(json(Value(sf::record<sf::CrewMember>())),
              R"({"nick":"","healthSkill":0,"health":0,"maxHealth":0,"inventory":{},"visualName":"",)"
              R"("speedSkill":0,"accuracySkill":0,"quote":"","inventoryOrder":""})");
    EXPECT_EQ((std::vector<std::string_view>(sf::Unlocks::paramNames.begin(), sf::Unlocks::paramNames.end())),
              (std::vector<std::string_view>{"levels", "targets", "items"}));
}

// The main class and the title read the fixture as before, and a load and a save (at the
// save's own date) write the file back as it was.
TEST_F(SaveFileTest, TheGameReadsTheSaveAndWritesItBackUnchanged) {
    registerTheQuendrelClasses();
    startApplication({"-window"});
    ::testing::internal::CaptureStdout();
    auto quendrel = runtime::make<TheQuendrel>();
    ::testing::internal::GetCapturedStdout();
    quendrel->currentSave = save;
    EXPECT_EQ(json(quendrel->getUnlocked("Kiosk Snag")), R"({"entity":"kioskPhoto","isUnlocked":true,"isRevealed":true})");
    EXPECT_EQ(json(quendrel->getUnlocked("Gold Watch")), R"({"entity":"","isUnlocked":true,"isRevealed":false})");
    EXPECT_EQ(json(quendrel->getCompletedObjectives()), inFile("objectives"));
    EXPECT_EQ(scenes::SplashScene::saveLabel(*save), "Kiosk Snag   12-19");
    quendrel->currentSave = nullptr;
    quendrel = nullptr;

    ASSERT_TRUE(save->save());
    EXPECT_EQ(storage.read("vesker_" + std::string(kSaveName) + ".dat.json").value_or(""), text);
}

}  // namespace
}  // namespace vesker
