// The campaign's unlock path as content: every item that carries an unlock shows a card on the
// results, whether carried away or left behind, reads as a note that says what it opens, and is
// used up at the getaway; and, followed from the two jobs a new game starts with through the
// maps that hold each item, the path reaches every job of the city map, every store item that
// waits for an unlock and both targets.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ecs/core/Entity.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/TheQuendrel.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/components/UnlockComponents.h"
#include "runtime/Assets.h"
#include "runtime/Json.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace content_testing::unlock_path {
namespace {

using ecs::core::Entity;
using runtime::Value;
namespace fs = std::filesystem;
namespace vc = vesker::components;

// The jobs of the city map besides the two a new game starts with (the main class's table of
// levels to unlock).
const char* const kJobs[] = {"Minimart",       "Jewelry Store",   "Warehouse", "Horseplay",      "Art Gallery",
                             "Central BB Bank", "Police Impound",  "Super Fly", "Diner",          "Arcade",
                             "Pier",            "Office",          "Police Station", "Pres. Palace", "Casino",
                             "Fort Access",     "Fort Knox"};
const char* const kTargets[] = {"fortAccessTruck", "knoxVaultCard"};

class UnlockPath : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        vesker::registerTheQuendrelClasses();
        table = new runtime::Ref<runtime::Record>(runtime::newRecord());
        runtime::trace::Capture quiet;
        tarnwick::engine::EntityDefinitionsLoader::loadStartupDefinitions(*table);
    }
    static void TearDownTestSuite() {
        delete table;
        table = nullptr;
    }
    static runtime::Record& definitions() { return *table->get(); }

    // The definitions of items that carry an unlock, by name, each built once.
    static std::map<std::string, runtime::Ref<Entity>> unlockItems() {
        std::map<std::string, runtime::Ref<Entity>> out;
        for (const auto& [name, d] : definitions().fields.entries()) {
            if (runtime::getField(d, "components").isNull()) continue;
            runtime::Ref<Entity> e = Entity::create(d);
            if (e->has<vc::UnlockComponent>() && e->has<vc::ItemComponent>()) out.emplace(name, e);
        }
        return out;
    }

    static runtime::Ref<runtime::Record>* table;
};

runtime::Ref<runtime::Record>* UnlockPath::table = nullptr;

// Every text of the entity and its children, in tree order.
void textsOf(Entity& e, std::vector<std::string>& out) {
    if (auto* t = e.get<tarnwick::engine::rendering::PixelTextComponent>()) out.push_back(t->get_text());
    for (const auto& child : e.children()) textsOf(*child, out);
}
std::string allTexts(const Value& definition) {
    if (!definition.isObject()) return "";
    runtime::Ref<Entity> e = Entity::create(definition);
    std::vector<std::string> texts;
    textsOf(*e, texts);
    std::string joined;
    for (const std::string& t : texts)
        if (t != "$memoClose") joined += t + "\n";
    return joined;
}
// The text with its line breaks as spaces, so a name broken over two lines still reads.
std::string flat(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

TEST_F(UnlockPath, EveryUnlockItemHasItsCardsSaysWhatItOpensAndIsUsedUp) {
    const auto items = unlockItems();
    EXPECT_GE(items.size(), 21u);
    for (const auto& [name, item] : items) {
        SCOPED_TRACE(name);
        auto& unlock = *item->get<vc::UnlockComponent>();
        EXPECT_TRUE(item->get<vc::ItemComponent>()->removeAfterLevel)
            << "used up at the getaway: a crew member who kept it would list it on every later results";
        EXPECT_FALSE(allTexts(unlock.unlockedElement).empty()) << "a card when carried away";
        EXPECT_FALSE(allTexts(unlock.notFoundElement).empty()) << "a card when left behind";
        auto* memo = item->get<vc::MemoComponent>();
        const std::string note = memo ? flat(allTexts(memo->screenEntity)) : "";
        EXPECT_FALSE(note.empty()) << "the note's picture says something";
        if (!unlock.level.empty()) {
            EXPECT_NE(note.find(unlock.level), std::string::npos) << "the note names the job: " << note;
            EXPECT_NE(flat(allTexts(unlock.unlockedElement)).find(unlock.level), std::string::npos)
                << "the card names the job";
            runtime::Ref<Entity> polaroid = Entity::create(unlock.onMapElement);
            auto* onMap = polaroid->get<vc::UnlockComponent>();
            EXPECT_EQ(onMap ? onMap->level : "", unlock.level) << "the polaroid the map reveals is the job's";
        }
    }
}

// The strings a definition record holds, its "extend" chain included.
void stringsOf(const Value& v, std::set<std::string>& out, std::set<const runtime::Object*>& seen, int depth = 0) {
    if (v.isString()) out.insert(v.asString());
    const runtime::Object* o = v.asObject();
    if (!o || depth > 24 || !seen.insert(o).second) return;
    if (auto* r = v.as<runtime::Record>())
        for (const auto& [key, child] : r->fields.entries()) stringsOf(child, out, seen, depth + 1);
    if (auto* a = v.as<runtime::Array>())
        for (const Value& child : a->items) stringsOf(child, out, seen, depth + 1);
}

// Every word of a map file (a run of letters, digits and underscores): the definitions its
// objects are made from and every name its properties write (a safe's items, a guard's pocket).
std::set<std::string> wordsOf(const std::string& text) {
    std::set<std::string> words;
    std::string word;
    for (char c : text + ' ') {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += c;
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    return words;
}

TEST_F(UnlockPath, FromTheFirstTwoJobsThePathReachesEveryJobStoreItemAndTarget) {
    // The level folders by the registered name their info gives.
    std::map<std::string, fs::path> folders;
    for (const auto& entry : fs::directory_iterator(fs::path(QUENDREL_SOURCE_DIR) / "assets" / "maps")) {
        const std::optional<std::string> info = runtime::assets::readText(
                "assets/maps/" + entry.path().filename().string() + "/info.json");
        const std::optional<Value> parsed = info ? runtime::json::parse(*info) : std::nullopt;
        if (parsed && runtime::getField(*parsed, "name").isString())
            folders[runtime::getField(*parsed, "name").asString()] = entry.path();
    }
    const auto items = unlockItems();
    // What each job's map holds, item by item: the item named by the map, or held by the
    // definition of an object the map places.
    const auto heldIn = [&](const std::string& level) {
        std::set<std::string> held;
        const auto folder = folders.find(level);
        if (folder == folders.end()) return held;
        const std::string file = "assets/maps/" + folder->second.filename().string() + "/" +
                                 folder->second.filename().string() + ".json";
        const std::set<std::string> words = wordsOf(runtime::assets::readText(file).value_or(""));
        for (const auto& [name, item] : items) {
            bool found = words.count(name) > 0;
            for (auto w = words.begin(); !found && w != words.end(); ++w) {
                const Value placed = definitions().get(*w);
                if (!placed.isObject()) continue;
                std::set<std::string> strings;
                std::set<const runtime::Object*> seen;
                stringsOf(placed, strings, seen);
                found = strings.count(name) > 0;
            }
            if (found) held.insert(name);
        }
        return held;
    };
    std::set<std::string> reached = {"Kiosk Snag", "Bar"};
    std::vector<std::string> toVisit(reached.begin(), reached.end());
    std::map<std::string, std::string> openedBy;  // what each unlock was found in
    while (!toVisit.empty()) {
        const std::string level = toVisit.back();
        toVisit.pop_back();
        for (const std::string& name : heldIn(level)) {
            auto& unlock = *items.at(name)->get<vc::UnlockComponent>();
            for (const std::string* opened : {&unlock.level, &unlock.item, &unlock.target}) {
                if (opened->empty() || !reached.insert(*opened).second) continue;
                openedBy[*opened] = level;
                if (opened == &unlock.level) toVisit.push_back(*opened);
            }
        }
    }
    for (const char* job : kJobs) EXPECT_TRUE(reached.count(job)) << "no heist on the path holds the way to " << job;
    for (const char* target : kTargets) EXPECT_TRUE(reached.count(target)) << "the target " << target;
    const Value store = runtime::json::parse(runtime::assets::readText("assets/goons/storeItems.json").value_or("{}"))
                                .value_or(Value());
    const auto* tiles = runtime::getField(store, "items").as<runtime::Array>();
    ASSERT_TRUE(tiles);
    for (const Value& tile : tiles->items) {
        const Value unlock = runtime::getField(tile, "unlockName");
        if (!unlock.isString() || unlock.asString().empty()) continue;
        EXPECT_TRUE(reached.count(unlock.asString()))
            << runtime::toString(runtime::getField(tile, "itemEntityDef")) << " waits for " << unlock.asString()
            << ", which nothing on the path unlocks";
    }
    EXPECT_EQ(openedBy["Fort Knox"], "Fort Access") << "the last job opens from the one before it";
}

}  // namespace
}  // namespace content_testing::unlock_path
