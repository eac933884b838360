// The save system over a real save file: crew records, level items, money, the write
// requests and what they store, and hand-written saves of older layouts and broken values.
#include <filesystem>

#include "SavesFixture.h"
#include "heist/game/GameStats.h"

namespace saves_test {
namespace {

using runtime::content::get;
namespace fs = std::filesystem;

// Values are compared as JSON text, so the order of the fields and the form of the numbers count
// as well as the contents.
std::string text(const Value& v) { return runtime::json::stringify(v); }

class SaveSystemTest : public SavesFixture {};

// One crew member to save: the items he carries and the two fields his record must then hold.
struct RecordCase {
    const char* name;
    std::vector<std::pair<const char*, std::vector<std::pair<const char*, Value>>>> items;  // definition, item fields
    const char* inventory;                              // the saved "inventory" as JSON
    // One definition name with a comma after it for each item entity, whatever its amount, so the
    // text ends in a comma.
    const char* order;
};

// The inventory adds up the amounts per definition, while the order lists each entity. Two A of 1
// give an amount of 2 and "A,A,"; a 1 and a 5 give 6 and still "A,A,". An amount of 0 counts as
// one item, so B is saved with 1. An item marked removeAfterLevel appears in neither field.
TEST_F(SaveSystemTest, CrewRecordsCountEveryItemAndLeaveOutOneLevelItems) {
    const RecordCase cases[] = {
        {"two A and one B of amount 0",
         {{"A", {{"amount", Value(1)}}}, {"A", {{"amount", Value(1)}}}, {"B", {{"amount", Value(0)}}}},
         R"({"A":{"amount":2},"B":{"amount":1}})", "A,A,B,"},
        {"a stack of 5 after one", {{"A", {{"amount", Value(1)}}}, {"A", {{"amount", Value(5)}}}},
         R"({"A":{"amount":6}})", "A,A,"},
        {"removeAfterLevel",
         {{"A", {{"amount", Value(1)}, {"removeAfterLevel", Value(true)}}}, {"B", {{"amount", Value(3)}}}},
         R"({"B":{"amount":3}})", "B,"},
        {"an empty inventory", {}, "{}", ""},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Ref<Entity>> items;
        for (const auto& [def, fields] : c.items) items.push_back(itemOf(def, fields));
        // The case's name is also the crew member's name, so each case leaves a record of its own
        // behind, which the count at the end relies on.
        saves->saveGoonByEntity(member(c.name, items).get());
        const Value r = saves->loadGoon(c.name);
        EXPECT_EQ(text(get(r, "inventory")), c.inventory);
        EXPECT_EQ(runtime::toString(get(r, "inventoryOrder")), c.order);
        EXPECT_EQ(runtime::toString(get(r, "nick")), std::string("nick of ") + c.name);
        EXPECT_EQ(runtime::toString(get(r, "visualName")), "visual");
        EXPECT_DOUBLE_EQ(runtime::toNumber(get(r, "maxHealth")), 100);
    }
    runtime::trace::Capture trace;
    // A member of the police lacks what a crew record is made from: a line is traced and nothing
    // is stored, so the count stays at the four cases.
    saves->saveGoonByEntity(member("Officer", {}, "police").get());
    EXPECT_TRUE(trace.contains(hs::SaveSystem::kMissingComponentsLine));
    EXPECT_EQ(saves->get_totalGoons(), 4);
}

// Follows one record through both ways of saving: first from plain data, then rebuilt from an
// entity of the same name.
TEST_F(SaveSystemTest, CrewDataKeepsItsNameWhenRebuiltAndZeziComesFirst) {
    auto data = [](const char* name) {
        return Value(record({{"name", Value(name)}, {"visuals", Value(record({{"name", Value("suit")}}))}}));
    };
    // Zezi is saved second but listed first; the other two keep the order in which they were
    // saved.
    for (const char* name : {"Hired Hand", "Zezi Dovod", "Duzidoz Dovod"}) saves->saveGoonByData(data(name));
    EXPECT_EQ(texts(Value(saves->getAllGoons())),
              (std::vector<std::string>{"Zezi Dovod", "Hired Hand", "Duzidoz Dovod"}));
    // Rebuilding replaces the record under the same name. The "visuals" object from the data is
    // gone and the entity's "visualName" stands in its place.
    saves->saveGoonByEntity(member("Hired Hand", {}).get());
    const Value r = saves->loadGoon("Hired Hand");
    EXPECT_EQ(runtime::toString(get(r, "name")), "Hired Hand");
    EXPECT_EQ(runtime::toString(get(r, "visualName")), "visual");
    EXPECT_FALSE(runtime::content::has(r, "visuals"));
    saves->removeGoon("Hired Hand");
    // Three were saved and one removed. The rebuild in between must not have added a fourth.
    EXPECT_EQ(saves->get_totalGoons(), 2);
}

TEST_F(SaveSystemTest, LevelItemsComeBackWhereTheyWereLeft) {
    // Puts an item on the floor of the level: its position is set before it joins the engine, and
    // nobody carries it.
    auto loose = [&](const char* def, Vec2 at, std::vector<std::pair<const char*, Value>> fields) {
        auto e = itemOf(def, fields);
        e->get<TransformComponent>()->localPositionFromValues(at.x, at.y);
        engine->addEntity(e.get());
        return e;
    };
    // Coordinates are stored as whole ten-thousandths: 2.25 becomes 22500, and -3.00004 becomes
    // -30000, which loads as exactly -3. The digits beyond the fourth decimal are lost on purpose
    // in this case.
    loose("A", {2.25, -3.00004}, {{"lootable", Value(true)}, {"amount", Value(4)}});
    // Neither B may be saved: this one is lootable but respawnable, the next one is not lootable.
    loose("B", {1, 1}, {{"lootable", Value(true)}, {"respawnable", Value(true)}});
    loose("B", {1, 2}, {});
    saves->saveLevelItems();
    const Value items = get(saves->getLevelData(saves->getAllLevelsSaveData(), "Minimart"), "items");
    EXPECT_EQ(text(items), R"([{"name":"A","amount":4,"position":{"x":22500,"y":-30000}}])");
    saves->writeSaveDataToFile();
    // The engine is emptied so that an item found after loading can only have come from the file.
    engine->removeAllEntities();

    openSave(store->dataName);
    ASSERT_TRUE(saves->hasLevelData("Minimart"));
    saves->loadLevelItems("Minimart");
    auto& list = engine->getNodeList<hs::ItemNode>();
    // Exactly one item: there is a first node and none after it.
    ASSERT_TRUE(list.head && !list.head->next);
    const Vec2 at = list.head->entity->get<TransformComponent>()->get_position();
    EXPECT_DOUBLE_EQ(at.x, 2.25);
    EXPECT_DOUBLE_EQ(at.y, -3);
    EXPECT_EQ(static_cast<hs::ItemNode*>(list.head)->item->amount, 4);

    runtime::trace::Capture trace;
    game.sceneName = "";
    saves->saveLevelItems();
    EXPECT_TRUE(trace.contains(hs::SaveSystem::kNoLevelNameLine));
}

TEST_F(SaveSystemTest, AWriteStoresTheThreeValuesAndWritesTheFileOnce) {
    saves->saveGoonByData(Value(record({{"name", Value("Hired Hand")}})));
    // Zero is a real sum here and has to reach the file as 0, not be taken for a value that was
    // not set.
    saves->set_totalLoot(0);  // all money spent
    // Two requests before the next update must end in a single write.
    hud->goToHideout.dispatch();
    hud->goToHideout.dispatch();
    EXPECT_EQ(store->writes, 0);  // written in the next update, not in the handler
    frame();
    // The second frame shows that the request was cleared by the write; if it still stood, the
    // file would be written again and the count would be 2.
    frame();
    EXPECT_EQ(store->writes, 1);
    const Value file = fileObject(path());
    EXPECT_EQ(text(get(file, "loot")), "0");
    EXPECT_TRUE(runtime::content::has(get(file, "goons"), "Hired Hand"));
    EXPECT_TRUE(saves->currentGoonsSaveData.isNull());  // the caches went with the write
}

// The first read takes the sum from the store, and from then on the system's own value counts. A
// change made in the store behind its back, here 999, is not seen.
TEST_F(SaveSystemTest, MoneyIsFetchedOnceThenTheHeldValueStands) {
    store->set("loot", Value(120));
    EXPECT_EQ(saves->get_totalLoot(), 120);
    store->set("loot", Value(999), false);
    EXPECT_EQ(saves->get_totalLoot(), 120);
    // A held 0 must not look like "not fetched yet", or the next read would bring the store's 999
    // back.
    saves->set_totalLoot(0);
    EXPECT_EQ(saves->get_totalLoot(), 0);
    hs::SaveSystem withoutSave;  // no current save: the held value, fetched later
    EXPECT_EQ(withoutSave.get_totalLoot(), 0);
}

TEST_F(SaveSystemTest, ResetDropsUnsavedChanges) {
    saves->saveGoonByData(Value(record({{"name", Value("Hired Hand")}})));
    saves->writeSaveDataToFile();
    // The change is made to the loaded record only and no write follows, so the file still has the
    // old one.
    saves->loadGoon("Hired Hand").as<runtime::Record>()->set("nick", Value("changed"));
    saves->set_currentLevelLoot(50);
    // The reset throws away the held crew data and the loot of the level. The next loadGoon()
    // reads the record again, whose nick is empty because it was saved with a name alone.
    hud->levelReset.dispatch();
    EXPECT_EQ(saves->get_currentLevelLoot(), 0);
    EXPECT_EQ(runtime::toString(get(saves->loadGoon("Hired Hand"), "nick")), "");
}

TEST_F(SaveSystemTest, GetawaysWriteWhereTheSceneSaysAndTheDemoWritesOnlyObjectives) {
    // Done before the cases, so that each getaway has an objective to file under its scene.
    main.completeObjective("safe");
    struct Case {
        const char* name;
        bool hideout, writes, demo;
        int fileWrites;  // "objectives" at once, then the requested write
    } cases[] = {
        {"heist level", false, false, false, 1},
        {"hideout", true, true, false, 2},
        {"tutorial", false, true, false, 2},
        {"demo hideout", true, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.currentScene = runtime::make<Level>(c.hideout, c.writes);
        game.sceneName = c.name;
        main.demo = c.demo;
        // The cases share one store, so its counter starts again at 0 for each.
        store->writes = 0;
        const Value before = fileObject(path());
        // The demo gets a sum other than the 7 already in the file, so that money written by
        // mistake would show in the comparison below.
        saves->set_totalLoot(c.demo ? 99 : 7);
        saves->gotAway();
        frame();
        EXPECT_EQ(store->writes, c.fileWrites);
        const Value levels = get(get(fileObject(path()), "objectives"), "safe");
        // The scene's name is looked for in the JSON text of the objective's entry, so the case
        // names must not be part of one another.
        EXPECT_NE(text(levels).find(c.name), std::string::npos);
        for (const char* key : {"goons", "levels", "loot"}) {
            if (c.demo) {
                EXPECT_EQ(text(get(fileObject(path()), key)), text(get(before, key))) << key;
            }
        }
    }
}

TEST_F(SaveSystemTest, EscapeSavesTheCrewOnlyInTheHideout) {
    member("Kept Indoors", {itemOf("A", {{"amount", Value(2)}})});
    member("Officer", {}, "police");
    // Asks the save system's crew list, not the file, as no frame runs here and the request is not
    // yet carried out.
    auto saved = [&](const char* name) {
        const auto names = texts(Value(saves->getAllGoons()));
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // The heist comes first on purpose: once the hideout has saved the crew, the check that a
    // heist saves nobody could no longer hold.
    for (bool hideout : {false, true}) {
        SCOPED_TRACE(hideout ? "hideout" : "heist");
        game.currentScene = runtime::make<Level>(hideout, hideout);
        platform::StageEvent escape;
        escape.keyCode = platform::Keyboard::ESCAPE;
        runtime::trace::Capture trace;
        // The handler is called directly, without a window, so the event needs only its key code.
        saves->keyDownListener(escape);
        EXPECT_EQ(saved("Kept Indoors"), hideout);
        EXPECT_FALSE(saved("Officer")) << "only the crew";
        // Escape only asks for the write; storing the file is left to the next update.
        EXPECT_EQ(saves->writeSave, hideout);
        EXPECT_EQ(trace.text(), "");
    }
    EXPECT_EQ(text(get(saves->loadGoon("Kept Indoors"), "inventory")), R"({"A":{"amount":2}})");
}

TEST_F(SaveSystemTest, SavingAGoonByNameTakesItsEntityAndNothingDoesNothing) {
    auto goon = member("Named", {});
    runtime::trace::Capture trace;
    const Value none[] = {Value()};
    // The method is fetched by name and called with Values, so the step from a Value to an entity
    // is tested too. A null Value has to arrive as no entity and end the call quietly.
    const Value saveGoon = runtime::getProperty(Value(saves), "saveGoon");
    runtime::callFunction(Value(saves), saveGoon, none);
    EXPECT_EQ(trace.text(), "") << "no entity: nothing, not the missing components' line";
    EXPECT_EQ(saves->get_totalGoons(), 0);
    const Value named[] = {Value(goon)};
    runtime::callFunction(Value(saves), saveGoon, named);
    EXPECT_EQ(texts(Value(saves->getAllGoons())), std::vector<std::string>{"Named"});
    // The same rule for a direct call: a null pointer leaves no trace line and no record.
    saves->saveGoon(nullptr);
    EXPECT_EQ(trace.text(), "");
}

TEST_F(SaveSystemTest, DiscoveryIsTheRoundedShareOfTheObjectives) {
    // The percentages are rounded, not cut off. With a total at which 21 objectives make 33
    // percent, a single one is about 1.6 percent and must show as 2; cutting off would give 1.
    for (const auto& [done, percent] : {std::pair{21, 33}, std::pair{1, 2}, std::pair{0, 0}}) {
        SCOPED_TRACE(::testing::Message() << done << " objectives done");
        auto records = runtime::newRecord();
        // Only the number of entries counts, so made-up names with empty records will do.
        for (int i = 0; i < done; ++i) records->set("o" + std::to_string(i), Value(runtime::newRecord()));
        store->set("objectives", Value(records), false);
        store->set("playTime", Value(12.5), false);
        saves->updateGameStats();
        EXPECT_EQ(vesker::game::GameStats::Discovery, percent) << done;
        EXPECT_DOUBLE_EQ(vesker::game::GameStats::PlayTime, 12.5);
    }
}

// ---- hand-written saves ----------------------------------------------------------------------

struct BadFile {
    const char* name;
    std::string text;
    // Compared as text, so the order of the names matters too.
    const char* goons;     // the crew names after loading, as JSON
    int loot;
    int items;             // item entities the level gets back
    // With "" no line is looked for; it does not demand that nothing was traced.
    const char* traced;    // a line part, or ""
    bool keptAside;        // a copy of the file lies beside it after the write
};

// Nested arrays as JSON text: deep(3) gives "[[[]]]". The brackets match, so only the depth can
// make the parser refuse it.
std::string deep(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Each file is loaded by a new save system, played for a frame and written back. What is usable
// must survive, a value of the wrong kind falls back to a default, and the original text must
// still lie in the ".broken" copy whenever such a value was replaced.
TEST_F(SaveSystemTest, HandWrittenSavesLoadWhatTheyCanAndKeepTheRestAside) {
    // Digit strings such as "40" are read as numbers and need no copy. A sum outside the 32-bit
    // range becomes 0 and is not cut to the nearest limit: 3e9 loads as 0. An item with a bad
    // amount still comes back, so the level has 1 item, while one bad crew record is dropped
    // without taking the good one beside it.
    const BadFile files[] = {
        {"older layout", R"({"goons":{"Old Timer":{"nick":"o","health":50,"inventory":{"A":{"amount":"3"}}}}})",
         R"(["Old Timer"])", 0, 0, "", false},
        {"amounts as digit strings", R"({"loot":"40","levels":{"Minimart":{"items":[{"name":"A","amount":"2"}]}}})",
         "[]", 40, 1, "", false},
        {"goons no object", R"({"goons":5,"loot":7})", "[]", 7, 0, "goons should be an object", true},
        {"a record no object", R"({"goons":{"Bad":"x","Good":{"nick":"g"}}})", R"(["Good"])", 0, 0, "goons.Bad", true},
        {"loot no number", R"({"loot":[1]})", "[]", 0, 0, "loot should be a number", true},
        {"loot past the largest sum", R"({"loot":3e9})", "[]", 0, 0,
         "loot should be a number from -2147483648 to 2147483647, not 3000000000", true},
        {"loot far past it", R"({"loot":1e308})", "[]", 0, 0, "loot should be a number from", true},
        {"loot far below nothing", R"({"loot":-3e9})", "[]", 0, 0, "loot should be a number from", true},
        {"an item amount past the largest", R"({"levels":{"Minimart":{"items":[{"name":"A","amount":1e20}]}}})",
         "[]", 0, 1, "levels.Minimart.amount should be a number from", true},
        {"a carried amount past the largest", R"({"goons":{"G":{"inventory":{"A":{"amount":-1e10}}}}})", R"(["G"])",
         0, 0, "goons.G.inventory.A.amount should be a number from", true},
        {"a carried amount an earlier hiring wrote as the text null",
         R"({"goons":{"G":{"inventory":{"A":{"amount":"null"}}}}})", R"(["G"])", 0, 0, "", false},
        {"a crew record under the empty name", R"({"goons":{"":{"nick":"x"},"Good":{"nick":"g"}}})", R"(["Good"])", 0,
         0, "the crew record under the empty name is skipped", true},
        {"levels no object", R"({"levels":"none","loot":3})", "[]", 3, 0, "levels should be an object", true},
        {"an amount of the wrong type", R"({"levels":{"Minimart":{"items":[{"name":"A","amount":true}]}}})", "[]", 0,
         1, "levels.Minimart.amount", true},
        {"unknown item names",
         R"({"levels":{"Minimart":{"items":[{"name":"Gone"},{"name":"guard"},{"name":"B","amount":1}]}}})", "[]", 0, 1,
         "\"guard\" of the level \"Minimart\" is no item", false},
        {"25,000 deep", R"({"goons":)" + deep(25000) + "}", "[]", 0, 0, "Moved the broken file aside", true},
    };
    for (const BadFile& f : files) {
        SCOPED_TRACE(f.name);
        // Items from the case before would otherwise be counted in this one.
        engine->removeAllEntities();
        // A ".broken" copy left by an earlier case would make the check for a copy pass or fail
        // wrongly.
        for (const auto& entry : fs::directory_iterator(storage.dir)) fs::remove(entry.path());
        // The capture begins before the file is opened, because a file that does not parse is
        // already reported then.
        runtime::trace::Capture trace;
        handWritten(f.text);
        saves->clearSaveData();
        saves->set_totalLoot(0);
        // A new system holds no crew or money yet, so the answers below have to come from the
        // hand-written file.
        saves = runtime::make<hs::SaveSystem>();  // a new scene
        engine->addSystem(saves.get(), 6, &game);
        saves->loadLevelItems("Minimart");
        EXPECT_EQ(text(Value(saves->getAllGoons())), f.goons);
        EXPECT_EQ(saves->get_totalLoot(), f.loot);
        int items = 0;
        // The list has no count, so the nodes are walked one by one.
        for (auto* n = engine->getNodeList<hs::ItemNode>().head; n; n = n->next) ++items;
        EXPECT_EQ(items, f.items);
        frame();  // the level runs
        for (const auto& name : texts(Value(saves->getAllGoons()))) {
            const Value r = saves->loadGoon(name);
            // Hand-written records lack most fields. Loading has to fill them with values of the
            // right type, since "Good" with only a nick must answer here like a full record.
            EXPECT_TRUE(get(r, "maxHealth").isNumber() && get(r, "accuracySkill").isNumber() &&
                        get(r, "inventoryOrder").isString());
        }
        // The write has to come before the checks on the copy, as the copy of a readable file with
        // bad values is made only then.
        saves->writeSaveDataToFile();
        if (*f.traced) {
            EXPECT_TRUE(trace.contains(f.traced)) << trace.text();
        }
        // A broken value is copied aside before the write; a file that does not parse was moved.
        EXPECT_EQ(fs::exists(path() + ".broken"), f.keptAside);
        if (f.keptAside) {
            // The copy must hold the text unchanged, byte for byte. If it cannot be read,
            // value_or("") turns that into an ordinary failed comparison.
            EXPECT_EQ(runtime::readFile(path() + ".broken").value_or(""), f.text);
        }
        const Value file = fileObject(path());
        // Even after a file that could not be parsed, the write has to leave a readable save
        // behind.
        ASSERT_TRUE(file.isObject());
        // The sum written back is the one in use, so a rejected value such as 3e9 is now 0 in the
        // save and remains only in the copy.
        EXPECT_EQ(runtime::toInt(get(file, "loot")), f.loot);
    }
}

// A save in the format the game has always written (tests/support/saves) loads whole: the crew
// in its order with the first member first, the money, every crew record as written, the level
// items; a write puts the three values back as they were, with nothing traced or kept aside.
TEST_F(SaveSystemTest, ASaveOfTheEarlierFormatLoadsAsWrittenAndWritesBackTheSame) {
    // The path starts at the source directory given to the build, so the test does not depend on
    // the directory it is run from.
    const std::string written =
            runtime::readFile(std::string(QUENDREL_SOURCE_DIR) + "/tests/support/saves/vesker_20261219154303.dat.json")
                    .value_or("");
    ASSERT_FALSE(written.empty()) << "the save fixture is missing";
    // Parsed without the save system, this is the measure for both the loaded records and the file
    // written back.
    const Value file = *runtime::json::parse(written);
    runtime::trace::Capture trace;
    handWritten(written);
    EXPECT_EQ(text(Value(saves->getAllGoons())), R"(["Zezi Dovod","Duzidoz Dovod","Rolf Tamsin"])");
    EXPECT_EQ(saves->get_totalLoot(), 1785);
    for (const char* name : {"Zezi Dovod", "Duzidoz Dovod", "Rolf Tamsin"})
        EXPECT_EQ(text(saves->loadGoon(name)), text(get(get(file, "goons"), name))) << name;
    EXPECT_TRUE(saves->hasLevelData("Kiosk Snag"));
    saves->loadLevelItems("Bar");  // the empty object a level holds before its items are saved
    saves->writeSaveDataToFile();
    const Value back = fileObject(path());
    // Besides the crew, levels and money, the keys the test does not touch must pass through the
    // write unchanged as well.
    for (const char* key : {"goons", "levels", "loot", "unlocks", "objectives", "accumulatedLoot", "playTime"})
        EXPECT_EQ(text(get(back, key)), text(get(file, key))) << key;
    EXPECT_FALSE(trace.contains("WARNING")) << trace.text();
    EXPECT_FALSE(fs::exists(path() + ".broken"));
}

}  // namespace
}  // namespace saves_test
