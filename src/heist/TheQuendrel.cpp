/*
 * Brings the game up on top of the engine and keeps the player's progress. The constructor sets up
 * analytics and the store client from the settings; gameReadyCallback later loads definitions,
 * sounds, texts and cinematics, registers the scenes and starts the first one. Unlocks and
 * objectives follow one path: read a record from currentSave, change it, and hand the whole record
 * to writeToSave, which only traces when there is no save. The demo walks demoLevels by demoIndex
 * and finds its scenes by class name, so the classes must be registered before it runs.
 */
#include "heist/TheQuendrel.h"

#include "engine/EntityDefinitionsLoader.h"
#include "engine/audio/AudioAssetManager.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/rendering/layers/LayerSettings.h"
#include "heist/Package.h"
#include "heist/TheQuendrelCrashDumper.h"
#include "heist/ai/VeskerMapHandler.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/components/UnlockComponents.h"
#include "heist/control/CommandClasses.h"
#include "heist/game/ReactionClasses.h"
#include "heist/game/UnconsciousSystem.h"
#include "heist/mechanics/UseWeaponOnTargetAINode.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/navigation/EntranceSystem.h"
#include "heist/presentation/AIPlanVisualizationSystem.h"
#include "heist/presentation/ClickableHoverAnimationSystem.h"
#include "heist/presentation/LOSRenderSystem2.h"
#include "heist/presentation/MusicDirectorSystem.h"
#include "heist/presentation/SpeakingSystem.h"
#include "heist/presentation/SpecialActionVisualizationSystem.h"
#include "heist/presentation/UserCommandVisualizationSystem.h"
#include "heist/progression/AchievementSystem.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/progression/ObjectiveSystem.h"
#include "heist/progression/SaveSystem.h"
#include "heist/progression/StoreSystem.h"
#include "heist/progression/SystemsClasses.h"
#include "heist/rules/RulesClasses.h"
#include "heist/scenes/LevelScenes.h"
#include "heist/scenes/MapScene.h"
#include "heist/scenes/ScenesClasses.h"
#include "heist/scenes/SplashScene.h"
#include "heist/tables/ActionDefinitions.h"
#include "heist/tables/CollisionCategoryDefinitions.h"
#include "heist/tables/LayerDefinitions.h"
#include "heist/tables/SpriteSheetDefinitions.h"
#include "heist/ui/UiClasses.h"
// Usage analytics: its sink set up from the settings.
#include "engine/PersistedData.h"
#include "engine/services/SaveFile.h"
#include "heist/ui/Analytics.h"
// The store client: the local one when the settings choose it.
#include "heist/store/StoreClient.h"
#include "platform/Files.h"
#include "runtime/Assets.h"
#include "runtime/Content.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace vesker {

CrashReportingStart::CrashReportingStart() { TheQuendrelCrashDumper::start(); }

QUENDREL_DEFINE_CLASS(TheQuendrel, &tarnwick::engine::Game::staticClass(),
                      [](runtime::ClassBuilder<TheQuendrel>& b) {
                          QUENDREL_FIELDS(b, demoIndex, cinematics);
                          QUENDREL_METHODS(b, get_isDemo, gameReadyCallback, parseCinematics, isThisHalloween,
                                           unlockLevels, startNewSave, toggleHalloween, isDemoOver,
                                           loadNextDemoScene, resetDemo);
                      })

namespace {

// The usage lines go to the storage folder unless the settings switch them off; a visitor id
// made now is kept in the settings.
void configureAnalytics(tarnwick::engine::PersistedData* settings) {
    using ui::Analytics;
    if (!settings) return;
    const runtime::Value kept = settings->get(Analytics::kVisitorSetting);
    Analytics::Settings s =
            Analytics::settingsFrom(settings->get(Analytics::kEnabledSetting), kept, platform::storageDirectory());
    // Writes only when settingsFrom came back with an id other than the stored one, so a start
    // with a kept id leaves this key alone. It has to come before configure, which takes s by
    // move.
    if (!kept.isString() || kept.asString() != s.visitorId)
        settings->set(Analytics::kVisitorSetting, runtime::Value(s.visitorId));
    Analytics::configure(std::move(s));
}

// Achievements and statistics stay inactive unless the setting "storeClient" is "local": then
// they are kept in the store file of the storage folder.
void configureStoreClient(tarnwick::engine::PersistedData* settings) {
    using store::LocalStoreClient;
    // Missing settings give a null Value, which fails the isString test below just as a value of
    // another type does, so no client is installed.
    const runtime::Value choice = settings ? settings->get(LocalStoreClient::kSetting) : runtime::Value();
    if (!choice.isString() || choice.asString() != LocalStoreClient::kSettingValue) return;
    auto file = std::make_shared<tarnwick::engine::PersistedData>();
    file->load(LocalStoreClient::kFileName);
    store::StoreClient::install(std::make_unique<LocalStoreClient>(std::move(file)));
}

}  // namespace

namespace {

namespace sf = tarnwick::engine::savefile;

// What the load-game list shows of each save: its label, its date, money and crew, and
// where Continue leads.
std::vector<std::string> listedSaveKeys() {
    using Save = sf::SaveRecord;
    return {sf::keyText(&Save::date), sf::keyText(&Save::latestLevel), sf::keyText(&Save::loot),
            sf::keyText(&Save::goons), sf::keyText(&Save::playedTutorial)};
}

}  // namespace

// C++ builds the bases before the members, so demoLevels is filled only after Game's constructor
// has returned, and nothing run from that constructor may read it. The lambda captures this at
// that point too, but its call has to wait until the object is complete.
TheQuendrel::TheQuendrel()
    : Game(Options{"vesker", true, [this] { gameReadyCallback(); }, false,
                   listedSaveKeys()}),
      demoLevels{"vesker.scenes.TutorialCarScene", "vesker.scenes.MinimartScene",
                 "vesker.scenes.JewelleryStoreScene"} {
    configureAnalytics(gameData.get());
    configureStoreClient(gameData.get());
    chooseDisplayMode();
}

bool TheQuendrel::get_isDemo() const {
    runtime::Value demo = getArgument("demo");
    return demo.isBool() && demo.asBool();
}

namespace {

using runtime::Record;
using runtime::Value;

constexpr const auto& kUnlockGroups = sf::Unlocks::paramNames;

// The record under the key, or null when the value is no record.
Record* recordAt(const Value& holder, std::string_view key) {
    // The result is a plain pointer, so callers keep the holder in a local while they use it.
    // getUnlocked and unlock dereference it untested, which holds because getUnlocksData has
    // filled the groups first.
    auto* record = holder.as<Record>();
    return record ? record->get(key).as<Record>() : nullptr;
}

// The levels of the city map unlocked together, with the definitions that stand for them.
constexpr std::pair<const char*, const char*> kMapLevels[] = {
        {"Minimart", "minimartPhoto"},
        {"Jewelry Store", "jewelryStorePhoto"},
        {"Warehouse", "warehousePhoto"},
        {"Horseplay", "horseplayPhoto"},
        {"Art Gallery", "artGalleryPhoto"},
        {"Central BB Bank", "centralBBBankPhoto"},
        {"Police Impound", "policeImpoundPhoto"},
        {"Super Fly", "superFlyPhoto"},
        {"Diner", "dinerPhoto"},
        {"Arcade", "arcadePhoto"},
        {"Pier", "arcadePhoto"},  // the pier shares the arcade's photo
        {"Office", "officePhoto"},
        {"Police Station", "policeStationPhoto"},
        {"Pres. Palace", "whiteHousePhoto"},
        {"Casino", "casinoPhoto"},
        {"Fort Access", "fortAccessPhoto"},
        {"Fort Knox", "fortKnoxPhoto"},
};

}  // namespace

runtime::Value TheQuendrel::getUnlocksData() {
    Value data(sf::read(currentSave.get(), &sf::SaveRecord::unlocks));
    if (!data.as<Record>()) data = Value(runtime::newRecord());
    // A group that is missing, or holds something other than a record, is replaced by an empty
    // record: with a good "levels" and a number under "items", "levels" is kept and "items" starts
    // empty.
    for (std::string_view group : kUnlockGroups)
        if (!recordAt(data, group)) data.as<Record>()->set(group, Value(runtime::newRecord()));
    return data;
}

runtime::Value TheQuendrel::getUnlocked(std::string_view name) {
    if (name.empty()) return {};
    const Value data = getUnlocksData();
    // The first group holding the name wins. The entry is returned by value, because the pointer
    // from find should not outlive data.
    for (std::string_view group : kUnlockGroups)
        if (const Value* entry = recordAt(data, group)->find(name)) return *entry;
    return {};
}

void TheQuendrel::unlockLevel(std::string_view name, const Value& definition) { unlock(sf::keyOf(&sf::Unlocks::levels), name, definition); }
void TheQuendrel::unlockItem(std::string_view name, const Value& definition) { unlock(sf::keyOf(&sf::Unlocks::items), name, definition); }

void TheQuendrel::unlockTarget(std::string_view name, const Value& definition) {
    // unlock makes the same test, but it is needed here as well: without it, a target unlocked
    // twice would count twice towards the achievements.
    if (name.empty() || !getUnlocked(name).isNull()) return;
    if (auto* achievements = engine ? engine->getSystem<systems::AchievementSystem>() : nullptr)  // null after exit
        achievements->unlockedItem();
    unlock(sf::keyOf(&sf::Unlocks::targets), name, definition);
}

void TheQuendrel::unlock(std::string_view group, std::string_view name, const Value& definition) {
    // Names are kept unique across the groups, not just within one: if "Bar" is a level already,
    // unlocking an item called "Bar" does nothing.
    if (name.empty() || !getUnlocked(name).isNull()) return;
    // A null definition skips the field lookup and leaves entity as an empty string, so the unlock
    // is still recorded.
    const Value varName = definition.isNull() ? Value() : runtime::getField(definition, "definitionVarName");
    sf::Unlock record;
    record.entity = varName.isNull() ? std::string() : runtime::toString(varName);
    const Value data = getUnlocksData();
    recordAt(data, group)->set(name, Value(sf::record(record)));
    writeToSave(sf::keyText(&sf::SaveRecord::unlocks), data, "the unlock of " + std::string(name));
}

void TheQuendrel::unlockLevels() {
    // The definitions are looked up by name, so they must be loaded first. unlock skips levels
    // held already, so a repeated call adds only what is missing.
    for (const auto& [level, photo] : kMapLevels) unlockLevel(level, entityDefinitions->get(photo));
}

void TheQuendrel::setRevealed(const components::UnlockComponent& unlock) {
    // The qualifier is needed: this overload hides the one of GameState that takes three names, so
    // a plain setRevealed would not find it.
    GameState::setRevealed(unlock.level, unlock.target, unlock.item);
}

void TheQuendrel::setRevealedLevel(std::string_view name) { setRevealedIn(sf::keyOf(&sf::Unlocks::levels), name); }
void TheQuendrel::setRevealedTarget(std::string_view name) { setRevealedIn(sf::keyOf(&sf::Unlocks::targets), name); }
void TheQuendrel::setRevealedItem(std::string_view name) { setRevealedIn(sf::keyOf(&sf::Unlocks::items), name); }

void TheQuendrel::setRevealedIn(std::string_view group, std::string_view name) {
    if (name.empty()) return;
    const Value data = getUnlocksData();
    Record* entry = recordAt(data, group)->get(name).as<Record>();
    if (!entry) return;  // nothing to reveal, so nothing is written
    entry->set(sf::keyOf(&sf::Unlock::isRevealed), Value(true));
    writeToSave(sf::keyText(&sf::SaveRecord::unlocks), data, "the reveal of " + std::string(name));
}

void TheQuendrel::startNewSave() {
    // The base call comes first because the unlocks go into currentSave; made earlier, they would
    // land in the previous save or be dropped with a trace.
    Game::startNewSave();
    unlockLevel("Kiosk Snag", entityDefinitions->get("kioskPhoto"));
    unlockLevel("Bar", entityDefinitions->get("barPhoto"));
}

runtime::Value TheQuendrel::getCompletedObjectives() {
    const runtime::Ref<Record> objectives = sf::read(currentSave.get(), &sf::SaveRecord::objectives);
    return objectives ? Value(objectives) : Value(runtime::newRecord());
}

void TheQuendrel::completeObjective(std::string_view name) {
    const Value objectives = getCompletedObjectives();
    // An objective recorded earlier keeps its record; setting it again would replace the stored
    // one with a fresh default.
    if (objectives.as<Record>()->has(name)) return;
    objectives.as<Record>()->set(name, Value(sf::record<sf::Objective>()));
    writeToSave(sf::keyText(&sf::SaveRecord::objectives), objectives, "the objective " + std::string(name));
}

void TheQuendrel::writeToSave(const std::string& key, Value value, std::string_view what) {
    // The one place that handles a missing save on writing, so unlock, setRevealedIn and
    // completeObjective can build their records without testing currentSave. The text in what is
    // used for the trace alone.
    if (!currentSave) {
        TRACE("No current save: " + std::string(what) + " is not recorded");
        return;
    }
    currentSave->set(key, std::move(value));
}

bool TheQuendrel::isHalloweenDate(int month, int day) {
    // Both ends are included and the year plays no part: (10, 31) and (11, 10) hold, (10, 30) and
    // (11, 11) do not.
    return (month == 10 && day == 31) || (month == 11 && day >= 1 && day <= 10);
}

bool TheQuendrel::isThisHalloween() const {
    const std::string today = tarnwick::engine::PersistedData::currentDateText();  // YYYY-MM-DD ...
    // In YYYY-MM-DD the month starts at index 5 and the day at index 8. stoi reads in base 10 by
    // default, so "08" becomes 8.
    return isHalloweenDate(std::stoi(today.substr(5, 2)), std::stoi(today.substr(8, 2)));
}

void TheQuendrel::toggleHalloween() {
    if (!gameData) return;
    if (gameData->get("halloween") == Value(true)) gameData->remove("halloween");
    else gameData->set("halloween", Value(true));
}

// With three levels, index 1 gives 2 >= 3, false, and index 2 gives 3 >= 3, true. The cast keeps
// the comparison between signed numbers.
bool TheQuendrel::isDemoOver() const { return demoIndex + 1 >= static_cast<int>(demoLevels.size()); }

void TheQuendrel::loadNextDemoScene() {
    // The index moves even past the last level: from 2 it goes to 3, nothing is loaded, and
    // isDemoOver stays true until resetDemo puts it back to 0.
    ++demoIndex;
    if (demoIndex < static_cast<int>(demoLevels.size())) loadDemoLevel();
}

void TheQuendrel::resetDemo() {
    demoIndex = 0;
    loadDemoLevel();
}

void TheQuendrel::loadDemoLevel() {
    // The index is not tested here. loadNextDemoScene checks it beforehand and resetDemo uses 0,
    // so a new caller must make sure it lies within the playlist.
    const std::string& name = demoLevels[static_cast<std::size_t>(demoIndex)];
    if (const runtime::Class* level = runtime::Registry::instance().findClass(name)) loadSceneByClass(*level);
    else TRACE("The demo level " + name + " is not a registered class");
}

// The order matters: start is given a scene name, so the definitions, layers and scene table must
// be in place before it. Only "Splash" and "Map" are registered by hand, so the demo's "Van Heist"
// has to come from levelTable.
void TheQuendrel::gameReadyCallback() {
    // 1. Entity definitions, "assets/definitions/Imports.hx" first.
    tarnwick::engine::EntityDefinitionsLoader::loadStartupDefinitions(entityDefinitions);
    // 2. The mission sounds are loaded now; the music is only defined, and kept once a scene
    // loads it.
    audioAssetManager->loadDefinitions("assets/audio/mission.json");
    audioAssetManager->loadSounds(audioAssetManager->clipNames);
    // Marks where the music begins, which relies on loadDefinitions adding names at the end: with
    // 40 mission clips and 10 of music, indices 40 to 49 are the ones kept once loaded.
    const std::size_t missionClips = audioAssetManager->clipNames.size();
    audioAssetManager->loadDefinitions("assets/audio/music.json");
    audioAssetManager->keepOnceLoaded({audioAssetManager->clipNames.begin() + static_cast<std::ptrdiff_t>(missionClips),
                                       audioAssetManager->clipNames.end()});
    // 3. The English texts. 4. The cinematics.
    parseLocalisedText();
    parseCinematics();
    // 5 and 6. The render layers' settings and the default cameras' draw orders; the
    // line-of-sight layer is drawn by its own system.
    installLayerTables(*this);
    // 7. The scene table: the title and the city map, then the levels.
    registerScene("Splash", scenes::SplashScene::staticClass());
    registerScene("Map", scenes::MapScene::staticClass());
    for (const scenes::LevelEntry& level : scenes::levelTable())
        registerScene(std::string(level.name), level.sceneClass(), std::string(level.folder));
    // 8. The seasonal setting, rewritten at every start, and its music when it is on.
    if (gameData) gameData->set("halloween", runtime::Value(isThisHalloween()));
    // The line above has just rewritten the setting, so this sees the answer for today and not a
    // value left from an earlier run.
    if (gameData && gameData->get("halloween") == runtime::Value(true)) audioAssetManager->loadSounds({"musicHalloween"});
    store::StoreClientPump::start(engine.get());
    // 9. The first scene.
    start(get_isDemo() ? "Van Heist" : "Splash");
    if (!currentScene) {
        // Without a scene the frame tick would never start: run it over the empty engine so
        // the game still lives frame by frame until it is closed.
        TRACE("No first scene could be started; running without a scene");
        resume();
    }
}

void TheQuendrel::parseLocalisedText(const std::string& language) {
    namespace content = runtime::content;
    const std::string lang = language.empty() ? "english" : language;
    const std::string file = "assets/localisation/" + lang + "/" + lang + ".json";
    const std::optional<std::string> text = runtime::assets::readText(file);
    // This text stands for the unreadable file, when parse is never called; a failed parse is
    // meant to replace it with its own message.
    std::string error = "the file cannot be read";
    const std::optional<runtime::Value> parsed = text ? runtime::json::parse(*text, &error) : std::nullopt;
    if (!parsed || !content::array(*parsed)) {
        TRACE("Parse failed: " + file + ": " + (parsed ? "not a JSON array" : error));
        return;
    }
    // The old table is given up only once the file is known to hold an array. A bad entry then
    // ends the loop but leaves the earlier ones in place: if entry 3 has no text, entries 0 to 2
    // remain.
    localisedTexts = runtime::make<runtime::StringMap>();
    for (int i = 0; i < content::length(*parsed); ++i) {
        const runtime::Value entry = content::at(*parsed, i);
        const runtime::Value id = content::get(entry, "id");
        const runtime::Value said = content::get(entry, "content");
        if (!id.isString() || !said.isString()) {
            TRACE("Parse failed: " + file + ": entry " + std::to_string(i) + " has no text \"id\" and \"content\"");
            return;
        }
        localisedTexts->map.set(id.asString(), said);
    }
}

void TheQuendrel::loadEntityDefinitions(const runtime::Class& holder) {
    for (const runtime::StaticMember& member : holder.statics())
        if (member.read) entityDefinitions->set(member.name, member.read());
}

void TheQuendrel::parseCinematics() {
    constexpr const char* kFile = "assets/cinematics.json";
    const std::optional<std::string> text = runtime::assets::readText(kFile);
    std::string error = "the file cannot be read";
    const std::optional<runtime::Value> parsed = text ? runtime::json::parse(*text, &error) : std::nullopt;
    if (!parsed || !parsed->as<runtime::Record>()) {
        TRACE("Parse failed: " + std::string(kFile) + ": " + (parsed ? "not a JSON object" : error));
        return;
    }
    cinematics = cinematicsFrom(*parsed, kFile);
}

runtime::Ref<runtime::StringMap> TheQuendrel::cinematicsFrom(const runtime::Value& file, std::string_view fileName) {
    namespace content = runtime::content;
    auto table = runtime::make<runtime::StringMap>();
    auto* cinematicsRecord = file.as<runtime::Record>();
    // parseCinematics has checked this already, but the function is public and static, so another
    // caller may pass a value that is no record; it gets an empty table.
    if (!cinematicsRecord) return table;
    for (const auto& [name, cinematic] : cinematicsRecord->fields.entries()) {
        const runtime::Value screens = content::get(cinematic, "screens");
        if (!content::array(screens)) {
            TRACE("WARNING: " + std::string(fileName) + ": the cinematic \"" + name + "\" has no \"screens\" array");
            continue;
        }
        auto sets = runtime::newArray({});
        for (int i = 0; i < content::length(screens); ++i) {
            const runtime::Value screen = content::at(screens, i);
            auto set = runtime::newRecord();
            auto names = runtime::newArray({});
            // names goes into the record while still empty and is filled below, which relies on
            // both sharing one array.
            set->set("screenEntityNames", runtime::Value(names));
            for (int k = 0; k < content::length(screen); ++k) {
                const runtime::Value entry = content::at(screen, k);
                names->items.push_back(content::get(entry, "name"));
                // Each entry overwrites the values of the one before: durations 2 and 5 on one
                // screen leave 5. A screen without entries gets neither key, just an empty name
                // list.
                set->set("duration", content::get(entry, "duration"));
                set->set("playMusic", content::get(entry, "playMusic"));
            }
            sets->items.push_back(runtime::Value(set));
        }
        table->map.set(name, runtime::Value(sets));
    }
    return table;
}

void installLayerTables(tarnwick::engine::Game& game) {
    auto tables = tarnwick::engine::rendering::LayerSettings::createGameTables(&systems::LOSRenderSystem2::staticClass());
    game.layerDefinitions = tables.layerDefinitions;
    game.worldLayers = std::move(tables.worldLayers);
    game.screenLayers = std::move(tables.screenLayers);
}

void TheQuendrel::_exit() {
    // The pump goes first because it is given the engine, which is gone once Game has shut down.
    store::StoreClientPump::shutdown(engine.get());
    Game::_exit();
}

// The staticClass calls are made for their side effect of registering the class, and the returned
// value is thrown away. A class looked up by its name alone, as the demo levels are, can be found
// only once it has been registered.
void registerTheQuendrelClasses() {
    tarnwick::engine::registerGameClasses();
    tarnwick::engine::game::registerEngineGameClasses();
    rules::registerHeistRulesClasses();
    (void)TheQuendrel::staticClass();
    (void)CollisionCategoryDefinitions::staticClass();
    (void)LayerDefinitions::staticClass();
    (void)SpriteSheetDefinitions::staticClass();
    (void)ActionDefinitions::staticClass();
    (void)systems::LOSRenderSystem2::staticClass();
    (void)systems::AIPlanVisualizationSystem::staticClass();
    (void)systems::SpecialActionVisualizationSystem::staticClass();
    (void)systems::SpecialActionVisualization::staticClass();
    (void)systems::UserCommandVisualizationSystem::staticClass();
    (void)systems::UseWeaponOnTargetAINode::staticClass();
    control::registerCommandClasses();
    components::registerComponentsClasses();
    game::registerUnconsciousClasses();
    navigation::registerDoorClasses();
    (void)ai::VeskerMapHandler::staticClass();
    game::registerReactionClasses();
    (void)systems::GoonManagementSystem::staticClass();
    (void)systems::SaveSystem::staticClass();
    (void)systems::StoreSystem::staticClass();
    (void)systems::ObjectiveSystem::staticClass();
    (void)systems::MusicDirectorSystem::staticClass();
    (void)systems::SpeakingSystem::staticClass();
    (void)systems::ClickableHoverAnimationSystem::staticClass();
    systems::registerHeistSystemsClasses();
    ui::registerUiClasses();
    scenes::registerScenesClasses();
}

}  // namespace vesker
