/*
 * Brings the crew system into an engine and out of it again, and supplies the helpers the crew
 * sources use to read loosely typed content. Joining loads the tables and the saved crew and then
 * connects the signals. Leaving has to undo each connection, because the signals and the key
 * listener call back into this object. In between, the frame update only turns the saveGoons flag
 * into a save. The helpers turn malformed values into empty arrays, zeros or null, so a caller has
 * to handle those results rather than errors.
 */
#include "heist/progression/GoonManagementSystem.h"

#include <algorithm>
#include <string>

#include "ecs/core/Engine.h"
#include "engine/game/RulesSeams.h"
#include "engine/services/GameServices.h"
#include "engine/services/GameState.h"
#include "heist/mechanics/GoonNode.h"
#include "heist/mechanics/VehicleSystem.h"
#include "heist/progression/GoonSupport.h"
#include "heist/progression/Package.h"
#include "heist/progression/SaveSystem.h"
#include "heist/rules/DamageSystem.h"
#include "runtime/Content.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
#include "util/MathUtils.h"

namespace vesker::systems {

using namespace goons;  // the names the crew management's files share

// nodeAdded reads both components without a null check, so an entity has to carry both to count as
// a spawn point.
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

namespace goons {

// The whole number nearest to a draw between a and b, halves up.
int randomWhole(double a, double b) {
    // Rounding leaves the two end values half the width of the inner ones: between 0 and 2, draws
    // below 0.5 give 0, those from 0.5 up to 1.5 give 1, and the rest give 2.
    return static_cast<int>(roundHalfUp(tarnwick::util::MathUtils::randomBetween(a, b)));
}

// An existing array is shared, not copied, so changes made through the result reach the source;
// any other value yields a fresh empty array.
Ref<Array> arrayOr(const Value& v) {
    if (Array* a = content::array(v)) return Ref<Array>(a);
    return runtime::newArray();
}

// Index 0 gives the text before the first space, or the whole name without one; any other index
// gives the second word, so "Ann Van Dam" with 1 gives "Van".
std::string word(const std::string& name, int index) {
    const std::size_t space = name.find(' ');
    if (index == 0) return name.substr(0, space);
    // When no second space follows, the computed length is huge and substr cuts it at the end of
    // the string.
    return space == std::string::npos ? std::string() : name.substr(space + 1, name.find(' ', space + 1) - space - 1);
}

double clamp01(const Value& v) { return std::clamp(v.isNumber() ? v.asNumber() : 0.0, 0.0, 1.0); }

// A field that is not a number reads as 0, so callers cannot tell it from a stored 0.
double number(const Value& record, std::string_view key) {
    const Value v = content::get(record, key);
    return v.isNumber() ? v.asNumber() : 0.0;
}

}  // namespace goons

namespace {

// A random entry of the list, or null when it is empty.
Value randomEntry(const Value& list) {
    const int n = content::length(list);
    if (n == 0) return {};
    return content::at(list, std::clamp(randomWhole(0, n - 1), 0, n - 1));
}

// The entry at a random index between 0 and (n − 1) × fraction rounded: the head of the table.
Value headEntry(const Value& list, double fraction) {
    const int n = content::length(list);
    if (n == 0) return {};
    // With 9 entries and a fraction of 0.5 the top index is 4, so the draw covers the first five;
    // a fraction of 0 leaves only the first entry.
    const int top = static_cast<int>(roundHalfUp((n - 1) * fraction));
    // The clamp keeps the index inside the list even for a fraction outside 0 to 1.
    return content::at(list, std::clamp(randomWhole(0, top), 0, n - 1));
}

}  // namespace

// ---- engine ----------------------------------------------------------------------------------

void GoonManagementSystem::addToEngine(ecs::core::Engine& e, te::GameServices* g, platform::DisplayObjectContainer* c) {
    // Cleared before the base class attaches, so places that nodeAdded records during that step
    // are kept.
    spawnPlaces_.clear();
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
    saveSystem = e.getSystem<SaveSystem>();
    vehicle = e.getSystem<VehicleSystem>();
    // Without a save system the empty array set above stays, so allGoons is never a null reference
    // here.
    if (saveSystem) allGoons = saveSystem->getAllGoons();
    // Has to follow the vehicle lookup, since subscribe uses the member and skips its signals
    // while it is null.
    subscribe(true);
    stage_ = g ? g->get_mainStage() : nullptr;
    if (stage_)
        keyListener_ = stage_->addEventListener(platform::events::KEY_DOWN,
                                                [this](const platform::StageEvent& ev) { keyDownListener(ev); });
}

void GoonManagementSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    firstNamesMale = runtime::newArray();
    firstNamesFemale = runtime::newArray();
    surNames = runtime::newArray();
    goonVisualsMale = goonVisualsFemale = Value();
    // Replaced rather than emptied, as the old array may be shared with the save system.
    // missionGoons is left alone on purpose: the crew that boarded in the hideout must still be
    // there when the heist's spawn points ask for it.
    allGoons = runtime::newArray();
    vehicle = e.getSystem<VehicleSystem>();  // looked up again: it may have left first
    // Runs before vehicle is reset, or the three vehicle signals would keep their handlers.
    subscribe(false);
    vehicle = nullptr;
    saveSystem = nullptr;
    if (stage_) stage_->removeEventListener(platform::events::KEY_DOWN, keyListener_);
    stage_ = nullptr;
    for (Ref<Entity>* message : {&tooManyGoons, &outOfCash}) {
        // A message that is no longer alive only has its reference dropped.
        if (*message && (*message)->alive) e.removeEntity(message->get());
        *message = nullptr;
    }
    alive_ = std::make_shared<int>(0);  // handlers left on pooled cards do nothing now
}

// The two branches must list the same handlers. Systems that are absent are skipped, so a level
// without a vehicle or HUD still works.
void GoonManagementSystem::subscribe(bool on) {
    auto* damage = engine->getSystem<rules::DamageSystem>();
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

void GoonManagementSystem::update(double time) {
    ListIteratingSystemOf::update(time);
    // Requests raised between two updates collapse into one save of the whole crew.
    if (!saveGoons) return;
    saveAllGoons();
    saveGoons = false;
}

void GoonManagementSystem::warn(const std::string& line) {
    game->firstReport("WARNING: GoonManagementSystem: " + line);
}

// An empty list is reported but still returns null, which the caller has to handle.
Value GoonManagementSystem::pick(const Value& list, const char* what) {
    if (content::length(list) == 0) warn(std::string("the list of ") + what + " is empty");
    return randomEntry(list);
}

Value GoonManagementSystem::pickHead(const Value& list, double fraction, const char* what) {
    if (content::length(list) == 0) warn(std::string("the list of ") + what + " is empty");
    return headEntry(list, fraction);
}

SaveSystem* GoonManagementSystem::saves() {
    // Retried on each call while the pointer is null, so a save system added after this one is
    // still found; callers must check for null.
    if (!saveSystem && engine) saveSystem = engine->getSystem<SaveSystem>();
    return saveSystem;
}

}  // namespace vesker::systems
