// The crew management's tables: the names, quotes, unique and demo crews, base skills and
// looks read from assets/goons.
#include "heist/progression/GoonManagementSystem.h"

#include <optional>

#include "engine/services/GameServices.h"
#include "engine/services/GameState.h"
#include "heist/progression/GoonSupport.h"
#include "runtime/Assets.h"
#include "runtime/Content.h"
#include "runtime/Json.h"
#include "runtime/Trace.h"
#include "util/ObjectUtils.h"

namespace vesker::systems {

using namespace goons;  // the names the crew management's files share

namespace {

constexpr const char* kFolder = "assets/goons/";

}  // namespace

// Each failure, whether the file is missing, does not parse or holds something other than an
// object, ends in one warning and an empty record. The parse functions can therefore look up keys
// without checking the table first.
Value GoonManagementSystem::table(const char* file) {
    const std::string path = std::string(kFolder) + file;
    const std::optional<std::string> text = runtime::assets::readText(path);
    std::string error = "it cannot be read";
    // Parsing is skipped when no text was read, so the wording set above stays as the reason in
    // the warning.
    const std::optional<Value> parsed = text ? runtime::json::parse(*text, &error) : std::nullopt;
    if (parsed && parsed->as<Record>()) return *parsed;
    warn(path + " is no crew table (" + (parsed ? std::string("not an object") : error) + "); it reads as empty");
    return Value(runtime::newRecord());
}

void GoonManagementSystem::parseNames() {
    const Value names = table("names.json");
    firstNamesMale = arrayOr(content::get(names, "firstNamesMale"));
    firstNamesFemale = arrayOr(content::get(names, "firstNamesFemale"));
    surNames = arrayOr(content::get(names, "surNames"));
}

void GoonManagementSystem::parseQuotes() {
    quotes = arrayOr(tarnwick::util::ObjectUtils::deepCopy(content::get(table("quotes.json"), "quotes")));
}

void GoonManagementSystem::parseUniqueGoons() {
    uniqueGoons = content::get(table("uniqueGoons.json"), "goons");
    // Unlike the lists, this table is kept as a record; anything else under "goons" becomes an
    // empty one.
    if (!uniqueGoons.as<Record>()) uniqueGoons = Value(runtime::newRecord());
}

void GoonManagementSystem::parseDemoGoons() {
    demoGoons = runtime::newArray();
    te::GameState* state = game->get_gameState();
    if (!state) return;
    const Value crews = table("demoGoons.json");
    for (const std::string& level : state->get_demoLevels()) {
        const std::size_t first = level.find('.'), second = level.find('.', first + 1);
        // Only a level name with exactly two dots counts, and the part after the second is the
        // key: "a.b.c" looks up "c", while "a.b" and "a.b.c.d" are skipped. Skipped levels push
        // nothing, so positions here need not match those in the demo level list.
        if (first == std::string::npos || second == std::string::npos || level.find('.', second + 1) != std::string::npos)
            continue;
        demoGoons->push(content::get(crews, level.substr(second + 1)));
    }
}

// Clamps the skills inside the parsed records themselves: 1.4 becomes 1, and a missing or
// non-numeric skill becomes 0.
void GoonManagementSystem::parseBaseSkills() {
    baseSkills = arrayOr(content::get(table("baseSkills.json"), "baseSkills"));
    for (const Value& entry : baseSkills->items)
        if (auto* r = entry.as<Record>())
            for (const char* key : {"speed", "accuracy", "health"}) r->set(key, Value(clamp01(r->get(key))));
}

void GoonManagementSystem::parseVisuals() {
    const std::optional<std::string> text = runtime::assets::readText(std::string(kFolder) + "visuals.json");
    const std::optional<Value> parsed = text ? runtime::json::parse(*text) : std::nullopt;
    if (!parsed || !parsed->as<Record>())
        TRACE("WARNING: GoonManagementSystem: " + std::string(kFolder) + "visuals.json is no crew table; no looks");
    // Both fields end up holding arrays even when the file failed, so the null test in
    // getVisualData does not read it again on each lookup.
    goonVisualsMale = Value(arrayOr(parsed ? content::get(*parsed, "visualsMale") : Value()));
    goonVisualsFemale = Value(arrayOr(parsed ? content::get(*parsed, "visualsFemale") : Value()));
}

Value GoonManagementSystem::getVisualData(const std::string& name) {
    if (goonVisualsMale.isNull() || goonVisualsFemale.isNull()) parseVisuals();
    // The male list is searched first, so a name found in both lists gives the male look.
    for (const Value* list : {&goonVisualsMale, &goonVisualsFemale})
        for (const Value& visual : content::array(*list)->items)
            if (runtime::toString(content::get(visual, "name")) == name) return visual;
    TRACE(kNoVisualLine + name);
    return {};
}

}  // namespace vesker::systems
