/*
 * Moves the crew, the items left in levels and the crew's money between the running game and the
 * current save. Reads go through two caches, deep copies of the save's objects; goons and items of
 * the running level are written into the records inside them, and storeCaches puts copies back
 * into the store. Signals and the Escape key mostly raise writeSave, and the next update writes
 * the file and drops the caches, so the next read copies the store afresh. A passed heist is
 * written at once by recordHeistResult, which keeps the caches. The money stands apart: it is
 * fetched once and held in a field that clearing the caches leaves alone.
 */
#include "heist/progression/SaveSystem.h"

#include <cmath>
#include <limits>

#include "ecs/core/Engine.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/RulesSeams.h"
#include "engine/game/TeamComponent.h"
#include "engine/services/GameServices.h"
#include "engine/services/GameState.h"
#include "engine/services/SaveFile.h"
#include "engine/services/SaveStore.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/game/GameStats.h"
#include "heist/mechanics/GoonNode.h"
#include "heist/mechanics/InventorySystem.h"
#include "heist/mechanics/VehicleSystem.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/progression/Package.h"
#include "heist/rules/HealthComponent.h"
#include "platform/KeyCodes.h"
#include "runtime/Content.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
#include "util/MathUtils.h"
#include "util/ObjectUtils.h"

namespace vesker::systems {

using ecs::core::Entity;
using runtime::Record;
using runtime::Value;
namespace content = runtime::content;
namespace te = tarnwick::engine;
namespace sf = tarnwick::engine::savefile;

namespace {

// Compared by getAllGoons, which puts this crew member at the head of the list wherever the record
// stands in the save.
constexpr const char* kFirstGoon = "Zezi Dovod";

// The default crew record, keys in the order the save has always written them.
runtime::Ref<Record> defaultGoonRecord() { return sf::record<sf::CrewMember>(); }

// Whole and fractional numbers count as one kind, so 3 matches a default of 2.5. Null matches
// nothing, not even another null, and a boolean never matches either.
bool sameKind(const Value& a, const Value& b) {
    return (a.isNumber() && b.isNumber()) || (a.isString() && b.isString()) ||
           (a.as<Record>() != nullptr && b.as<Record>() != nullptr);
}

// A number a whole-number field can take as it is: finite and within the range of an int
// (a cast of 3e9 would wrap round to a negative sum, one of 1e308 give 0).
bool fitsInt(const Value& v) {
    if (!v.isNumber()) return false;
    const double n = v.asNumber();
    // Both ends are inclusive: 2147483647 passes and 2147483648 does not. A double holds each int
    // limit exactly, so the comparison loses nothing. A fraction such as 2.5 passes too.
    return std::isfinite(n) && n >= static_cast<double>(std::numeric_limits<int>::min()) &&
           n <= static_cast<double>(std::numeric_limits<int>::max());
}

// The wording traceMisfit gets for a number that fails fitsInt, where "a number" alone would not
// tell what is wrong with it.
constexpr const char* kWholeNumber = "a number from -2147483648 to 2147483647";

// At most nine digits are taken, so the largest text, "999999999", still fits an int and the
// std::stoi calls that follow cannot throw. A sign, a space or a decimal point makes the text
// fail: "42" passes, "-42" and "4.2" do not.
bool isDigitText(const Value& v) {
    if (!v.isString()) return false;
    const std::string text = runtime::toString(v);
    return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

// The definition name of an item entity, or "" without one.
std::string definitionName(const Entity& e) {
    const Value name = content::get(e.definition(), "definitionVarName");
    return name.isNull() ? std::string() : runtime::toString(name);
}

// The number of keys of an object (record or string map), 0 for anything else.
double keyCount(const Value& v) {
    if (const auto* r = v.as<Record>()) return static_cast<double>(r->size());
    if (const auto* m = v.as<runtime::StringMap>()) return static_cast<double>(m->map.size());
    return 0;
}

// Rounds to the nearest whole step, halves upward: 1.23456 at accuracy 10000 is 12345.6 and gives
// 12346, which loadLevelItems divides back to 1.2346. The product has to fit an int, which at that
// accuracy means coordinates up to about 214748 either way.
int scaled(double c, int accuracy) { return static_cast<int>(std::floor(accuracy * c + 0.5)); }

}  // namespace

const ProgressLevel* progressLevelOf(const te::GameServices* game) {
    // The cast goes from the scene object to an interface its class may implement besides its own
    // base. No services, no scene and a scene without the interface all end as null, so callers
    // need one test.
    return game ? dynamic_cast<const ProgressLevel*>(game->get_currentSceneObject()) : nullptr;
}

runtime::Value levelInfoOf(const te::GameServices* game) {
    const auto* level = game ? dynamic_cast<const LevelInfo*>(game->get_currentSceneObject()) : nullptr;
    return level ? level->get_levelInfo() : runtime::Value();
}

QUENDREL_DEFINE_CLASS(SaveSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<SaveSystem>& b) {
    QUENDREL_FIELDS(b, currentGoonsSaveData, currentLevelsSaveData, writeSave, locationDataAccuracy,
                    _currentLevelLoot, _totalLoot);
    QUENDREL_GETTERS(b, totalGoons);
    QUENDREL_PROPERTIES(b, currentLevelLoot, totalLoot);
    QUENDREL_METHODS(b, goToHideOut, resetClicked, escMenuOpen, gotAway, getAllGoonsSaveData, getAllLevelsSaveData,
                     getGoonData, getLevelData, loadGoon, getAllGoons);
    b.methodRaw("saveGoon", [](SaveSystem& s, runtime::Args a) {
        if (Entity* goon = runtime::argAt(a, 0).as<Entity>()) s.saveGoonByEntity(goon);
        return Value();
    });
    QUENDREL_METHODS(b, saveGoonByEntity, saveGoonByData, removeGoon, hasLevelData, loadLevelItems, saveLevelItems,
                     saveForcedObjectiveLayers, writeSaveDataToFile, clearSaveData, updateGameStats);
    b.constructor([](runtime::Args) { return runtime::make<SaveSystem>(); });
})

// ---- engine ----------------------------------------------------------------------------------

void SaveSystem::addToEngine(ecs::core::Engine& e, te::GameServices* g, platform::DisplayObjectContainer* c) {
    System::addToEngine(e, g, c);
    auto* hud = te::game::findSystem<HudSaveSignals>(&e);
    // May still be null when the crew system joins the engine after this one; crewManager asks
    // again on use.
    goonManager_ = e.getSystem<GoonManagementSystem>();
    if (hud) {
        if (auto* s = hud->get_goToHideout()) s->add<&SaveSystem::goToHideOut>(this);
        if (auto* s = hud->get_levelReset()) s->add<&SaveSystem::resetClicked>(this);
    }
    if (auto* vehicle = te::game::findSystem<VehicleSystem>(&e))
        if (auto* s = vehicle->get_gotAway()) s->add<&SaveSystem::gotAway>(this);
    // The stage is kept so that the listener is later taken from the very stage it was added to.
    stage_ = g ? g->get_mainStage() : nullptr;
    if (stage_)
        keyListener_ = stage_->addEventListener(platform::events::KEY_DOWN,
                                                [this](const platform::StageEvent& ev) { keyDownListener(ev); });
}

void SaveSystem::removeFromEngine(ecs::core::Engine& e) {
    System::removeFromEngine(e);
    // The engine owns that system, so the raw pointer must not outlive this system's stay in the
    // engine.
    goonManager_ = nullptr;
    // Looked up again: a system that left the engine first (a scene removes its systems in
    // the order it added them) took its signals, and our listeners, with it.
    if (auto* vehicle = te::game::findSystem<VehicleSystem>(&e))
        if (auto* s = vehicle->get_gotAway()) s->remove<&SaveSystem::gotAway>(this);
    if (auto* hud = te::game::findSystem<HudSaveSignals>(&e)) {
        if (auto* s = hud->get_levelReset()) s->remove<&SaveSystem::resetClicked>(this);
        if (auto* s = hud->get_goToHideout()) s->remove<&SaveSystem::goToHideOut>(this);
    }
    // keyListener_ has a meaning only while stage_ is set, so the stage serves as the guard, and
    // setting it to null afterwards makes a second removal do nothing.
    if (stage_) stage_->removeEventListener(platform::events::KEY_DOWN, keyListener_);
    stage_ = nullptr;
}

void SaveSystem::update(double time) {
    System::update(time);
    if (!writeSave) return;
    // Lowered before the write, so a request raised while writing is kept for the next update.
    // Several requests between two updates end in a single write.
    writeSave = false;
    writeSaveDataToFile();
}

void SaveSystem::keyDownListener(const platform::StageEvent& event) {
    if (event.keyCode == platform::Keyboard::ESCAPE) escMenuOpen();
}

void SaveSystem::escMenuOpen() {
    const ProgressLevel* level = progressLevelOf(game);
    // Escape saves in the hideout only; a null level counts as a heist level, where nothing is
    // collected.
    if (!level || !level->isHideout()) return;
    // The goons and the items have to be in the caches before the next update runs, since the
    // write stores what the caches hold at that time.
    if (GoonManagementSystem* crew = crewManager()) crew->saveAllGoons();
    saveLevelItems();
    writeSave = true;
}

void SaveSystem::gotAway() {
    // Done in every kind of level. Where the scene does not write on a getaway, the items wait in
    // the levels cache until a later write or recordHeistResult stores them; a reset before that
    // drops them.
    saveLevelItems();
    saveForcedObjectiveLayers();
    const ProgressLevel* level = progressLevelOf(game);
    if (level && level->writesSaveOnGetaway()) writeSave = true;
}

// The money and the records may be asked of a save system before it is added (no services
// yet): it then has no save and holds what it is given.
te::SaveStore* SaveSystem::save() const { return game ? game->get_currentSave() : nullptr; }

bool SaveSystem::isDemo() const {
    // Without services or a game state the build counts as a full one, and saving is then decided
    // by whether there is a save.
    te::GameState* state = game ? game->get_gameState() : nullptr;
    return state && state->get_isDemo();
}

GoonManagementSystem* SaveSystem::crewManager() {
    // A failed lookup is not remembered, so each call tries again until the crew system is there.
    // The result can be null, and callers test it.
    if (!goonManager_ && engine) goonManager_ = engine->getSystem<GoonManagementSystem>();
    return goonManager_;
}

// ---- money -----------------------------------------------------------------------------------

int SaveSystem::get_totalLoot() {
    // Once fetched, the field is the valid sum and the store's "loot" only a copy that storeCaches
    // refreshes; reading the store again would undo changes not yet stored.
    if (lootFetched_) return _totalLoot;
    te::SaveStore* s = save();
    // The flag stays down here, so the sum is still fetched when a save turns up later, unless
    // set_totalLoot has been called by then.
    if (!s) return _totalLoot;
    lootFetched_ = true;
    const Value loot = sf::get(s, &sf::SaveRecord::loot);
    // A number in range is taken as it is, and the text "250" gives 250. A missing value gives 0
    // without a trace, as it is no error; 3e9 or "abc" is traced and gives 0.
    if (fitsInt(loot))
        _totalLoot = runtime::toInt(loot);
    else if (isDigitText(loot))
        _totalLoot = std::stoi(runtime::toString(loot));
    else if (!loot.isNull()) {
        traceMisfit(sf::keyText(&sf::SaveRecord::loot), loot, loot.isNumber() ? kWholeNumber : "a number");
        _totalLoot = 0;
    } else
        _totalLoot = 0;
    return _totalLoot;
}

int SaveSystem::set_totalLoot(int value) {
    // A sum that has been set counts as fetched, otherwise the next get_totalLoot would replace it
    // with the stored one.
    lootFetched_ = true;
    return _totalLoot = value;
}

int SaveSystem::get_totalGoons() { return getAllGoons()->length(); }

// ---- caches ----------------------------------------------------------------------------------

void SaveSystem::traceMisfit(const std::string& key, const Value& value, std::string_view expected) {
    TRACE("WARNING: SaveSystem: " + key + " should be " + std::string(expected) + ", not " +
          runtime::toString(value) + "; it is read as missing");
    // Stays raised until the next storeCaches, which then has the file copied aside before the
    // value is replaced.
    brokenValuesRead_ = true;
}

Value SaveSystem::loadCache(std::string_view key) {
    te::SaveStore* s = save();
    const Value stored = s ? s->get(key) : Value();
    const std::string section(key);
    // A missing section is normal and stays quiet; one of the wrong type is traced. Both go on as
    // a new empty record, which callers can fill without a null test.
    if (!stored.isNull() && !stored.as<Record>()) traceMisfit(section, stored, "an object");
    if (!stored.as<Record>()) return Value(runtime::newRecord());
    // Changes made through the cache must not reach the store before storeCaches, or a reset could
    // not throw them away.
    Value copy = tarnwick::util::ObjectUtils::deepCopy(stored);
    auto* records = copy.as<Record>();
    // Names are gathered first and removed after the loop, because removing an entry during the
    // walk would disturb it. From {"A": {}, "B": 5} the copy keeps A, and B is traced and dropped.
    std::vector<std::string> misfits;
    for (const auto& [name, value] : records->fields.entries())
        if (name.empty() && key == sf::keyOf(&sf::SaveRecord::goons)) {
            // A crew member needs a name: the hideout and the levels would show a nameless one.
            TRACE("WARNING: SaveSystem: the crew record under the empty name is skipped");
            // Raised by hand, since this case writes its own trace line and does not go through
            // traceMisfit.
            brokenValuesRead_ = true;
            misfits.push_back(name);
        } else if (!value.as<Record>()) {
            traceMisfit(section + "." + name, value, "an object");
            misfits.push_back(name);
        }
    for (const std::string& name : misfits) records->remove(name);
    return copy;
}

Value SaveSystem::getAllGoonsSaveData() {
    // Null means not loaded, so clearSaveData makes the next call load again. The value handed out
    // refers to the cached record itself: removeGoon and saveGoonByEntity change the cache through
    // it.
    if (currentGoonsSaveData.isNull()) currentGoonsSaveData = loadCache(sf::keyOf(&sf::SaveRecord::goons));
    return currentGoonsSaveData;
}

Value SaveSystem::getAllLevelsSaveData() {
    if (currentLevelsSaveData.isNull()) currentLevelsSaveData = loadCache(sf::keyOf(&sf::SaveRecord::levels));
    return currentLevelsSaveData;
}

Value SaveSystem::getGoonData(const Value& goons, const std::string& name) {
    Value found = content::get(goons, name);
    auto* record = found.as<Record>();
    // The new record is not part of goons; a caller that wants to keep it has to set it under the
    // name, as saveGoonByEntity does.
    if (!record) return Value(defaultGoonRecord());
    const runtime::Ref<Record> defaults = defaultGoonRecord();
    // Repairs the live record in place, so the correction is stored with the next write. Only the
    // default record's keys are looked at; further keys in the saved record stay as they are.
    for (const auto& [key, fallback] : defaults->fields.entries()) {
        const Value* v = record->find(key);
        if (v && !v->isNull() && sameKind(*v, fallback)) continue;
        // A key that is absent or null takes the default silently; only a value of another kind is
        // worth a trace and a copy of the file.
        if (v && !v->isNull())
            traceMisfit(sf::keyText(&sf::SaveRecord::goons) + "." + name + "." + key, *v, "of the default record's type");
        record->set(key, fallback);
    }
    const std::string_view amountKey = sf::keyOf(&sf::CarriedItem::amount);
    // Relies on the loop above, which has already replaced an inventory that is no record by the
    // default one. The changes below go to the entries, not to the inventory being walked.
    for (const auto& [item, entry] : sf::field(found, &sf::CrewMember::inventory).as<Record>()->fields.entries()) {
        // The text "12" becomes the number 12, and a number in range stays. A number out of range
        // or other text is traced and removed, which leaves the item without an amount.
        const Value amount = content::get(entry, amountKey);
        if (isDigitText(amount))
            entry.as<Record>()->set(amountKey, Value(std::stoi(runtime::toString(amount))));
        else if (amount == Value("null"))
            entry.as<Record>()->remove(amountKey);  // what hiring once wrote for an item without an amount: one unit
        else if (!fitsInt(amount) && !amount.isNull()) {
            traceMisfit(sf::keyText(&sf::SaveRecord::goons) + "." + name + "." + sf::keyText(&sf::CrewMember::inventory) +
                            "." + item + "." + std::string(amountKey),
                        amount, amount.isNumber() ? kWholeNumber : "a number");
            entry.as<Record>()->remove(amountKey);
        }
    }
    return found;
}

Value SaveSystem::getLevelData(const Value& levels, const std::string& name) {
    Value found = content::get(levels, name);
    if (found.as<Record>()) return found;
    // Like a new crew record, this one is not attached to levels; saveLevelItems sets it under the
    // level's name.
    return Value(sf::record<sf::LevelItems>());
}

Value SaveSystem::loadGoon(const std::string& name) {
    // Only fills goonManager_ if it is still missing; the record returned does not depend on it.
    crewManager();
    return getGoonData(getAllGoonsSaveData(), name);
}

runtime::Ref<runtime::Array> SaveSystem::getAllGoons() {
    auto names = runtime::newArray();
    for (const auto& [name, record] : getAllGoonsSaveData().as<Record>()->fields.entries()) {
        // The others are appended in the order of the record: with the first goon stored between B
        // and C, the list reads first goon, B, C.
        if (name == kFirstGoon)
            names->items.insert(names->items.begin(), Value(name));
        else
            names->push(Value(name));
    }
    return names;
}

// ---- crew ------------------------------------------------------------------------------------

void SaveSystem::saveGoon(GoonNode* node) {
    if (node && node->entity) saveGoonByEntity(node->entity);
}

void SaveSystem::saveGoonByEntity(Entity* entity) {
    auto* info = entity ? entity->get<components::CharacterInfoComponent>() : nullptr;
    auto* health = entity ? entity->get<rules::HealthComponent>() : nullptr;
    auto* inventory = entity ? entity->get<components::InventoryComponent>() : nullptr;
    auto* team = entity ? entity->get<te::game::TeamComponent>() : nullptr;
    // All the parts are checked before the record is touched, so an entity that lacks one, or
    // belongs to another team, never leaves a half-updated record.
    if (!info || !health || !inventory || !team || team->name != "goons") {
        TRACE(kMissingComponentsLine);
        return;
    }
    const Value goons = getAllGoonsSaveData();
    const std::string name = runtime::toString(info->get_name());
    // Starts from the saved record and not from an empty one, so keys that are not set below keep
    // their values.
    const Value found = getGoonData(goons, name);
    Record& r = *found.as<Record>();
    using Crew = sf::CrewMember;
    const auto put = [&r](auto member, Value v) { r.set(sf::keyOf(member), std::move(v)); };
    put(&Crew::nick, Value(info->nick));
    put(&Crew::health, Value(health->get_currentHealth()));
    put(&Crew::maxHealth, Value(health->maxHealth));
    // Only the name of the visuals is saved, not the whole object.
    put(&Crew::visualName, content::get(info->visuals, "name"));
    put(&Crew::quote, Value(info->quote));
    put(&Crew::accuracySkill, Value(info->accuracy));
    put(&Crew::speedSkill, Value(info->speed));
    put(&Crew::healthSkill, Value(info->health));
    const std::string_view amountKey = sf::keyOf(&sf::CarriedItem::amount);
    // The inventory is built anew from what the goon carries now, so an item that was dropped or
    // used up disappears from the record.
    auto items = runtime::newRecord();
    std::string order;
    for (int i = 0; inventory->items && i < inventory->items->length(); ++i) {
        auto* item = inventory->items->get(i).as<Entity>();
        auto* data = item ? item->get<components::ItemComponent>() : nullptr;
        if (!data || data->removeAfterLevel) continue;
        const std::string def = definitionName(*item);
        // Stacks of one definition are added up under one key, and an amount of 0 or less counts
        // as one unit: stacks of 3 and 0 are saved as 4.
        if (Record* entry = items->get(def).as<Record>())
            entry->set(amountKey, Value(runtime::toInt(entry->get(amountKey)) + (data->amount > 1 ? data->amount : 1)));
        else
            items->set(def, Value(sf::record(sf::CarriedItem{data->amount > 0 ? data->amount : 1})));
        // The order gets a name for each stack, repeats included, and a trailing comma: a medkit,
        // a gun and another medkit give "medkit,gun,medkit,", while the inventory has two keys.
        order += def + ",";
    }
    put(&Crew::inventory, Value(items));
    put(&Crew::inventoryOrder, Value(order));
    // For a known name this puts the same record back; for a new one it is the step that adds the
    // goon to the cache.
    goons.as<Record>()->set(name, found);
}

void SaveSystem::saveGoonByData(const Value& data) {
    auto* r = data.as<Record>();
    if (!r) return;
    // The visuals object is reduced to its name before it is kept. This changes the caller's own
    // record, which no longer has the object afterwards.
    if (const Value visuals = r->get(sf::keyOf(&sf::CrewMember::visuals)); !visuals.isNull()) {
        r->set(sf::keyOf(&sf::CrewMember::visualName), content::get(visuals, "name"));
        r->remove(sf::keyOf(&sf::CrewMember::visuals));
    }
    // The record files itself under its own name and replaces one already there as a whole,
    // without merging.
    getAllGoonsSaveData().as<Record>()->set(runtime::toString(r->get(sf::keyOf(&sf::CrewMember::name))), data);
}

// The goon leaves the cache only; the store still holds the record until the next write, and a
// reset before it brings the goon back.
void SaveSystem::removeGoon(const std::string& name) { getAllGoonsSaveData().as<Record>()->remove(name); }

// ---- level items -----------------------------------------------------------------------------

bool SaveSystem::hasLevelData(const std::string& name) { return getAllLevelsSaveData().as<Record>()->has(name); }

void SaveSystem::loadLevelItems(const std::string& name) {
    const Value entries = sf::field(getLevelData(getAllLevelsSaveData(), name), &sf::LevelItems::items);
    runtime::Record* definitions = game->get_entityDefinitions();
    for (int i = 0; i < content::length(entries); ++i) {
        const Value entry = content::at(entries, i);
        const std::string item = runtime::toString(sf::field(entry, &sf::LeftItem::name));
        const Value definition = definitions ? definitions->get(item) : Value();
        // Stays null when the name gives no definition object; the test below handles that
        // together with an entity that is no item, and the trace line tells the two apart.
        runtime::Ref<Entity> e = definition.isObject() ? Entity::create(definition) : nullptr;
        auto* data = e ? e->get<components::ItemComponent>() : nullptr;
        if (!data) {
            TRACE("WARNING: SaveSystem: the saved item \"" + item + "\" of the level \"" + name +
                  (e ? "\" is no item; it is skipped" : "\" has no entity definition; it is skipped"));
            continue;
        }
        // Undoes scaled, so 12346 becomes 1.2346 again. The accuracy is not part of the saved
        // entry: a changed locationDataAccuracy would shift the items of existing saves. Without a
        // saved position the entity stays where its definition puts it.
        if (const Value at = sf::field(entry, &sf::LeftItem::position); !at.isNull())
            if (auto* t = e->get<te::core::TransformComponent>())
                t->positionFromValues(runtime::toNumber(sf::field(at, &sf::ItemPosition::x)) / locationDataAccuracy,
                                      runtime::toNumber(sf::field(at, &sf::ItemPosition::y)) / locationDataAccuracy);
        // The text "3" is read as 3. A misfit is traced, and the item keeps the amount its
        // definition gave it.
        const Value amount = sf::field(entry, &sf::LeftItem::amount);
        if (isDigitText(amount))
            data->amount = std::stoi(runtime::toString(amount));
        else if (fitsInt(amount) || amount.isNull())
            data->amount = runtime::toInt(amount);
        else
            traceMisfit(sf::keyText(&sf::SaveRecord::levels) + "." + name + "." + sf::keyText(&sf::LeftItem::amount), amount, amount.isNumber() ? kWholeNumber : "a number");
        // Added last, so whatever reacts to a new entity finds its position and amount already
        // set.
        engine->addEntity(e.get());
    }
}

void SaveSystem::saveLevelItems() {
    const Value levels = getAllLevelsSaveData();
    const std::string name = game->get_currentSceneName();
    if (name.empty()) {
        TRACE(kNoLevelNameLine);
        return;
    }
    const Value found = getLevelData(levels, name);
    // The list is made from the items in the engine now and replaces the saved one as a whole, so
    // an item taken during the level is missing from it and does not return.
    auto items = runtime::newArray();
    for (ecs::core::Node* n = engine->getNodeList<ItemNode>().head; n; n = n->next) {
        const auto* data = static_cast<ItemNode*>(n)->item;
        // Items that cannot be looted, or that respawn by themselves, are not recorded.
        if (!data->lootable || data->respawnable) continue;
        auto* t = n->entity->get<te::core::TransformComponent>();
        const geom::Vec2 at = t ? t->get_position() : geom::Vec2();
        const sf::ItemPosition position{scaled(at.x, locationDataAccuracy), scaled(at.y, locationDataAccuracy)};
        items->push(Value(sf::record(sf::LeftItem{definitionName(*n->entity), data->amount, sf::record(position)})));
    }
    found.as<Record>()->set(sf::keyOf(&sf::LevelItems::items), Value(items));
    levels.as<Record>()->set(name, found);
}

void SaveSystem::saveForcedObjectiveLayers() {
    te::SaveStore* s = save();
    const runtime::Ref<Record> records = sf::read(s, &sf::SaveRecord::objectives);
    if (!records) return;
    const Value scene(game->get_currentSceneName());
    for (const auto& [name, record] : records->fields.entries()) {
        // Objectives without a list of levels are passed over. The lists are changed in the
        // store's objectives directly, not in a cache, so clearSaveData does not undo this.
        auto* levels = sf::field(record, &sf::Objective::spawnedLevels).as<runtime::Array>();
        if (!levels) continue;
        bool listed = false;
        for (const Value& v : levels->items) listed = listed || runtime::toString(v) == runtime::toString(scene);
        // The scene is added only if it is not listed yet, so a second getaway from one level
        // leaves a single entry.
        if (!listed) levels->push(scene);
    }
    sf::set(*s, &sf::SaveRecord::objectives, Value(records), true);
}

// ---- writing ---------------------------------------------------------------------------------

void SaveSystem::keepBrokenFileAside() {
    if (!brokenValuesRead_) return;
    // Lowered first, so the copy is made once for all the misfits found since the last one.
    brokenValuesRead_ = false;
    // save() needs no null test: the only way here is storeCaches, whose callers have already
    // found a store.
    save()->keepCopyAside();
}

void SaveSystem::storeCaches(te::SaveStore& s) {
    // Comes ahead of the sets below and of the caller's write, while the file still holds the
    // values that were read as missing.
    keepBrokenFileAside();
    using tarnwick::util::ObjectUtils;
    // A null cache was never loaded, so there is nothing to store and the save's own value stands.
    // Copies are handed over because recordHeistResult goes on using the caches, and later changes
    // must not slip into the store.
    if (!currentGoonsSaveData.isNull())
        sf::set(s, &sf::SaveRecord::goons, ObjectUtils::deepCopy(currentGoonsSaveData), false);
    if (!currentLevelsSaveData.isNull())
        sf::set(s, &sf::SaveRecord::levels, ObjectUtils::deepCopy(currentLevelsSaveData), false);
    sf::set(s, &sf::SaveRecord::loot, Value(get_totalLoot()), false);
}

void SaveSystem::writeSaveDataToFile() {
    te::SaveStore* s = save();
    // When nothing is written the caches are kept, so a demo build or a game without a save goes
    // on working with them.
    if (isDemo() || !s) return;
    storeCaches(*s);
    s->save();
    // Only after the write, since the caches hold the changes until then. It also sets the current
    // level's loot back to 0; the crew's money stays.
    clearSaveData();
}

void SaveSystem::recordHeistResult(int finalLoot, double levelPlayTime) {
    // Comes before storeCaches, which stores this sum as "loot".
    set_totalLoot(get_totalLoot() + finalLoot);
    te::SaveStore* s = save();
    if (!s) return;
    using Save = sf::SaveRecord;
    // A whole 500 plus 250 stays the whole 750, and 500.5 becomes 750.5. A missing value or one
    // that is no number counts as 0.
    const Value loot = sf::get(s, &Save::accumulatedLoot);
    sf::set(*s, &Save::accumulatedLoot,
            loot.isNumber() && !loot.isInt() ? Value(loot.asFloat() + finalLoot)
                                             : Value((loot.isInt() ? loot.asInt() : 0) + finalLoot),
            false);
    // A stored 120 plus a level of 30.5 gives 150.5 and is saved as 151.
    const double playTime = sf::read(s, &Save::playTime) + levelPlayTime;
    sf::set(*s, &Save::playTime, Value(static_cast<int>(tarnwick::util::MathUtils::roundHalfUp(playTime))), false);
    const ProgressLevel* level = progressLevelOf(game);
    if (level && level->isTutorialCarHeist() && !sf::read(s, &Save::playedTutorial))
        sf::set(*s, &Save::playedTutorial, Value(true), false);
    if (!isDemo()) {
        // Brings the goons' present state into the cache that the next line stores; the other way
        // round the file would get their state from before the heist.
        if (GoonManagementSystem* crew = crewManager()) crew->saveAllGoons();
        storeCaches(*s);
    }
    // The single write for everything set above; the sets themselves pass false and leave the
    // writing to this call.
    s->save();
}

void SaveSystem::clearSaveData() {
    // Whatever was collected but not yet stored is lost here, which is how a level reset takes it
    // back. The crew's money is not fetched again, as lootFetched_ stays raised.
    currentGoonsSaveData = Value();
    currentLevelsSaveData = Value();
    _currentLevelLoot = 0;
}

void SaveSystem::updateGameStats() {
    te::SaveStore* s = save();
    if (!s) return;
    game::GameStats::AccumulatedLoot = runtime::toNumber(sf::get(s, &sf::SaveRecord::accumulatedLoot));
    game::GameStats::PlayTime = runtime::toNumber(sf::get(s, &sf::SaveRecord::playTime));
    te::GameState* state = game->get_gameState();
    const double n = keyCount(state ? state->getCompletedObjectives() : Value());
    // A percentage rounded to the nearest whole number: with a maximum of 3, two completed
    // objectives give 66.67 and so 67. The count is a double, so the division keeps its fraction.
    game::GameStats::Discovery = static_cast<int>(std::floor(n / game::GameStats::DiscoveryMax * 100 + 0.5));
}

}  // namespace vesker::systems
