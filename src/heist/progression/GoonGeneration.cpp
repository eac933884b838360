// The crew management's generation of new crew members: gender, name, quote, looks, skills,
// starting items and price, and the starting crew.
#include "heist/progression/GoonManagementSystem.h"

#include <algorithm>

#include "engine/services/GameServices.h"
#include "engine/services/GameState.h"
#include "heist/components/ItemComponent.h"
#include "heist/progression/GoonSupport.h"
#include "heist/progression/SaveSystem.h"
#include "runtime/Content.h"
#include "runtime/Random.h"

namespace vesker::systems {

using namespace goons;  // the names the crew management's files share

namespace {

// The search goes on behind the inserted text, so a name that itself contains the placeholder is
// not expanded again. `from` must not be empty, since an empty string is found at every position
// and the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

bool GoonManagementSystem::getRandomGender() {
    // The share of male looks among all looks, worked out once: 6 male and 4 female give 0.6, and
    // a draw below 0.6 makes a man. 0 also means "not worked out yet", so a table without male
    // looks is counted again at each call and the answer stays false.
    if (maleGenderOdds == 0) {
        if (goonVisualsMale.isNull()) parseVisuals();
        const int male = content::length(goonVisualsMale), all = male + content::length(goonVisualsFemale);
        maleGenderOdds = all > 0 ? static_cast<double>(male) / all : 0.0;
    }
    return maleGenderOdds > runtime::random();
}

// Goes by the first word alone, and a first name that stands in both lists counts as male.
bool GoonManagementSystem::isMale(const std::string& name) {
    const std::string first = word(name, 0);
    return std::any_of(firstNamesMale->items.begin(), firstNamesMale->items.end(),
                       [&](const Value& v) { return runtime::toString(v) == first; });
}

// A null pick becomes an empty text while the space stays, so the name keeps its two parts for
// code that takes words 0 and 1 from it.
std::string GoonManagementSystem::getName(bool male) {
    const auto text = [](const Value& v) { return v.isNull() ? std::string() : runtime::toString(v); };
    const std::string first = text(pick(Value(male ? firstNamesMale : firstNamesFemale), "first names"));
    return first + " " + text(pick(Value(surNames), "surnames"));
}

// A quote leaves the list once it is used, so it does not come back until the list runs out and is
// parsed again.
std::string GoonManagementSystem::getRandomQuote(const std::string& name) {
    if (quotes->items.empty()) parseQuotes();  // used up in this level: the table again
    const Value picked = pick(Value(quotes), "quotes");
    if (picked.isNull()) return "";
    std::string quote = runtime::toString(picked);
    auto& items = quotes->items;
    // Must come before the placeholders are filled in, since the finished text would no longer
    // equal its entry. The pick came from this same list, so the search finds an entry and `erase`
    // gets a valid position.
    items.erase(std::find_if(items.begin(), items.end(), [&](const Value& v) { return runtime::toString(v) == quote; }));
    replaceAll(quote, "[NAME]", name);
    replaceAll(quote, "[FIRSTNAME]", word(name, 0));
    replaceAll(quote, "[SURNAME]", word(name, 1));
    return quote;
}

Value GoonManagementSystem::generateVisuals(bool male) {
    // The same lazy load as in `getRandomGender`; whichever runs first fills both lists.
    if (goonVisualsMale.isNull()) parseVisuals();
    return pick(male ? goonVisualsMale : goonVisualsFemale, "looks");
}

Value GoonManagementSystem::getRandomBaseSkills(double fraction) {
    const Value entry = pickHead(Value(baseSkills), fraction, "base skills");
    // An empty record in place of null lets the caller read the skills from it without a check of
    // its own.
    return entry.isNull() ? Value(runtime::newRecord()) : entry;
}

// Builds the inventory as a record keyed by item name, so an item listed twice in a kit ends up as
// one entry. Names without an entity definition are kept, with the amount "0".
Value GoonManagementSystem::generateStartingItems(double fraction) {
    if (itemInfo.isNull()) itemInfo = table("startingItems.json");
    const Value kit = pickHead(content::get(itemInfo, "items"), fraction, "starting kits");
    auto result = runtime::newRecord();
    runtime::Record* definitions = game->get_entityDefinitions();
    const Ref<Array> kitItems = arrayOr(content::get(kit, "items"));
    for (const Value& item : kitItems->items) {
        const std::string name = runtime::toString(item);
        std::string amount = "0";
        const Value definition = definitions ? definitions->get(name) : Value();
        if (definition.isObject()) {
            // The definition is first spread into parameters per component class, so that the
            // amount is looked up under the item component and nowhere else.
            ecs::ClassMap<Value> parameters;
            Entity::extendComponentDefinition(definition, parameters);
            // An item that gives no amount holds the component's own 0, and says so: the
            // text "null" would be no number to the save, which would set the file aside.
            if (const Value* params = parameters.find(&components::ItemComponent::staticClass()))
                if (const Value given = content::get(*params, "amount"); !given.isNull()) amount = runtime::toString(given);
        }
        auto entry = runtime::newRecord();
        entry->set(sf::keyOf(&sf::CarriedItem::amount), Value(amount));
        result->set(name, Value(entry));
    }
    // Stands beside the items in the same record, so code that walks the inventory meets this key
    // too. The hiring card passes over names without an entity definition.
    result->set("value", content::get(kit, "value"));  // as the kit gives it
    return Value(result);
}

// Inventory value and skills must already be in the record. The skill parts are rounded one by one
// before they are added: two products of 10.5 count as 11 + 11 = 22, not 21. The random base makes
// two calls for the same record differ, so the result is stored once as the member's price.
int GoonManagementSystem::getPrice(const Value& record) {
    const int base = randomWhole(minGoonBasePrice, maxGoonBasePrice);
    return runtime::truncToInt(number(record, &Crew::inventoryValue) + base) +
           static_cast<int>(roundHalfUp(number(record, &Crew::speedSkill) * speedValue)) +
           static_cast<int>(roundHalfUp(number(record, &Crew::accuracySkill) * accuracyValue)) +
           static_cast<int>(roundHalfUp(number(record, &Crew::healthSkill) * healthValue));
}

Value GoonManagementSystem::generateNewGoon(bool male) {
    // Grows with the crew: no members give 1/6, two give 0.5, and five or more give 1. Starting
    // kit and base skills are both drawn with this fraction.
    const double fraction = std::min(1.0, (allGoons->length() + 1) / 6.0);
    // Key by key in the order the hiring screen has always written them (a hired member's
    // record is stored as it is made here): the draws, and the price of them all last.
    auto record = runtime::newRecord();
    // The key is derived from the record's field, so what is written here and what the save reads
    // use the same spelling.
    const auto put = [&record](auto field, Value v) { record->set(sf::keyOf(field), std::move(v)); };
    const std::string name = getName(male);
    put(&Crew::name, Value(name));
    const Value items = generateStartingItems(fraction);
    put(&Crew::inventory, items);
    // Copied out of the inventory because `getPrice` reads it from the member's own record.
    put(&Crew::inventoryValue, content::get(items, "value"));
    const Value visuals = generateVisuals(male);
    put(&Crew::visuals, visuals);
    put(&Crew::visualName, content::get(visuals, "name"));
    const Value skills = getRandomBaseSkills(fraction);
    put(&Crew::speedSkill, Value(number(skills, "speed")));
    put(&Crew::healthSkill, Value(number(skills, "health")));
    // A health skill of 0.5 gives 5 + 8 = 13 points, 0 gives the minimum of 8, and 9.2 or more
    // stops at 100. A new member starts with full health.
    const double maxHealth = roundHalfUp(std::max(8.0, std::min(100.0, number(skills, "health") * 10 + 8)));
    put(&Crew::maxHealth, Value(maxHealth));
    put(&Crew::health, Value(maxHealth));
    put(&Crew::accuracySkill, Value(number(skills, "accuracy")));
    // Needs the name drawn above, which is written into the quote's placeholders.
    put(&Crew::quote, Value(getRandomQuote(name)));
    put(&Crew::price, Value(getPrice(Value(record))));
    return Value(record);
}

// Takes the crew from `uniqueGoons`, or in the demo from the entry of `demoGoons` at the position
// the current scene's class has among the demo levels. A scene that is not in that list leaves the
// crew null.
void GoonManagementSystem::createStartingGoons() {
    if (!saves()) return;
    te::GameState* state = game->get_gameState();
    const bool demo = state && state->get_isDemo();
    Value crew = uniqueGoons;
    if (demo) {
        const runtime::Object* scene = game->get_currentSceneObject();
        const std::string sceneClass = scene && scene->getClass() ? scene->getClass()->name() : "";
        const auto& levels = state->get_demoLevels();
        const auto at = std::find(levels.begin(), levels.end(), sceneClass);
        crew = at == levels.end() ? Value() : content::at(Value(demoGoons), static_cast<int>(at - levels.begin()));
    }
    for (const std::string& name : runtime::fieldNames(crew)) {
        // The two special names go to the front: a list of A and B becomes Zezi, A, B and then
        // Zezi, Duzidoz, A, B. The `min` keeps the second insertion inside the list when it is
        // still empty. The demo keeps the order of its table.
        auto& names = allGoons->items;
        if (!demo && name == "Zezi Dovod")
            names.insert(names.begin(), Value(name));
        else if (!demo && name == "Duzidoz Dovod")
            names.insert(names.begin() + std::min<std::size_t>(1, names.size()), Value(name));
        else
            names.push_back(Value(name));
        const Value record = content::get(crew, name);
        // The table holds the name only as the key, while the save is handed the record alone, so
        // it is written into the record first. This changes the table's own record.
        if (auto* r = record.as<Record>()) r->set(sf::keyOf(&Crew::name), Value(name));
        saves()->saveGoonByData(record);
    }
}

}  // namespace vesker::systems
