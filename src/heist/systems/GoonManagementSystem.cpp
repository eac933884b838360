/*
 * Turns JSON tables and saved records into live crew members and runs the screen on which new ones
 * are hired. One record shape links the parts: generation fills it, the save system stores it, and
 * spawnGoon reads it back into components. Names gathered at the hideout's car wait in
 * missionGoons until the spawn points of a later scene ask for them by index. While the hiring
 * screen is open, candidates, cards and the selection share one set of indices, so none of these
 * lists may be reordered before it closes.
 */
#include "heist/systems/GoonManagementSystem.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "ecs/core/Engine.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/GarbageComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/game/DamageSystem.h"
#include "engine/game/HealthComponent.h"
#include "engine/game/RulesSeams.h"
#include "engine/game/TeamComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/services/GameServices.h"
#include "engine/services/GameState.h"
#include "engine/spriter/SpriterComponent.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/systems/AchievementSystem.h"
#include "heist/systems/GoonNode.h"
#include "heist/systems/HeistSupport.h"
#include "heist/systems/Package.h"
#include "heist/systems/SaveSystem.h"
#include "heist/systems/VehicleSystem.h"
#include "platform/KeyCodes.h"
#include "runtime/Assets.h"
#include "runtime/Content.h"
#include "runtime/Json.h"
#include "runtime/Random.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
#include "util/MathUtils.h"
#include "util/ObjectUtils.h"

namespace vesker::systems {

using ecs::core::Entity;
using runtime::Array;
using runtime::Record;
using runtime::Ref;
using runtime::Value;
namespace content = runtime::content;
namespace te = tarnwick::engine;

// An entity needs both a spawner and a transform to match; nodeAdded takes the crew index from the
// first and the place and rotation from the second.
QUENDREL_DEFINE_NODE(GoonSpawnNode, spawner, transform)

QUENDREL_DEFINE_CLASS(GoonManagementSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<GoonManagementSystem>& b) {
                          QUENDREL_FIELDS(b, firstNamesMale, firstNamesFemale, surNames, quotes, uniqueGoons,
                                          demoGoons, baseSkills, maxAvailableGoons, allGoons, outOfCash,
                                          tooManyGoons, saveGoons, hireScreen, hirableGoons, hirableGoonsInfoEnt,
                                          spawnPosX, spawnPosY, minGoonBasePrice, maxGoonBasePrice, speedValue,
                                          accuracyValue, healthValue, maleGenderOdds, itemInfo);
                          QUENDREL_METHODS(b, get_totalCost, spawnGoon, createStartingGoons, getRandomGender, isMale,
                                           saveAllGoons, generateNewGoon, getRandomBaseSkills, getPrice,
                                           generateStartingItems, generateVisuals, parseUniqueGoons, parseDemoGoons,
                                           parseBaseSkills, parseNames, parseQuotes, getName, carUnloaded,
                                           goToHideout, goToMap, getRandomQuote, hireClicked, closeHireScreen,
                                           gotAway);
                          b.constructor([](runtime::Args) { return runtime::make<GoonManagementSystem>(); });
                      })

namespace {

// The slash at the end is needed, because file names are appended to this directly.
constexpr const char* kFolder = "assets/goons/";

// Price checks and the final charge all round through this one function, so the sum compared with
// the money is the sum taken.
constexpr auto roundHalfUp = &tarnwick::util::MathUtils::roundHalfUp;

// The whole number nearest to a draw between a and b, halves up.
int randomWhole(double a, double b) {
    // For 0 to 3, a draw of 0.4 gives 0, 0.5 gives 1 and 2.5 gives 3, so each end value covers
    // half the span of an inner one.
    return static_cast<int>(roundHalfUp(tarnwick::util::MathUtils::randomBetween(a, b)));
}

// A random entry of the list, or null when it is empty.
Value randomEntry(const Value& list) {
    const int n = content::length(list);
    if (n == 0) return {};
    // The clamp keeps the index inside the list whatever the rounding gives; a list of one entry
    // yields index 0.
    return content::at(list, std::clamp(randomWhole(0, n - 1), 0, n - 1));
}

// The entry at a random index between 0 and (n − 1) × fraction rounded: the head of the table.
Value headEntry(const Value& list, double fraction) {
    const int n = content::length(list);
    if (n == 0) return {};
    // Seven entries and a fraction of 0.5 give 6 × 0.5 = 3, so one of the first four entries is
    // drawn; a fraction of 1 opens the whole list.
    const int top = static_cast<int>(roundHalfUp((n - 1) * fraction));
    return content::at(list, std::clamp(randomWhole(0, top), 0, n - 1));
}

// The result is never null, so callers can loop over it without a check. An array found in the
// value is shared, not copied, and edits reach its source.
Ref<Array> arrayOr(const Value& v) {
    if (Array* a = content::array(v)) return Ref<Array>(a);
    return runtime::newArray();
}

// Index 0 gives the text before the first space and any other index gives the second word: "Ann
// Lee Fox" yields "Ann" and "Lee". Without a space the whole name is the first word and the second
// is empty.
std::string word(const std::string& name, int index) {
    const std::size_t space = name.find(' ');
    if (index == 0) return name.substr(0, space);
    return space == std::string::npos ? std::string() : name.substr(space + 1, name.find(' ', space + 1) - space - 1);
}

// The search goes on after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would match at every
// position.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A value that is missing or no number counts as 0. Records from the save pass through here as
// well as table entries, since both may lie outside the range.
double clamp01(const Value& v) { return std::clamp(v.isNumber() ? v.asNumber() : 0.0, 0.0, 1.0); }

// Zero also stands for "not given" here, which is how spawnGoon notices a record without health
// values.
double number(const Value& record, const char* key) {
    const Value v = content::get(record, key);
    return v.isNumber() ? v.asNumber() : 0.0;
}

void setText(Entity* e, const std::string& text) {
    if (auto* t = e ? e->get<te::rendering::PixelTextComponent>() : nullptr) t->set_text(text);
}

// A null entity gives null back, so lookups can be chained from card to group to star with one
// check at the end.
Entity* firstTagged(Entity* e, const std::string& tag) {
    const auto found = e ? e->getChildEntitiesByTag(tag) : std::vector<Entity*>{};
    return found.empty() ? nullptr : found.front();
}

// The returned reference does not own the component; it stays good only as long as the entity
// keeps it.
template <class C>
C& ensure(Entity& e) {
    if (C* c = e.get<C>()) return *c;
    auto c = te::Component::create<C>();
    e.add(c);
    return *c;
}

// The screen camera's virtual size (0 without one).
geom::Vec2 screenSize(ecs::core::Engine* engine) {
    auto* cameras = engine->getSystem<te::rendering::CameraSystem>();
    te::rendering::CameraComponent* screen = cameras ? cameras->screen.get() : nullptr;
    return screen ? geom::Vec2{static_cast<double>(screen->get_virtualWidth()), static_cast<double>(screen->get_virtualHeight())}
                  : geom::Vec2{0, 0};
}

}  // namespace

// ---- engine ----------------------------------------------------------------------------------

void GoonManagementSystem::addToEngine(ecs::core::Engine& e, te::GameServices* g, platform::DisplayObjectContainer* c) {
    // Nothing in this method sets engine or game, yet warn and subscribe use both, so the base
    // call has to come before the tables are read.
    ListIteratingSystemOf::addToEngine(e, g, c);
    parseNames();
    parseVisuals();
    parseQuotes();
    parseUniqueGoons();
    te::GameState* state = g ? g->get_gameState() : nullptr;
    if (state && state->get_isDemo()) parseDemoGoons();
    parseBaseSkills();
    allGoons = runtime::newArray();
    hirableGoons = runtime::newArray();
    hirableGoonsInfoEnt = runtime::newArray();
    selectedForHire.clear();
    // Both lookups may give null. saves() tries again later for the save system, but the vehicle's
    // signals are connected only if that system is already in the engine now.
    saveSystem = e.getSystem<SaveSystem>();
    vehicle = e.getSystem<VehicleSystem>();
    if (saveSystem) allGoons = saveSystem->getAllGoons();
    // This must follow the vehicle lookup, because the three vehicle signals are joined through
    // that pointer.
    subscribe(true);
    stage_ = g ? g->get_mainStage() : nullptr;
    // The lambda holds a bare pointer to this system, so the returned handle is kept for
    // removeFromEngine to take the listener off again.
    if (stage_)
        keyListener_ = stage_->addEventListener(platform::events::KEY_DOWN,
                                                [this](const platform::StageEvent& ev) { keyDownListener(ev); });
}

// missionGoons is not touched here, so the crew chosen at the hideout outlasts the removal. The
// base call must leave engine set, since unsubscribing still goes through it.
void GoonManagementSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    firstNamesMale = runtime::newArray();
    firstNamesFemale = runtime::newArray();
    surNames = runtime::newArray();
    // Null means "not loaded" to getVisualData, getRandomGender and generateVisuals, and they
    // parse the file again when they meet it.
    goonVisualsMale = goonVisualsFemale = Value();
    allGoons = runtime::newArray();
    vehicle = e.getSystem<VehicleSystem>();  // looked up again: it may have left first
    // This has to run before the vehicle pointer is cleared, or its handlers would stay connected
    // to this system.
    subscribe(false);
    vehicle = nullptr;
    saveSystem = nullptr;
    if (stage_) stage_->removeEventListener(platform::events::KEY_DOWN, keyListener_);
    stage_ = nullptr;
    // The loop runs over addresses so that setting a message to null changes the member itself.
    // The alive test skips a message that has already left the engine.
    for (Ref<Entity>* message : {&tooManyGoons, &outOfCash}) {
        if (*message && (*message)->alive) e.removeEntity(message->get());
        *message = nullptr;
    }
    alive_ = std::make_shared<int>(0);  // handlers left on pooled cards do nothing now
}

// Adding and removing sit in one method so the two lists of handlers can be kept in step: a signal
// added above needs its counterpart below. Each source is optional and is skipped when absent.
void GoonManagementSystem::subscribe(bool on) {
    auto* damage = engine->getSystem<te::game::DamageSystem>();
    auto* hud = te::game::findSystem<HudSaveSignals>(engine);
    auto* toHideout = hud ? hud->get_goToHideout() : nullptr;
    if (on) {
        if (vehicle) {
            vehicle->enteredCar->add<&GoonManagementSystem::enteredCar>(this);
            vehicle->carUnloaded->add<&GoonManagementSystem::carUnloaded>(this);
            vehicle->gotAway->add<&GoonManagementSystem::gotAway>(this);
        }
        if (damage) damage->characterDied.add<&GoonManagementSystem::characterDied>(this);
        if (toHideout) toHideout->add<&GoonManagementSystem::goToHideout>(this);
        return;
    }
    if (vehicle) {
        vehicle->enteredCar->remove<&GoonManagementSystem::enteredCar>(this);
        vehicle->carUnloaded->remove<&GoonManagementSystem::carUnloaded>(this);
        vehicle->gotAway->remove<&GoonManagementSystem::gotAway>(this);
    }
    if (damage) damage->characterDied.remove<&GoonManagementSystem::characterDied>(this);
    if (toHideout) toHideout->remove<&GoonManagementSystem::goToHideout>(this);
}

// saveGoons is a request flag. However often it is set between two updates, one save follows, and
// it comes after the base class has done its own update.
void GoonManagementSystem::update(double time) {
    ListIteratingSystemOf::update(time);
    if (!saveGoons) return;
    saveAllGoons();
    saveGoons = false;
}

void GoonManagementSystem::warn(const std::string& line) {
    game->firstReport("WARNING: GoonManagementSystem: " + line);
}

// An empty list is reported and still gives null, so a caller has to cope with null: getName and
// getRandomQuote turn it into an empty string.
Value GoonManagementSystem::pick(const Value& list, const char* what) {
    if (content::length(list) == 0) warn(std::string("the list of ") + what + " is empty");
    return randomEntry(list);
}

// Same contract as pick, but the draw is limited to the head of the list; getRandomBaseSkills
// replaces a null result with an empty record.
Value GoonManagementSystem::pickHead(const Value& list, double fraction, const char* what) {
    if (content::length(list) == 0) warn(std::string("the list of ") + what + " is empty");
    return headEntry(list, fraction);
}

// The lookup is repeated until it succeeds, which covers a save system that joins the engine after
// this one. The result can still be null, and callers test it before use.
SaveSystem* GoonManagementSystem::saves() {
    if (!saveSystem && engine) saveSystem = engine->getSystem<SaveSystem>();
    return saveSystem;
}

// ---- tables ----------------------------------------------------------------------------------

Value GoonManagementSystem::table(const char* file) {
    const std::string path = std::string(kFolder) + file;
    const std::optional<std::string> text = runtime::assets::readText(path);
    // Three failures share one warning: an unreadable file keeps this text, a parse failure
    // supplies its own, and valid JSON that is no object is named as such below.
    std::string error = "it cannot be read";
    const std::optional<Value> parsed = text ? runtime::json::parse(*text, &error) : std::nullopt;
    if (parsed && parsed->as<Record>()) return *parsed;
    warn(path + " is no crew table (" + (parsed ? std::string("not an object") : error) + "); it reads as empty");
    // An empty record instead of null lets the parse methods read keys without a check; a missing
    // key then becomes an empty list through arrayOr.
    return Value(runtime::newRecord());
}

void GoonManagementSystem::parseNames() {
    const Value names = table("names.json");
    firstNamesMale = arrayOr(content::get(names, "firstNamesMale"));
    firstNamesFemale = arrayOr(content::get(names, "firstNamesFemale"));
    surNames = arrayOr(content::get(names, "surNames"));
}

void GoonManagementSystem::parseQuotes() {
    // getRandomQuote erases lines from this list as they are used, and the copy makes it the
    // system's own to consume.
    quotes = arrayOr(tarnwick::util::ObjectUtils::deepCopy(content::get(table("quotes.json"), "quotes")));
}

void GoonManagementSystem::parseUniqueGoons() {
    // Unlike the other tables this is an object keyed by crew name, and createStartingGoons walks
    // its keys. A wrong type is replaced by an empty record, which gives no names.
    uniqueGoons = content::get(table("uniqueGoons.json"), "goons");
    if (!uniqueGoons.as<Record>()) uniqueGoons = Value(runtime::newRecord());
}

void GoonManagementSystem::parseDemoGoons() {
    demoGoons = runtime::newArray();
    te::GameState* state = game->get_gameState();
    if (!state) return;
    const Value crews = table("demoGoons.json");
    for (const std::string& level : state->get_demoLevels()) {
        // Just names with exactly two dots pass: "a.b.Yard" gives the key "Yard", while "b.Yard"
        // is skipped. Without any dot first + 1 wraps round to 0, and the npos test below still
        // rejects the name.
        const std::size_t first = level.find('.'), second = level.find('.', first + 1);
        if (first == std::string::npos || second == std::string::npos || level.find('.', second + 1) != std::string::npos)
            continue;
        demoGoons->push(content::get(crews, level.substr(second + 1)));
    }
}

void GoonManagementSystem::parseBaseSkills() {
    baseSkills = arrayOr(content::get(table("baseSkills.json"), "baseSkills"));
    // The records are changed in place, so later draws see skills from 0 to 1. A missing skill is
    // written as 0, and entries that are no objects are left alone.
    for (const Value& entry : baseSkills->items)
        if (auto* r = entry.as<Record>())
            for (const char* key : {"speed", "accuracy", "health"}) r->set(key, Value(clamp01(r->get(key))));
}

void GoonManagementSystem::parseVisuals() {
    const std::optional<std::string> text = runtime::assets::readText(std::string(kFolder) + "visuals.json");
    const std::optional<Value> parsed = text ? runtime::json::parse(*text) : std::nullopt;
    if (!parsed || !parsed->as<Record>())
        TRACE("WARNING: GoonManagementSystem: " + std::string(kFolder) + "visuals.json is no crew table; no looks");
    // Both members become arrays even when the file is bad. They are then no longer null, so a
    // broken file is not read again at every lookup.
    goonVisualsMale = Value(arrayOr(parsed ? content::get(*parsed, "visualsMale") : Value()));
    goonVisualsFemale = Value(arrayOr(parsed ? content::get(*parsed, "visualsFemale") : Value()));
}

Value GoonManagementSystem::getVisualData(const std::string& name) {
    // After this line both members hold arrays, which the loop relies on when it follows the array
    // pointer unchecked.
    if (goonVisualsMale.isNull() || goonVisualsFemale.isNull()) parseVisuals();
    // The male list is searched first and the first match wins, so a name used in both lists gives
    // the male entry.
    for (const Value* list : {&goonVisualsMale, &goonVisualsFemale})
        for (const Value& visual : content::array(*list)->items)
            if (runtime::toString(content::get(visual, "name")) == name) return visual;
    TRACE(kNoVisualLine + name);
    return {};
}

// ---- generation ------------------------------------------------------------------------------

bool GoonManagementSystem::getRandomGender() {
    // Zero doubles as "not worked out yet". With 6 male and 4 female looks the odds become 0.6 and
    // are kept; with no male looks they stay 0 and are counted again at each call.
    if (maleGenderOdds == 0) {
        if (goonVisualsMale.isNull()) parseVisuals();
        const int male = content::length(goonVisualsMale), all = male + content::length(goonVisualsFemale);
        maleGenderOdds = all > 0 ? static_cast<double>(male) / all : 0.0;
    }
    // With odds of 0.6, a draw below 0.6 makes the candidate male.
    return maleGenderOdds > runtime::random();
}

// The first name alone decides. One that appears in both tables counts as male, and one found in
// neither counts as female.
bool GoonManagementSystem::isMale(const std::string& name) {
    const std::string first = word(name, 0);
    return std::any_of(firstNamesMale->items.begin(), firstNamesMale->items.end(),
                       [&](const Value& v) { return runtime::toString(v) == first; });
}

std::string GoonManagementSystem::getName(bool male) {
    const auto text = [](const Value& v) { return v.isNull() ? std::string() : runtime::toString(v); };
    const std::string first = text(pick(Value(male ? firstNamesMale : firstNamesFemale), "first names"));
    // The space is added even when a part is empty, so word() can still tell first name and
    // surname apart.
    return first + " " + text(pick(Value(surNames), "surnames"));
}

std::string GoonManagementSystem::getRandomQuote(const std::string& name) {
    if (quotes->items.empty()) parseQuotes();  // used up in this level: the table again
    const Value picked = pick(Value(quotes), "quotes");
    // The list was filled again above if it had run out, so null here means the table itself has
    // no quotes.
    if (picked.isNull()) return "";
    std::string quote = runtime::toString(picked);
    auto& items = quotes->items;
    // The used line leaves the list, so it cannot be drawn again before the list is refilled. This
    // must precede the replacements: the search compares the raw text, and after them it could
    // find nothing, which erase does not allow.
    items.erase(std::find_if(items.begin(), items.end(), [&](const Value& v) { return runtime::toString(v) == quote; }));
    replaceAll(quote, "[NAME]", name);
    // For "Zezi Dovod", "Call me [FIRSTNAME]" becomes "Call me Zezi". The brackets are part of the
    // searched text, so replacing [NAME] does not touch [FIRSTNAME] or [SURNAME].
    replaceAll(quote, "[FIRSTNAME]", word(name, 0));
    replaceAll(quote, "[SURNAME]", word(name, 1));
    return quote;
}

Value GoonManagementSystem::generateVisuals(bool male) {
    // Testing one list is enough, as parseVisuals fills both together.
    if (goonVisualsMale.isNull()) parseVisuals();
    return pick(male ? goonVisualsMale : goonVisualsFemale, "looks");
}

Value GoonManagementSystem::getRandomBaseSkills(double fraction) {
    const Value entry = pickHead(Value(baseSkills), fraction, "base skills");
    // An empty record reads as 0 for each skill, so a candidate can still be built when the table
    // is empty.
    return entry.isNull() ? Value(runtime::newRecord()) : entry;
}

Value GoonManagementSystem::generateStartingItems(double fraction) {
    // The table is read at the first call and kept from then on; removeFromEngine does not clear
    // it.
    if (itemInfo.isNull()) itemInfo = table("startingItems.json");
    const Value kit = pickHead(content::get(itemInfo, "items"), fraction, "starting kits");
    auto result = runtime::newRecord();
    runtime::Record* definitions = game->get_entityDefinitions();
    const Ref<Array> kitItems = arrayOr(content::get(kit, "items"));
    for (const Value& item : kitItems->items) {
        const std::string name = runtime::toString(item);
        // "0" stays for an item without a definition or without item parameters; createItems later
        // takes an amount of 0 as one piece.
        std::string amount = "0";
        const Value definition = definitions ? definitions->get(name) : Value();
        if (definition.isObject()) {
            // The parameters are collected per component class straight from the definition, so
            // the default amount is known without making an entity.
            ecs::ClassMap<Value> parameters;
            Entity::extendComponentDefinition(definition, parameters);
            if (const Value* params = parameters.find(&components::ItemComponent::staticClass()))
                amount = runtime::toString(content::get(*params, "amount"));
        }
        auto entry = runtime::newRecord();
        entry->set("amount", Value(amount));
        // The item name is the key, so a kit that lists the same item twice keeps a single entry.
        result->set(name, Value(entry));
    }
    // The value sits among the item names. createItems and createHireGoonInfo therefore meet
    // "value" as a name too, and pass over it as long as no entity definition is called that.
    result->set("value", content::get(kit, "value"));  // as the kit gives it
    return Value(result);
}

// Needs the skills and inventoryValue to be in the record already, because missing ones count as
// 0. Each skill's share is rounded by itself: a speedSkill of 0.5 with a speedValue of 101 adds
// 51. The base is drawn anew, so two calls on one record can differ.
int GoonManagementSystem::getPrice(const Value& record) {
    const int base = randomWhole(minGoonBasePrice, maxGoonBasePrice);
    return runtime::truncToInt(number(record, "inventoryValue") + base) +
           static_cast<int>(roundHalfUp(number(record, "speedSkill") * speedValue)) +
           static_cast<int>(roundHalfUp(number(record, "accuracySkill") * accuracyValue)) +
           static_cast<int>(roundHalfUp(number(record, "healthSkill") * healthValue));
}

Value GoonManagementSystem::generateNewGoon(bool male) {
    // The tables open up as the crew grows: with no members the fraction is 1/6, with two it is
    // 0.5, and from five members on the whole of each table can be drawn.
    const double fraction = std::min(1.0, (allGoons->length() + 1) / 6.0);
    auto record = runtime::newRecord();
    const std::string name = getName(male);
    record->set("name", Value(name));
    const Value items = generateStartingItems(fraction);
    record->set("inventory", items);
    record->set("inventoryValue", content::get(items, "value"));
    const Value visuals = generateVisuals(male);
    record->set("visuals", visuals);
    // The name is stored beside the full look because spawnGoon finds the look again by name,
    // while the hiring card reads the full entry.
    record->set("visualName", content::get(visuals, "name"));
    const Value skills = getRandomBaseSkills(fraction);
    record->set("speedSkill", Value(number(skills, "speed")));
    record->set("healthSkill", Value(number(skills, "health")));
    // A health skill of 0 gives 8, 0.25 gives 10.5 and so 11, and 1 gives 18. Skills from the
    // table lie between 0 and 1, so the upper bound of 100 is not reached through them.
    const double maxHealth = roundHalfUp(std::max(8.0, std::min(100.0, number(skills, "health") * 10 + 8)));
    record->set("maxHealth", Value(maxHealth));
    record->set("health", Value(maxHealth));
    record->set("accuracySkill", Value(number(skills, "accuracy")));
    record->set("quote", Value(getRandomQuote(name)));
    // The price comes last because it is worked out from the inventory value and the three skills
    // set above.
    record->set("price", Value(getPrice(Value(record))));
    return Value(record);
}

void GoonManagementSystem::createStartingGoons() {
    if (!saves()) return;
    te::GameState* state = game->get_gameState();
    const bool demo = state && state->get_isDemo();
    Value crew = uniqueGoons;
    if (demo) {
        // In a demo the crew depends on the scene: its class name is looked up among the demo
        // levels, and a scene not listed there leaves the crew null.
        const runtime::Object* scene = game->get_currentSceneObject();
        const std::string sceneClass = scene && scene->getClass() ? scene->getClass()->name() : "";
        const auto& levels = state->get_demoLevels();
        const auto at = std::find(levels.begin(), levels.end(), sceneClass);
        crew = at == levels.end() ? Value() : content::at(Value(demoGoons), static_cast<int>(at - levels.begin()));
    }
    for (const std::string& name : runtime::fieldNames(crew)) {
        // The order matters, since nodeAdded uses a spawner's goonIndex as a position in this
        // list. The two names tested below are put at the front and at position 1; min() turns
        // that into 0 while the list is empty.
        auto& names = allGoons->items;
        if (!demo && name == "Zezi Dovod")
            names.insert(names.begin(), Value(name));
        else if (!demo && name == "Duzidoz Dovod")
            names.insert(names.begin() + std::min<std::size_t>(1, names.size()), Value(name));
        else
            names.push_back(Value(name));
        const Value record = content::get(crew, name);
        // The table holds the name as a key, and saveGoonByData is given the record alone, so the
        // name has to be written into it first.
        if (auto* r = record.as<Record>()) r->set("name", Value(name));
        saves()->saveGoonByData(record);
    }
}

// ---- spawning --------------------------------------------------------------------------------

bool GoonManagementSystem::sceneSpawnsSavedCrew() const {
    te::GameState* state = game->get_gameState();
    // A demo takes this branch whatever the level's own entry says.
    if (state && state->get_isDemo()) return true;
    // The hideout and the two tutorials: the scenes whose getaway writes the save.
    const ProgressLevel* level = progressLevelOf(game);
    // A scene without a level entry counts as one that does not spawn the saved crew.
    return level && level->writesSaveOnGetaway();
}

void GoonManagementSystem::nodeAdded(GoonSpawnNode* node) {
    // Runs before the index is used, so on a first start the spawner already finds the starting
    // crew in the list.
    if (allGoons->length() == 0) createStartingGoons();
    const int index = node->spawner->goonIndex;
    const geom::Vec2 at = node->transform->get_position();
    const double rotation = node->transform->get_rotation();
    // A heist entered without a crew chosen in the hideout (the first one, straight from the
    // jail's map) takes the saved crew: with no one to spawn it would fail at once.
    const bool savedCrew = sceneSpawnsSavedCrew() || missionGoons.empty();
    // If the index lies beyond the saved crew, the test falls through to the chosen names below.
    if (savedCrew && index >= 0 && index < allGoons->length()) {
        spawnGoon(runtime::toString(allGoons->get(index)), at.x, at.y, rotation);
        // In a hideout this drops an earlier choice. In a heist without a choice the list is empty
        // anyway and stays so, which lets the next spawner take the saved crew as well.
        missionGoons.clear();
    } else if (index >= 0 && index < static_cast<int>(missionGoons.size())) {
        // With two names chosen, spawners 0 and 1 place them in the order in which they got into
        // the car, and spawner 2 places no one.
        spawnGoon(missionGoons[static_cast<std::size_t>(index)], at.x, at.y, rotation);
    }
    // Added whether or not the index matched a crew member.
    node->entity->add(te::core::GarbageComponent::reusableInstance());
}

// Returns null when the base definition is missing. The pointer handed back does not own the
// entity; the local reference ends here and the engine holds it from then on.
Entity* GoonManagementSystem::spawnGoon(const std::string& name, double x, double y, double rotation) {
    Ref<Entity> goon = createFrom("goonBase", nullptr);
    if (!goon) return nullptr;
    auto& info = ensure<components::CharacterInfoComponent>(*goon);
    auto& health = ensure<te::game::HealthComponent>(*goon);
    auto& spriter = ensure<te::spriter::SpriterComponent>(*goon);
    auto& inventory = ensure<components::InventoryComponent>(*goon);
    Value record = saves() ? saves()->loadGoon(name) : Value(runtime::newRecord());
    // A record without a visualName counts as absent and a generated one takes its place. Just the
    // gender follows from the requested name, and the entity still bears that name, not the
    // generated one.
    if (runtime::toString(content::get(record, "visualName")).empty() || content::get(record, "visualName").isNull())
        record = generateNewGoon(isMale(name));
    Record& r = *record.as<Record>();
    // An entity from the pool may still carry the items of its last use, so it is emptied before
    // createItems fills it.
    inventory.removeAllItems();
    createItems(record, *goon);
    info.set_name(name);
    // Zero or missing becomes 5. This has to be settled before the next check, which copies it
    // into a health of 0: a record with neither value starts at 5 of 5.
    if (number(record, "maxHealth") == 0) r.set("maxHealth", Value(5));
    health.maxHealth = number(record, "maxHealth");
    if (number(record, "health") == 0) r.set("health", r.get("maxHealth"));
    health.set_currentHealth(number(record, "health"));
    // Clamped again, because a saved record has not gone through parseBaseSkills.
    info.health = clamp01(r.get("healthSkill"));
    info.quote = runtime::toString(content::get(record, "quote"));
    info.accuracy = clamp01(r.get("accuracySkill"));
    info.speed = clamp01(r.get("speedSkill"));
    if (auto* steering = goon->get<te::steering::SteeringComponent>())
        for (const char* mode : {"walk", "run"}) {
            const auto it = steering->modes.find(mode);
            // A character that lacks one of the two modes keeps the rest of its steering as it is.
            if (it == steering->modes.end()) continue;
            if (!r.has("speedSkill")) r.set("speedSkill", Value(0));
            // A copy: the component may share the default modes with every other character.
            const auto& m = *it->second;
            // The speed skill adds up to 5: with a maxSpeed of 10 and a skill of 0.5 the new limit
            // is 12.5. info.speed must be set before this point.
            it->second = runtime::make<te::steering::MovementModeDefinition>(m.maxSpeed + info.speed * 5,
                                                                              m.maxAngularSpeed, m.stepInterval);
        }
    info.visuals = getVisualData(runtime::toString(r.get("visualName")));
    if (!info.visuals.isNull()) {
        // The character map bears the same name as the look, and it replaces the whole default
        // list.
        spriter.defaultCharMaps = {runtime::toString(content::get(info.visuals, "name"))};
        if (const Value suffix = content::get(info.visuals, "animationSuffix"); !suffix.isNull())
            spriter.animationSuffix = runtime::toString(suffix);
    }  // else the look of "goonBase" stays
    info.isMale = isMale(name);
    auto& transform = ensureTransform(*goon);
    // Place, health, items and look are all set before addEntity, so systems that react to the new
    // entity find it complete.
    transform.positionFromValues(x, y);
    transform.set_rotation(rotation);
    engine->addEntity(goon.get());
    return goon.get();
}

// The record's items: at most the inventory's `maxSize` entities, ordered by "inventoryOrder"
// and then in creation order. A name that gives no item definition is skipped (traced).
void GoonManagementSystem::createItems(const Value& record, Entity& goon) {
    auto& inventory = *goon.get<components::InventoryComponent>();
    runtime::Record* definitions = game->get_entityDefinitions();
    std::vector<Ref<Entity>> made;
    const Value items = content::get(record, "inventory");
    for (const std::string& name : runtime::fieldNames(items)) {
        const Value amount = content::get(content::get(items, name), "amount");
        int count = runtime::toInt(amount);
        // A missing amount and the "0" written by generateStartingItems both mean one piece.
        if (count == 0) count = 1;
        const Value definition = definitions ? definitions->get(name) : Value();
        // The limit counts entities across all names, so a full stack takes one place, just like a
        // single item.
        while (count > 0 && static_cast<int>(made.size()) < inventory.maxSize) {
            if (!definition.isObject()) {
                --count;
                continue;
            }
            Ref<Entity> item = Entity::create(definition, nullptr, true);
            auto* data = item->get<components::ItemComponent>();
            if (!data) {
                warn("the crew record of " + runtime::toString(content::get(record, "name")) + " names \"" + name +
                          "\", which is no item; it is skipped");
                break;
            }
            // Items meant for one level are not made again from the record.
            if (data->removeAfterLevel) break;
            // A count of 50 with a maxStack of 20 gives stacks of 20, 20 and 10, while 3 of an
            // item that does not stack give three entities. The lower bound of 1 makes count fall
            // in each round, so the loop ends even with a maxStack of 0.
            const int units = data->stackable ? std::max(1, std::min(count, data->maxStack)) : 1;
            if (data->stackable) data->amount = units;
            count -= units;
            made.push_back(item);
        }
    }
    std::string order = runtime::toString(content::get(record, "inventoryOrder"));
    // The test is on the value itself, so the text form of a missing field cannot be taken for an
    // item name.
    if (content::get(record, "inventoryOrder").isNull()) order.clear();
    for (std::size_t from = 0; from < order.size();) {
        // For "knife,gun" the first comma is at 5, so the next name starts at 6. The last name has
        // no comma and ends at the string's size, and the start then moves past it and ends the
        // loop.
        const std::size_t comma = std::min(order.find(',', from), order.size());
        const std::string name = order.substr(from, comma - from);
        from = comma + 1;
        const auto it = std::find_if(made.begin(), made.end(), [&](const Ref<Entity>& e) {
            return e && runtime::toString(content::get(e->definition(), "definitionVarName")) == name;
        });
        // Each listed name takes one entity, so a name given twice orders two of them; a name with
        // none left is passed over.
        if (it == made.end()) continue;
        inventory.addItem(it->get());
        *it = nullptr;
    }
    for (const Ref<Entity>& item : made)
        if (item) inventory.addItem(item.get());
}

void GoonManagementSystem::saveAllGoons() {
    if (!saves() || !engine) return;
    // The shared pointer keeps the node list alive for the whole loop.
    const std::shared_ptr<ecs::core::NodeList> characters = engine->getNodeList(GoonNode::nodeClass());
    for (GoonNode* node : ecs::core::NodesOf<GoonNode>(*characters)) {
        auto* team = node->entity->get<te::game::TeamComponent>();
        // Other characters can match the same node, so the team name decides who belongs in the
        // save.
        if (team && team->name == "goons") saves()->saveGoon(node);
    }
}

void GoonManagementSystem::enteredCar(Entity* entity) {
    const ProgressLevel* level = progressLevelOf(game);
    auto* info = entity ? entity->get<components::CharacterInfoComponent>() : nullptr;
    // Names are gathered just in the hideout, whereas the save below is made in any level.
    if (level && level->isHideout() && info) {
        const std::string name = runtime::toString(info->get_name());
        // Someone who leaves the car and gets in again is not listed twice, and keeps the first
        // position.
        if (std::find(missionGoons.begin(), missionGoons.end(), name) == missionGoons.end()) missionGoons.push_back(name);
    }
    if (saves()) saves()->saveGoonByEntity(entity);
}

void GoonManagementSystem::carUnloaded() {
    const ProgressLevel* level = progressLevelOf(game);
    // Unloading in the hideout cancels the whole choice; those who are to come along must get in
    // again.
    if (level && level->isHideout()) missionGoons.clear();
}

// Only a crew member's death removes a record: other characters draw their names from the
// same tables, and a guard of a crew member's name must not delete that member.
void GoonManagementSystem::characterDied(Entity* entity) {
    auto* info = entity ? entity->get<components::CharacterInfoComponent>() : nullptr;
    auto* team = entity ? entity->get<te::game::TeamComponent>() : nullptr;
    if (info && team && team->name == "goons" && saves()) saves()->removeGoon(runtime::toString(info->get_name()));
    // Fetched after the removal so the dead member is gone from it. The length of this list also
    // steers how good new candidates can be.
    if (saves()) allGoons = saves()->getAllGoons();
}

// ---- the hiring screen -----------------------------------------------------------------------

Ref<Entity> GoonManagementSystem::createFrom(const std::string& name, Entity* parent) {
    // The entity is not in the engine yet: callers finish setting it up and then add it. They must
    // also expect null when the definition is missing.
    runtime::Record* definitions = game->get_entityDefinitions();
    const Value definition = definitions ? definitions->get(name) : Value();
    if (!definition.isObject()) {
        warn("the entity definition \"" + name + "\" is missing; nothing is made of it");
        return nullptr;
    }
    Ref<Entity> made = Entity::create(definition, parent, true);
    // A pooled entity comes back with the parent it was last given (none once it left the
    // engine), not the one asked for now: a card's marker or icon would stand off the card.
    if (made->parent() != parent) made->set_parent(parent);
    return made;
}

Value GoonManagementSystem::clickHandler(void (GoonManagementSystem::*method)(Entity*)) {
    // A weak pointer is used on purpose of the check below: a shared one inside the callback would
    // keep the token alive, and the test could not fail.
    std::weak_ptr<int> alive = alive_;
    return Value(runtime::newFunction([this, alive, method](runtime::Args a) {
        // The token is tested before this is touched, so a callback that outlives the system or
        // its stay in the engine does nothing. The argument may be no entity, in which case the
        // method receives null.
        if (!alive.expired()) (this->*method)(runtime::argAt(a, 0).as<Entity>());
        return Value();
    }));
}

bool GoonManagementSystem::anyoneAffordable() {
    const int money = saves() ? saves()->get_totalLoot() : 0;
    for (const Value& candidate : hirableGoons->items)
        if (roundHalfUp(number(candidate, "price")) <= money) return true;
    // With no candidates at all the answer is yes, so accepting an empty selection is not met with
    // the message about money.
    return hirableGoons->length() == 0;
}

int GoonManagementSystem::get_totalCost() {
    int total = 0;
    // Each index must still point into hirableGoons, which is why acceptHireClicked clears the
    // selection right after it erases candidates.
    for (int i : selectedForHire) total += static_cast<int>(roundHalfUp(number(hirableGoons->get(i), "price")));
    return total;
}

void GoonManagementSystem::keyDownListener(const platform::StageEvent& event) {
    const ProgressLevel* level = progressLevelOf(game);
    // The keys work in the hideout and nowhere else.
    if (!level || !level->isHideout()) return;
    if (event.keyCode == platform::Keyboard::ESCAPE)
        closeHireScreen();
    else if (event.keyCode == platform::Keyboard::letter('H') && hireScreen && hireScreen->alive)
        closeHireScreen();
    else if (event.keyCode == platform::Keyboard::letter('H'))
        hireClicked();
}

void GoonManagementSystem::hireClicked() {
    // A second click while the screen is open must not add it to the engine or to the open menus
    // twice.
    if (hireScreen && hireScreen->alive) return;
    if (!hireScreen) hireScreen = createFrom("hireScreen", engine->getEntityByName("veskerHUD"));
    if (!hireScreen) return;
    engine->addEntity(hireScreen.get());
    // Paired with removeMenuOpen in closeHireScreen.
    game->addMenuOpen(Value(hireScreen));
    while (hirableGoons->length() < kHireCandidates) hirableGoons->push(generateNewGoon(getRandomGender()));
    // Candidates outlast the closing of the screen and just the gaps left by hired ones are
    // filled, so reopening shows the others again. Cards are rebuilt, and stopping at the first
    // failure keeps card i and candidate i together.
    for (int i = hirableGoonsInfoEnt->length(); i < hirableGoons->length(); ++i) {
        Ref<Entity> card = createHireGoonInfo(hirableGoons->get(i), i);
        if (!card) break;
        hirableGoonsInfoEnt->push(Value(card));
        card->set_parent(hireScreen.get());
        engine->addEntity(card.get());
    }
    const geom::Vec2 size = screenSize(engine);
    // The screen starts one height below its resting place: with a height of 600 it slides from y
    // 900 to y 300 while x stays at the centre.
    if (auto* t = hireScreen->get<te::core::TransformComponent>()) t->positionFromValues(size.x * 0.5, size.y * 1.5);
    if (auto* tween = hireScreen->get<te::core::TweenerComponent>()) {
        auto from = runtime::newRecord(), to = runtime::newRecord();
        from->set("x", Value(size.x * 0.5));
        from->set("y", Value(size.y * 1.5));
        to->set("x", Value(size.x * 0.5));
        to->set("y", Value(size.y * 0.5));
        tween->set_values(Value(runtime::newArray({Value(from), Value(to)})));
        tween->reset(0);
    }
    // The buttons are looked up in the engine by name, so this must follow adding the screen. The
    // callbacks are set at each opening.
    for (const auto& [name, method] : {std::pair{"AcceptHire", &GoonManagementSystem::acceptHireClicked},
                                       std::pair{"CancelHire", &GoonManagementSystem::closeHireScreen}}) {
        Entity* button = engine->getEntityByName(name);
        if (auto* clickable = button ? button->get<te::control::ClickableComponent>() : nullptr)
            clickable->callback = clickHandler(method);
    }
}

Ref<Entity> GoonManagementSystem::createHireGoonInfo(const Value& candidate, int index) {
    Ref<Entity> card = createFrom("charInfo", nullptr);
    if (!card) return nullptr;
    // Cards stand 160 apart, starting at -100: index 0 is at -100, 1 at 60 and 2 at 220.
    ensureTransform(*card).positionFromValues(0, 160.0 * index - 100);
    const Value visuals = content::get(candidate, "visuals");
    for (const Ref<Entity>& c : card->children()) {
        const std::string name = c->name ? *c->name : "";
        if (name == "goonName") setText(c.get(), runtime::toString(content::get(candidate, "name")));
        if (name == "goonPrice") setText(c.get(), "$" + runtime::toString(content::get(candidate, "price")));
        if (name == "goonQuote") setText(c.get(), "Quote: \"" + runtime::toString(content::get(candidate, "quote")) + "\"");
        if (auto* sprite = name == "goonMugShot" ? c->get<te::rendering::SpriteComponent>() : nullptr) {
            sprite->sheet = runtime::toString(content::get(visuals, "mugSheet"));
            sprite->set_name(runtime::toString(content::get(visuals, "mugName")));
        }
    }
    Entity* stats = firstTagged(card.get(), "goonStats");
    for (const auto& [skill, group, star] : {std::tuple{"accuracySkill", "goonAccuracy", "goonAccuracyStar"},
                                             std::tuple{"healthSkill", "goonHealth", "goonHealthStar"},
                                             std::tuple{"speedSkill", "goonSpeed", "goonSpeedStar"}}) {
        // A skill of 0.5 gives 1.5 and so two stars, and 1 gives three. Stars above the count are
        // left as the definition shows them.
        const int stars = static_cast<int>(roundHalfUp(number(candidate, skill) * 3));
        Entity* groupEntity = firstTagged(stats, group);
        for (int n = 1; n <= std::min(stars, 3); ++n)
            if (Entity* s = firstTagged(groupEntity, star + std::to_string(n)))
                if (auto* sprite = s->get<te::rendering::SpriteComponent>()) sprite->set_alpha(1);
    }
    runtime::Record* definitions = game->get_entityDefinitions();
    int k = 0;
    for (const std::string& item : runtime::fieldNames(content::get(candidate, "inventory"))) {
        const Value definition = definitions ? definitions->get(item) : Value();
        // Bare fists are not shown, and names without a definition, such as the kit's "value",
        // drop out here.
        if (item == "fistItem" || !definition.isObject()) continue;
        ecs::ClassMap<Value> parameters;
        Entity::extendComponentDefinition(definition, parameters);
        if (!parameters.find(&te::rendering::SpriteComponent::staticClass())) continue;
        const Value* itemParams = parameters.find(&components::ItemComponent::staticClass());
        Ref<Entity> icon = createFrom("hireItemIcon", card.get());
        if (!icon) break;
        if (auto* sprite = icon->get<te::rendering::SpriteComponent>())
            sprite->set_name(itemParams ? runtime::toString(content::get(*itemParams, "inventorySpriteName")) : "");
        auto& t = ensureTransform(*icon);
        // The icon's own position is the start of the row, and each further icon stands 40 to the
        // right. k counts the icons made, so skipped items leave no gap.
        t.localPositionFromValues(t.get_localPosition().x + 40.0 * k, t.get_localPosition().y);
        engine->addEntity(icon.get());
        ++k;
    }
    if (auto* clickable = card->get<te::control::ClickableComponent>()) {
        clickable->callback = clickHandler(&GoonManagementSystem::goonHireInfoClicked);
        clickable->secondaryCallback = clickHandler(&GoonManagementSystem::goonHireInfoSecClicked);
    }
    return card;
}

// The position of the card is also the index of its candidate in hirableGoons; -1 means the card
// is not on the current screen.
int GoonManagementSystem::cardIndex(Entity* card) const {
    const auto& cards = hirableGoonsInfoEnt->items;
    const auto it = std::find_if(cards.begin(), cards.end(), [&](const Value& v) { return v.as<Entity>() == card; });
    return it == cards.end() ? -1 : static_cast<int>(it - cards.begin());
}

// The message is passed by reference, so the entity made here is kept in the member and shown
// again next time.
void GoonManagementSystem::showMessage(Ref<Entity>& message, const char* definitionName) {
    if (!message) message = createFrom(definitionName, nullptr);
    if (!message) return;
    // One that is still showing is not added twice, but its tween starts over below.
    if (!message->alive) engine->addEntity(message.get());
    const geom::Vec2 size = screenSize(engine);
    if (auto* t = message->get<te::core::TransformComponent>()) t->positionFromValues(size.x * 0.5, size.y * 0.5);
    if (auto* tween = message->get<te::core::TweenerComponent>()) tween->reset(0);
}

void GoonManagementSystem::goonHireInfoClicked(Entity* card) {
    if (!card) return;
    bool select = true, affordable = true;
    // The loop runs over a copy because removing a child entity can change the card's own list.
    for (const Ref<Entity>& c : std::vector<Ref<Entity>>(card->children())) {
        if (!c->name) continue;
        // The marker on the card tells its state: a selected card is being deselected, while one
        // marked as rejected loses that mark and goes on to be selected.
        if (*c->name == "HireSelected") {
            engine->removeEntity(c.get());
            select = false;
            break;
        }
        if (*c->name == "HireDeselected") {
            engine->removeEntity(c.get());
            break;
        }
    }
    const int i = cardIndex(card);
    if (select && i >= 0) {
        const int price = static_cast<int>(roundHalfUp(number(hirableGoons->get(i), "price")));
        // The card is not in the selection yet, so its price is added: with 300 selected, a price
        // of 200 and 450 in cash, it is refused.
        if (get_totalCost() + price > (saves() ? saves()->get_totalLoot() : 0)) {
            affordable = false;
            showMessage(outOfCash, "UIOutOfCash");
        }
    }
    if (select && affordable && i >= 0) {
        // The index and the marker must change together, because the next click reads the marker
        // and the total cost reads the index.
        selectedForHire.push_back(i);
        if (Ref<Entity> marker = createFrom("hireSelected", card)) engine->addEntity(marker.get());
    } else if (const auto at = std::find(selectedForHire.begin(), selectedForHire.end(), i); at != selectedForHire.end()) {
        // Reached when a selected card is clicked again. A refused card also gets to the search,
        // but is not in the list, so nothing is erased.
        selectedForHire.erase(at);
    }
}

void GoonManagementSystem::goonHireInfoSecClicked(Entity* card) {
    if (!card) return;
    // The secondary click switches the rejected mark: a plain or selected card gets it, and a card
    // that has it returns to plain.
    bool marker = true;
    for (const Ref<Entity>& c : std::vector<Ref<Entity>>(card->children())) {
        if (!c->name) continue;
        if (*c->name == "HireSelected") {
            engine->removeEntity(c.get());
            break;
        }
        if (*c->name == "HireDeselected") {
            engine->removeEntity(c.get());
            marker = false;
            break;
        }
    }
    const int i = cardIndex(card);
    // Rejecting a selected candidate also takes it out of the total cost.
    if (const auto at = std::find(selectedForHire.begin(), selectedForHire.end(), i); i >= 0 && at != selectedForHire.end())
        selectedForHire.erase(at);
    if (!marker) return;
    if (Ref<Entity> m = createFrom("hireDeselected", card)) engine->addEntity(m.get());
}

void GoonManagementSystem::acceptHireClicked(Entity* button) {
    if (!saves()) return;
    // The limit itself is allowed: with a limit of 6, four members and two selected pass, three do
    // not. The screen stays open so the selection can be changed.
    if (saves()->get_totalGoons() + static_cast<int>(selectedForHire.size()) > maxAvailableGoons) {
        showMessage(tooManyGoons, "UITooManyGoons");
        return;
    }
    // The money is checked again: the store may have spent some since the selection. With no
    // one selected, a crew whose money covers no candidate is told so too, instead of the
    // screen closing as if someone had been hired.
    if (get_totalCost() > saves()->get_totalLoot() || (selectedForHire.empty() && !anyoneAffordable())) {
        showMessage(outOfCash, "UIOutOfCash");
        return;
    }
    // The cost is taken while the selection is still complete; after it is cleared the total would
    // be 0.
    saves()->set_totalLoot(saves()->get_totalLoot() - get_totalCost());
    std::vector<Value> hired;
    double offset = 0;
    for (int i : selectedForHire) {
        const Value candidate = hirableGoons->get(i);
        const std::string name = runtime::toString(content::get(candidate, "name"));
        // Saved before spawning, because spawnGoon reads the record back by name and would
        // otherwise generate a different one.
        saves()->saveGoonByData(candidate);
        spawnGoon(name, spawnPosX + offset, spawnPosY, 0);
        // The new members stand 1.25 apart, at offsets 0, 1.25 and 2.5, so they do not appear on
        // one spot.
        offset += 1.25;
        // Collected first and erased after the loop, since erasing here would shift the indices
        // still to come in selectedForHire.
        hired.push_back(candidate);
    }
    auto& candidates = hirableGoons->items;
    std::erase_if(candidates, [&](const Value& c) {
        // Records are compared by identity, so another candidate who happens to have the same name
        // stays on offer.
        return std::any_of(hired.begin(), hired.end(), [&](const Value& h) { return h.as<Record>() == c.as<Record>(); });
    });
    selectedForHire.clear();
    // The cards no longer line up with the shortened candidate list, and closing the screen
    // discards them.
    closeHireScreen(button);
    saves()->writeSave = true;
    auto* achievements = engine->getSystem<AchievementSystem>();
    if (!achievements) return;
    if (saves()->get_totalGoons() == 6) achievements->setAchievement("YOUR_POSSE");
    std::set<std::string> surnames;
    const Ref<Array> saved = saves()->getAllGoons();
    for (const Value& name : saved->items) {
        const std::string surname = word(runtime::toString(name), 1);
        // insert() reports false for a surname seen before, so two members who share one earn the
        // achievement. "Dovod" is left out, as two of the starting crew bear it.
        if (!surnames.insert(surname).second && surname != "Dovod") {
            achievements->setAchievement("FAMILY_BUSINESS");
            break;
        }
    }
}

void GoonManagementSystem::closeHireScreen(Entity*) {
    if (hireScreen && hireScreen->alive) {
        // Cards are removed ahead of the screen they hang on; the candidates behind them stay in
        // hirableGoons for the next opening.
        for (const Value& card : hirableGoonsInfoEnt->items)
            if (auto* e = card.as<Entity>(); e && e->alive) engine->removeEntity(e);
        hirableGoonsInfoEnt = runtime::newArray();
        engine->removeEntity(hireScreen.get());
        game->removeMenuOpen(Value(hireScreen));
        if (outOfCash && outOfCash->alive) engine->removeEntity(outOfCash.get());
        outOfCash = nullptr;
        // The selection belongs to the cards just removed, so it must not carry over to the next
        // opening.
        selectedForHire.clear();
    }
    // Cleared even when the screen had already left the engine, so the next hireClicked makes a
    // new one.
    hireScreen = nullptr;
}

}  // namespace vesker::systems
