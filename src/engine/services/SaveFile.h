// The save file of one playthrough, member by member: each record below is one section of
// the file, with every key it holds (the field's name), the key's type and its default. The
// store (`SaveStore`) keeps the top-level members; everything that reads or writes a save
// names its keys through these records, so a key is spelled once and a misspelt one does
// not compile.
//
// The file's format is the records' own: a key keeps its name, a value its JSON type, and
// nothing here changes what an earlier version of the game wrote or reads.
//
// Reading is exact (`content::exactly`): a member read through `read` is the stored value when
// it is of the field's type, else the field's default. Members whose misfits the game reports
// or repairs itself (the crew, the level items, the money) are taken as stored (`get`) and
// checked where they are used.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/services/SaveStore.h"
#include "runtime/Assert.h"
#include "runtime/Content.h"

namespace tarnwick::engine::savefile {

// --- Sections --------------------------------------------------------------------------------

// The top level of a save.
struct SaveRecord {
    std::optional<std::string> date;         // "YYYY-MM-DD HH:MM:SS", stamped by every write
    std::optional<std::string> latestLevel;  // the last level entered, hideout and city map aside
    int loot = 0;                            // the crew's money in whole dollars
    double accumulatedLoot = 0;              // every passed heist's final loot added up
    double playTime = 0;                     // seconds played in levels, whole
    bool playedTutorial = false;             // the tutorial car heist was passed
    std::optional<std::string> greens;       // which of the story pair survived the final heist
    runtime::Ref<runtime::Record> goons;     // the crew: full name -> CrewMember
    runtime::Ref<runtime::Record> levels;    // level name -> LevelItems
    runtime::Ref<runtime::Record> unlocks;   // Unlocks
    runtime::Ref<runtime::Record> objectives;  // completed objective's name -> Objective
    QUENDREL_PARAMS(date, latestLevel, loot, accumulatedLoot, playTime, playedTutorial, greens, goons, levels,
                    unlocks, objectives)
};

// One crew member. The fields without an optional are the default record, in the order the
// save has always written them; a hired member's record also carries the optional ones. A
// candidate of the hiring screen carries its whole look under `visuals` too, which the save
// replaces with the look's name as it stores the hired member.
struct CrewMember {
    std::string nick;
    double healthSkill = 0;  // skills from 0 to 1
    double health = 0;
    double maxHealth = 0;
    runtime::Ref<runtime::Record> inventory = runtime::newRecord();  // definition name -> CarriedItem
    std::string visualName;                                           // the look's name
    double speedSkill = 0;
    double accuracySkill = 0;
    std::string quote;
    std::string inventoryOrder;  // the definition names in inventory order, each followed by ","
    std::optional<std::string> name;         // the full name, the key of the record in "goons"
    std::optional<double> inventoryValue;    // the starting kit's worth, from the hiring screen
    std::optional<double> price;             // the hiring price
    std::optional<runtime::Value> visuals;   // the candidate's look: a visuals table's entry
    QUENDREL_PARAMS(nick, healthSkill, health, maxHealth, inventory, visualName, speedSkill, accuracySkill, quote,
                    inventoryOrder, name, inventoryValue, price, visuals)
};

// A carried item: how many of the definition a crew member holds.
struct CarriedItem {
    int amount = 1;
    QUENDREL_PARAMS(amount)
};

// The items left in one level. Until the level's first save the list is an empty object.
struct LevelItems {
    runtime::Value items = runtime::Value(runtime::newRecord());  // an array of LeftItem
    QUENDREL_PARAMS(items)
};

// An item left lying in a level.
struct LeftItem {
    std::string name;                     // the entity definition's name
    int amount = 0;
    runtime::Ref<runtime::Record> position;  // ItemPosition
    QUENDREL_PARAMS(name, amount, position)
};

// Where it lies, in world units times the save system's location accuracy (whole numbers).
struct ItemPosition {
    int x = 0;
    int y = 0;
    QUENDREL_PARAMS(x, y)
};

// A completed objective: the levels that have already shown the layers it forces.
struct Objective {
    runtime::Ref<runtime::Array> spawnedLevels = runtime::newArray();  // level names
    QUENDREL_PARAMS(spawnedLevels)
};

// What the player unlocked, by group; each group maps a name to an Unlock.
struct Unlocks {
    runtime::Ref<runtime::Record> levels;
    runtime::Ref<runtime::Record> targets;
    runtime::Ref<runtime::Record> items;
    QUENDREL_PARAMS(levels, targets, items)
};

struct Unlock {
    std::string entity;  // the city map's definition that stands for it
    bool isUnlocked = true;
    bool isRevealed = false;
    QUENDREL_PARAMS(entity, isUnlocked, isRevealed)
};

// --- Keys ------------------------------------------------------------------------------------

// The key of a record's field: keyOf(&SaveRecord::loot) is "loot". The text lives as long as
// the program.
template <runtime::content::Params P, class T>
std::string_view keyOf(T P::*field) {
    static const P probe{};
    const void* wanted = &(probe.*field);
    std::string_view key;
    std::apply(
        [&](const auto&... member) {
            std::size_t i = 0;
            ((key = static_cast<const void*>(&member) == wanted ? P::paramNames[i] : key, ++i), ...);
        },
        probe.paramFields());
    QUENDREL_ASSERT(!key.empty(), "a save key is a field named in its record's QUENDREL_PARAMS list");
    return key;
}

template <runtime::content::Params P, class T>
std::string keyText(T P::*field) {
    return std::string(keyOf(field));
}

// --- The top-level members -------------------------------------------------------------------

// The member as stored; null without a save or without the member.
template <class T>
runtime::Value get(const SaveStore* save, T SaveRecord::*member) {
    return save ? save->get(keyOf(member)) : runtime::Value();
}

// The member as its field's type: the stored value when it is of that type, else the default.
template <class T>
T read(const SaveStore* save, T SaveRecord::*member) {
    static const SaveRecord defaults{};
    return runtime::content::exactly(get(save, member), defaults.*member);
}

// Stores the member; with writeNow, writes the whole file (without waiting for the disk).
template <class T>
void set(SaveStore& save, T SaveRecord::*member, runtime::Value value, bool writeNow = true) {
    save.set(keyText(member), std::move(value), writeNow);
}

// --- Records inside a save -------------------------------------------------------------------

// A new record holding the params record's fields, in field order (empty optionals left out).
template <runtime::content::Params P>
runtime::Ref<runtime::Record> record(const P& p = P{}) {
    return runtime::content::write(p);
}

// A field of a record inside the save, as stored (null when the holder is no object).
template <runtime::content::Params P, class T>
runtime::Value field(const runtime::Value& holder, T P::*member) {
    return runtime::content::get(holder, keyOf(member));
}

}  // namespace tarnwick::engine::savefile
