// The game's hand-written content as the start-up reads it: the 24 definition files load
// without a warning, every definition the game's code and scenes look up by name exists and
// builds an entity without a trace line, every sheet and frame a definition draws exists,
// every "$" text key has a text, and the crew, store and cinematic tables name only what
// exists. Prints the size of assets/, folder by folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ecs/core/Entity.h"
#include "engine/ai/AISystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/layers/GameLayers.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/spriter/SpriterComponent.h"
#include "heist/TheQuendrel.h"
#include "heist/components/ActionableComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LootableComponent.h"
#include "heist/components/UnlockComponents.h"
#include "heist/rules/HealthComponent.h"
#include "heist/scenes/LevelScenes.h"
#include "heist/tables/CollisionCategories.h"
#include "heist/tables/SpriteSheetDefinitions.h"
#include "runtime/Assets.h"
#include "runtime/Json.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"
#include "support/TestServices.h"

namespace {

using runtime::Value;
namespace fs = std::filesystem;

// Sheets and frames that the level and character content makes (their atlases come with it):
// reported, not failed, while the atlas is missing. An empty frame stands for the whole sheet.
const std::set<std::pair<std::string, std::string>> kMadeByOtherContent = {
    {"ui_fontGreasyStroke", ""}, {"ui_fonts", ""}, {"fontTypewriter", ""}, {"fontHand", ""},
    {"spriterCharacters", ""},
    {"ui_title", "titleScreen"}, {"ui_title", "twLogo"}, {"ui_title", "logo"},
    {"ui_screen-dimm", "screenDimm"}, {"howToPlay", "howToPlay"},
    {"map", "mapBlocks"}, {"map", "mapRiver"}, {"map", "objectiveNote"},
    {"ui_storeImages", "storeBackground"}, {"ui_storeImages", "hireBackground"},
    {"ui_faces", "mugshot"}, {"ui_faces", "goonMaleA"}, {"ui_faces", "goonMaleB"}, {"ui_faces", "goonMaleC"},
    {"ui_faces", "goonFemaleA"}, {"ui_faces", "goonFemaleB"}, {"ui_faces", "zezi"}, {"ui_faces", "duzidoz"},
    {"ui_memo", "memo"}, {"cars", "van"}, {"cars", "policeCar"},
};

// Sheets of the test level (registered by its scene) that the start-up's indicator and menu
// definitions draw from and that no sheet group holds: printed, and their frames checked.
const std::map<std::string, std::string> kTestLevelSheets = {
    {"ui_screen", "assets/spritesheets/ui.xml"},
    {"reactions", "assets/spritesheets/reactions.xml"},
    {"characters", "assets/spritesheets/characters.xml"},
};

// The text keys the code shows (the getaway question).
const char* const kCodeTextKeys[] = {"areyousureLeaveGoons", "areyousureLeaveGoonsSmallTitle", "go", "stay"};

std::string readAsset(const std::string& path) {
    std::optional<std::string> text = runtime::assets::readText(path);
    EXPECT_TRUE(text) << path;
    return text.value_or("");
}

Value readJson(const std::string& path) {
    std::string error;
    std::optional<Value> v = runtime::json::parse(readAsset(path), &error);
    EXPECT_TRUE(v) << path << ": " << error;
    return v.value_or(Value());
}

Value field(const Value& v, std::string_view name) {
    auto* r = v.as<runtime::Record>();
    return r ? r->get(name) : Value();
}

std::vector<Value> items(const Value& v) {
    auto* a = v.as<runtime::Array>();
    return a ? a->items : std::vector<Value>{};
}

std::string text(const Value& v) { return v.isString() ? v.asString() : std::string(); }

// Every record reachable from the value (each once), with the name of the definition it is in.
template <typename Visit>
void walkRecords(const Value& v, std::set<const runtime::Object*>& seen, Visit&& visit, int depth = 0) {
    const runtime::Object* o = v.asObject();
    if (!o || depth > 16 || !seen.insert(o).second) return;
    if (auto* r = v.as<runtime::Record>()) {
        visit(*r);
        for (const auto& [key, child] : r->fields.entries()) walkRecords(child, seen, visit, depth + 1);
    } else if (auto* a = v.as<runtime::Array>()) {
        for (const Value& child : a->items) walkRecords(child, seen, visit, depth + 1);
    }
}

class DefinitionsContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        vesker::registerTheQuendrelClasses();
        table = new runtime::Ref<runtime::Record>(runtime::newRecord());
        definitions = table->get();
        runtime::trace::Capture capture;
        tarnwick::engine::EntityDefinitionsLoader::loadStartupDefinitions(*table);
        for (const auto& line : capture.lines()) startupTrace.push_back(line.message);
    }
    static void TearDownTestSuite() {
        definitions = nullptr;
        delete table;
        table = nullptr;
    }
    // The entity definitions: those with components or children (helpers such as fonts are not).
    static std::vector<std::pair<std::string, Value>> entityDefinitions() {
        std::vector<std::pair<std::string, Value>> out;
        for (const auto& [name, d] : definitions->fields.entries())
            if (!field(d, "components").isNull() || !field(d, "children").isNull()) out.emplace_back(name, d);
        return out;
    }

    static runtime::Ref<runtime::Record>* table;
    static runtime::Record* definitions;
    static std::vector<std::string> startupTrace;
};

runtime::Ref<runtime::Record>* DefinitionsContentTest::table = nullptr;
runtime::Record* DefinitionsContentTest::definitions = nullptr;
std::vector<std::string> DefinitionsContentTest::startupTrace;

TEST_F(DefinitionsContentTest, TheStartUpLoadsAllTwentyFourFilesWithoutAWarning) {
    for (const std::string& path : tarnwick::engine::EntityDefinitionsLoader::startupFiles())
        EXPECT_TRUE(runtime::assets::exists(path)) << path;
    std::string lines;
    for (const std::string& line : startupTrace) lines += line + "\n";
    EXPECT_TRUE(startupTrace.empty()) << lines;
}

// The names the scenes, the HUD, the menus, the store, hiring, the score and the crew system
// look up, and those the code creates by name.
TEST_F(DefinitionsContentTest, EveryNameTheGameLooksUpIsADefinition) {
    const char* const names[] = {
        // cameras
        "cameraRig", "uiCamera",
        // the title and its load-game list
        "screenAnchor", "titleVersion", "titleScreen", "titleMenuNew", "titleMenuLoad", "titleMenuContinue",
        "titleMenuExit", "titleMenuLoadGameList", "titleMenuLoadGameAccept", "titleMenuLoadGameDetails",
        "titleMenuLoadGameBack", "titleMenuLoadGameBG", "titleMenuLoadGameElement", "loadGameDetailsGoon",
        "howToPlay", "loading", "twLogoBoot",
        // the city map and its polaroids
        "mapBackground", "backToHideout", "mapPolaroidObjective", "kioskPhoto", "barPhoto", "minimartPhoto",
        "jewelryStorePhoto", "warehousePhoto", "horseplayPhoto", "artGalleryPhoto", "centralBBBankPhoto",
        "policeImpoundPhoto", "superFlyPhoto", "dinerPhoto", "arcadePhoto", "pierPhoto", "officePhoto",
        "policeStationPhoto", "whiteHousePhoto", "casinoPhoto", "fortAccessPhoto", "fortKnoxPhoto",
        // the HUD, the pause menu and the results
        "veskerHUD", "ready", "areyousure", "quendrelOverlayLogo", "escMenu", "escMenuBGGradientLowerZ",
        "resetButton", "helpScreen", "saveIcon", "megaUIBlackout", "emptyCharacterMenuIcon",
        // objectives
        "intelOverlay", "intelOverlayHeader", "objectiveOverlay", "objectiveOverlayHeader",
        // the store, hiring and the score
        "storeScreen", "storeLootBox", "UIOutOfCash", "hireScreen", "charInfo", "hireItemIcon", "hireSelected",
        "hireDeselected", "UITooManyGoons", "fistItem", "hideoutHire", "hideoutStore", "finalScoreContainer",
        // the people, things and vehicles of a level
        "goonBase", "guard", "civilianA", "police", "wall", "goonSpawn", "getawayVan", "pistol", "pistolAmmo",
        "shotgun", "bat", "lockpick", "money", "knoxHaul",
    };
    for (const char* name : names) EXPECT_TRUE(definitions->has(name)) << name;
}

// The first descendant with the name, depth first.
ecs::core::Entity* childNamed(ecs::core::Entity& e, const std::string& name) {
    for (const auto& child : e.children()) {
        if (child->name == name) return child.get();
        if (ecs::core::Entity* deeper = childNamed(*child, name)) return deeper;
    }
    return nullptr;
}

// The parts the code finds inside an entity, by tag or by name, with the component it uses.
TEST_F(DefinitionsContentTest, EveryPartTheCodeFindsInsideAnEntityIsThere) {
    struct Part {
        const char* definition;
        const char* tagOrName;  // "#tag" or "name"
        const char* component;  // the short class name the code reads, or "" for any
    };
    const Part parts[] = {
        {"veskerHUD", "lootCounter", "PixelTextComponent"}, {"veskerHUD", "pauseIndicator", "SpriteComponent"},
        {"veskerHUD", "pauseButton", "ClickableComponent"},
        {"cameraRig", "#worldCamera", "CameraComponent"}, {"cameraRig", "#lightingCamera", "CameraComponent"},
        {"cameraRig", "#audioListener", "AudioListenerComponent"},
        {"areyousure", "#textfield", "PixelTextComponent"}, {"areyousure", "#textfieldSmall", "PixelTextComponent"},
        {"areyousure", "#yes", "ClickableComponent"}, {"areyousure", "#no", "ClickableComponent"},
        {"escMenu", "#escMenuContinue", "ClickableComponent"}, {"escMenu", "#escMenuFullscreen", "ClickableComponent"},
        {"escMenu", "#escMenuToTitle", "PixelTextComponent"}, {"escMenu", "#escMenuQuit", "ClickableComponent"},
        {"escMenu", "#escMenuMusic", "ClickableComponent"}, {"escMenu", "#escMenuHelp", "ClickableComponent"},
        {"escMenu", "#escMenuReset", "ClickableComponent"}, {"escMenu", "#escMenuCheatHalloween", "ClickableComponent"},
        {"escMenu", "#escMenuCheatHalloweenText", "TweenerComponent"},
        {"titleMenuLoadGameElement", "#loadGameName", "PixelTextComponent"},
        {"titleMenuLoadGameDetails", "#loadGameDetailsDate", "PixelTextComponent"},
        {"titleMenuLoadGameDetails", "#loadGameDetailsLoot", "PixelTextComponent"},
        {"loadGameDetailsGoon", "#goonMugShot", "SpriteComponent"}, {"loadGameDetailsGoon", "#goonName", "PixelTextComponent"},
        {"storeScreen", "#storeTitle", ""}, {"storeScreen", "#emptyBits", ""}, {"storeScreen", "#emptyBitsPg2", ""},
        {"storeScreen", "#totalPrice", "TweenerComponent"}, {"storeScreen", "CloseStore", "ClickableComponent"},
        {"storeScreen", "BuyStoreItems", "ClickableComponent"}, {"storeScreen", "NextStorePage", "ClickableComponent"},
        {"storeScreen", "PreviousStorePage", "ClickableComponent"},
        {"storeTile", "#storeSelected", "SpriteComponent"}, {"storeTile", "#storeNumber", "PixelTextComponent"},
        {"hireScreen", "AcceptHire", "ClickableComponent"}, {"hireScreen", "CancelHire", "ClickableComponent"},
        {"charInfo", "goonName", "PixelTextComponent"}, {"charInfo", "goonMugShot", "SpriteComponent"},
        {"charInfo", "goonPrice", "PixelTextComponent"}, {"charInfo", "goonQuote", "PixelTextComponent"},
        {"charInfo", "#goonAccuracyStar3", "SpriteComponent"}, {"charInfo", "#goonHealthStar3", "SpriteComponent"},
        {"charInfo", "#goonSpeedStar3", "SpriteComponent"},
        {"finalScoreContainer", "#heistsScore", "PixelTextComponent"}, {"finalScoreContainer", "#knoxScore", "PixelTextComponent"},
        {"finalScoreContainer", "#playtime", "PixelTextComponent"}, {"finalScoreContainer", "#discover", "PixelTextComponent"},
        {"finalScoreContainer", "#greens", "PixelTextComponent"},
        {"helpScreen", "#helpBackdrop", "ClickableComponent"},
        {"kioskPhoto", "#levelName", "PixelTextComponent"}, {"kioskPhoto", "#mapObjectives", ""},
        {"kioskPhoto", "#objectiveBG", "SpriteComponent"},
    };
    for (const Part& part : parts) {
        SCOPED_TRACE(std::string(part.definition) + " / " + part.tagOrName);
        ASSERT_TRUE(definitions->has(part.definition));
        runtime::Ref<ecs::core::Entity> e = ecs::core::Entity::create(definitions->get(part.definition));
        const std::string key = part.tagOrName;
        ecs::core::Entity* found = key.empty()                ? e->children().front().get()
                                   : key.front() == '#' ? [&]() -> ecs::core::Entity* {
                                         std::vector<ecs::core::Entity*> tagged = e->getChildEntitiesByTag(key.substr(1));
                                         return tagged.empty() ? nullptr : tagged.front();
                                     }()
                                                         : childNamed(*e, key);
        ASSERT_TRUE(found);
        if (*part.component) {
            const auto& classes = found->getAllComponentTypes();
            const bool has = std::any_of(classes.begin(), classes.end(), [&](const auto* c) {
                return c->name().ends_with(std::string(".") + part.component);
            });
            EXPECT_TRUE(has) << "no " << part.component;
        }
    }
}

// Each polaroid unlocks a level of the scene table, and only Pier has Pier's.
TEST_F(DefinitionsContentTest, EveryPolaroidNamesARegisteredLevel) {
    std::set<std::string> levels;
    for (const vesker::scenes::LevelEntry& level : vesker::scenes::levelTable()) levels.emplace(level.name);
    std::map<std::string, std::string> photoOf;
    for (const auto& [name, definition] : entityDefinitions()) {
        if (!name.ends_with("Photo")) continue;
        runtime::Ref<ecs::core::Entity> e = ecs::core::Entity::create(definition);
        auto* unlock = e->get<vesker::components::UnlockComponent>();
        ASSERT_TRUE(unlock) << name;
        EXPECT_TRUE(levels.contains(unlock->level)) << name << ": " << unlock->level;
        EXPECT_TRUE(photoOf.emplace(unlock->level, name).second) << unlock->level << " has two polaroids";
    }
    EXPECT_EQ(photoOf["Pier"], "pierPhoto");
    EXPECT_EQ(photoOf["Arcade"], "arcadePhoto");
    EXPECT_EQ(photoOf["Kiosk Snag"], "kioskPhoto");
}

TEST_F(DefinitionsContentTest, EveryDefinitionBuildsAnEntityWithoutATraceLine) {
    for (const auto& [name, definition] : entityDefinitions()) {
        runtime::trace::Capture capture;
        runtime::Ref<ecs::core::Entity> e = ecs::core::Entity::create(definition);
        EXPECT_TRUE(e) << name;
        EXPECT_TRUE(capture.lines().empty()) << name << ":\n" << capture.text();
    }
}

// A level's pointer (group CC_MOUSE) senses CC_UI, CC_CHARACTERS and CC_PLANNING_TARGET; a
// shape is sensed only where each side senses the other, so a clickable with a collider outside
// those groups, or one that does not sense CC_MOUSE, never hears a click.
void expectReachableByThePointer(ecs::core::Entity& e, const std::string& name) {
    namespace cc = vesker::categories;
    const auto* collider = e.get<tarnwick::engine::physics::ColliderComponent>();
    if (collider && e.get<tarnwick::engine::control::ClickableComponent>()) {
        EXPECT_NE(collider->collisionGroup & (cc::CC_UI | cc::CC_CHARACTERS | cc::CC_PLANNING_TARGET), 0) << name;
        EXPECT_NE(std::find(collider->senses.begin(), collider->senses.end(), cc::CC_MOUSE), collider->senses.end())
            << name;
    }
    for (const auto& child : e.children()) expectReachableByThePointer(*child, name + " / " + child->name.value_or("child"));
}

TEST_F(DefinitionsContentTest, EveryClickableColliderAndThePointerSenseEachOther) {
    for (const auto& [name, definition] : entityDefinitions())
        expectReachableByThePointer(*ecs::core::Entity::create(definition), name);
}

// A pickable thing with a body lies where the pointer's query finds it: a right-click on it
// must order the crew to pick it up, which only an action it offers does (a car nearby would
// otherwise take the click with its get-in order).
TEST_F(DefinitionsContentTest, EveryPickableThingWithABodyOffersThePickUpOrder) {
    int checked = 0;
    for (const auto& [name, definition] : entityDefinitions()) {
        runtime::Ref<ecs::core::Entity> e = ecs::core::Entity::create(definition);
        auto* lootable = e->get<vesker::components::LootableComponent>();
        if (!lootable || !lootable->pickable || !e->get<tarnwick::engine::physics::ColliderComponent>()) continue;
        ++checked;
        auto* actionable = e->get<vesker::control::ActionableComponent>();
        const std::vector<Value> offered = actionable ? actionable->actionDefinitions->items : std::vector<Value>{};
        EXPECT_TRUE(std::any_of(offered.begin(), offered.end(), [](const Value& d) { return text(field(d, "name")) == "pickUp"; }))
            << name;
    }
    EXPECT_GE(checked, 5) << "the floor loot: cash, jewels, a painting, gold bars, the Fort's haul";
}

// A text's font is the parameter record of each of its character sprites; a shared font is a
// stored definition, which the loader names ("definitionVarName"): it builds a sprite without
// a trace line all the same.
TEST_F(DefinitionsContentTest, EveryFontBuildsACharacterSpriteWithoutATraceLine) {
    std::set<const runtime::Object*> seen;
    int fonts = 0;
    runtime::trace::Capture capture;
    walkRecords(Value(*table), seen, [&](const runtime::Record& r) {
        const Value font = r.get("fontDefinition");
        if (!font.is(runtime::Kind::Record)) return;
        ++fonts;
        tarnwick::engine::Component::create<tarnwick::engine::rendering::SpriteComponent>(font);
    });
    EXPECT_GT(fonts, 10);
    EXPECT_TRUE(capture.lines().empty()) << capture.text();
}

// Sheet key -> the atlas file of its entry, from every group a scene loads.
std::map<std::string, std::string> sheetAtlases() {
    using Sheets = vesker::SpriteSheetDefinitions;
    std::map<std::string, std::string> atlases;
    for (Sheets::Group g : {Sheets::intro, Sheets::splash, Sheets::mission, Sheets::hell})
        if (auto* group = Sheets::group(g).as<runtime::StringMap>())
            for (const auto& [key, entry] : group->map.entries()) atlases.emplace(key, text(field(entry, "definitions")));
    return atlases;
}

// The frame names of a Sparrow atlas.
std::vector<std::string> frameNames(const std::string& atlasText) {
    static const std::regex name(R"re(<SubTexture[^>]*\sname="([^"]+)")re");
    std::vector<std::string> names;
    for (std::sregex_iterator it(atlasText.begin(), atlasText.end(), name), end; it != end; ++it)
        names.push_back((*it)[1]);
    return names;
}

// A sprite name is drawable when a frame is the name or one of its animations ("name_anim...").
bool hasSprite(const std::vector<std::string>& frames, const std::string& sprite) {
    return std::any_of(frames.begin(), frames.end(), [&](const std::string& f) {
        return f == sprite || f == sprite + ".png" || f.rfind(sprite + "_", 0) == 0;
    });
}

// Checks sheet and frame names against the atlases of the sheet groups (and of the test level),
// reporting those the level and character content makes.
class FrameCheck {
public:
    void check(const std::string& where, const std::string& sheet, const std::string& sprite) {
        auto atlas = atlases_.find(sheet);
        if (atlas == atlases_.end()) {
            atlas = kTestLevelSheets.find(sheet);
            if (atlas == kTestLevelSheets.end()) {
                ADD_FAILURE() << where << ": the sheet \"" << sheet << "\" is in no sheet group";
                return;
            }
            outside_.insert(sheet);
        }
        if (!runtime::assets::exists(atlas->second)) {
            const bool made = kMadeByOtherContent.contains({sheet, ""}) || kMadeByOtherContent.contains({sheet, sprite});
            EXPECT_TRUE(made) << where << ": " << atlas->second << " is missing (sheet \"" << sheet << "\")";
            if (made) pending_.insert(sheet + (sprite.empty() ? "" : " / " + sprite));
            return;
        }
        if (sprite.empty()) return;
        auto [at, fresh] = frames_.try_emplace(sheet);
        if (fresh) at->second = frameNames(readAsset(atlas->second));
        EXPECT_TRUE(hasSprite(at->second, sprite)) << where << ": no frame \"" << sprite << "\" in " << atlas->second;
    }
    ~FrameCheck() {
        for (const std::string& o : outside_) std::cout << "[ outside  ] a test-level sheet, in no sheet group: " << o << "\n";
        for (const std::string& p : pending_) std::cout << "[ pending  ] made by the level and character content: " << p << "\n";
    }

private:
    const std::map<std::string, std::string> atlases_ = sheetAtlases();
    std::map<std::string, std::vector<std::string>> frames_;
    std::set<std::string> pending_;
    std::set<std::string> outside_;
};

// Every sheet a definition draws from (sprites, skeletons, fonts), every sprite's frame, and
// the portraits of the crew's looks.
TEST_F(DefinitionsContentTest, EverySheetAndFrameTheContentDrawsExists) {
    FrameCheck frames;
    for (const auto& [name, definition] : entityDefinitions()) {
        std::set<const runtime::Object*> seen;
        walkRecords(definition, seen, [&, &name = name](const runtime::Record& r) {
            if (const std::string sheet = text(r.get("sheet")); !sheet.empty()) frames.check(name, sheet, text(r.get("name")));
        });
    }
    const Value visuals = readJson("assets/goons/visuals.json");
    for (const char* list : {"visualsMale", "visualsFemale"})
        for (const Value& look : items(field(visuals, list)))
            frames.check("visuals.json: " + text(field(look, "name")), text(field(look, "mugSheet")),
                         text(field(look, "mugName")));
}

// A person who can be carried once he falls lies in his own look: every body his definition
// leaves that is an item (so that it can be carried) is drawn from the frame of his first
// look, as the damage rules name it, and that frame is in the body's sheet.
TEST_F(DefinitionsContentTest, EveryCarriableBodyLiesInItsPersonsLook) {
    using vesker::components::ItemComponent;
    FrameCheck frames;
    int carriable = 0;
    for (const auto& [name, definition] : entityDefinitions()) {
        const runtime::Ref<ecs::core::Entity> person = ecs::core::Entity::create(definition);
        auto* item = person->get<ItemComponent>();
        auto* look = person->get<tarnwick::engine::spriter::SpriterComponent>();
        auto* health = person->get<vesker::rules::HealthComponent>();
        if (!item || item->type != "character" || !look || look->defaultCharMaps.empty() || !health ||
            !health->_spawnAsBody)
            continue;
        const std::string lying = std::regex_replace(look->defaultCharMaps.front(), std::regex("Gun"), "");
        for (const Value& bodies : *health->_spawnAsBody)
            for (const Value& body : items(bodies)) {
                const Value bodyDefinition = body.isString() ? definitions->get(text(body)) : body;
                const runtime::Ref<ecs::core::Entity> fallen = ecs::core::Entity::create(bodyDefinition);
                auto* sprite = fallen->get<tarnwick::engine::rendering::SpriteComponent>();
                if (!sprite || !fallen->get<ItemComponent>()) continue;
                ++carriable;
                frames.check(name + " lying as " + text(body), sprite->sheet, lying);
            }
    }
    EXPECT_GT(carriable, 0) << "no person of the content can be carried once he falls";
}

// A sprite on a world layer is measured in game units: one from a pixel atlas (density 1)
// covers its pixel count in game units (a 32-pixel icon 32 units across, hiding the level
// under it) unless its transform scales pixels down to units, as the map's captions do.
TEST_F(DefinitionsContentTest, EverySpriteOnAWorldLayerIsSizedInGameUnits) {
    using Sheets = vesker::SpriteSheetDefinitions;
    namespace r = tarnwick::engine::rendering;
    std::set<std::string> pixelAtlases;
    for (Sheets::Group g : {Sheets::intro, Sheets::splash, Sheets::mission, Sheets::hell})
        if (auto* group = Sheets::group(g).as<runtime::StringMap>())
            for (const auto& [key, entry] : group->map.entries())
                if (runtime::toNumber(field(entry, "pixelDensity")) == 1) pixelAtlases.insert(key);
    const auto check = [&](const std::string& where, const std::string& sheet, double layer, double scale) {
        EXPECT_FALSE(layer != r::layers::LAYER_UI && pixelAtlases.contains(sheet) && scale > 1.0 / 16)
            << where << ": the pixel atlas \"" << sheet << "\" on the world layer " << layer << " at the scale " << scale;
    };
    std::function<void(const std::string&, ecs::core::Entity&)> visit = [&](const std::string& where, ecs::core::Entity& e) {
        auto* transform = e.get<tarnwick::engine::core::TransformComponent>();
        const double scale = transform ? std::abs(transform->get_scale().x) : 1;
        if (auto* sprite = e.get<r::SpriteComponent>()) check(where, sprite->sheet, sprite->layer, scale * sprite->scale);
        if (auto* label = e.get<r::PixelTextComponent>())
            check(where, text(field(label->fontDefinition, "sheet")), runtime::toNumber(field(label->fontDefinition, "layer")),
                  scale);
        for (const runtime::Ref<ecs::core::Entity>& child : e.children()) visit(where, *child);
    };
    for (const auto& [name, definition] : entityDefinitions()) visit(name, *ecs::core::Entity::create(definition));
}

// The roll-up takes each score line out of the engine until its turn, which detaches it from
// the container: a line shows at its own position, so that position must be on the screen.
TEST_F(DefinitionsContentTest, EachScoreLineStandsOnTheScreenByItself) {
    runtime::Ref<ecs::core::Entity> container = ecs::core::Entity::create(definitions->get("finalScoreContainer"));
    ASSERT_EQ(container->children().size(), 5u);
    for (const runtime::Ref<ecs::core::Entity>& line : container->children()) {
        const geom::Vec2& at = line->get<tarnwick::engine::core::TransformComponent>()->get_localPosition();
        EXPECT_TRUE(at.x > 320 && at.x < 960 && at.y > 100 && at.y < 700)
            << line->tag.value_or("") << " at (" << at.x << ", " << at.y << ") of the 1280 x 800 screen";
    }
}

// The texts of english.json by id.
std::map<std::string, std::string> englishTexts() {
    std::map<std::string, std::string> texts;
    for (const Value& entry : items(readJson("assets/localisation/english/english.json")))
        texts[text(field(entry, "id"))] = text(field(entry, "content"));
    return texts;
}

TEST_F(DefinitionsContentTest, EveryTextKeyHasAText) {
    const std::map<std::string, std::string> texts = englishTexts();
    std::set<std::string> keys(std::begin(kCodeTextKeys), std::end(kCodeTextKeys));
    static const std::regex key(R"(^\$([A-Za-z][A-Za-z0-9_]*)$)");
    for (const auto& [name, definition] : entityDefinitions()) {
        std::set<const runtime::Object*> seen;
        walkRecords(definition, seen, [&](const runtime::Record& r) {
            std::smatch m;
            for (const auto& [k, v] : r.fields.entries())
                if (const std::string s = text(v); std::regex_match(s, m, key)) keys.insert(m[1]);
        });
    }
    for (const std::string& k : keys) {
        auto it = texts.find(k);
        EXPECT_TRUE(it != texts.end() && !it->second.empty()) << "no text for \"$" << k << "\"";
    }
}

TEST_F(DefinitionsContentTest, TheCinematicsShowDefinitions) {
    auto table = vesker::TheQuendrel::cinematicsFrom(readJson("assets/cinematics.json"), "assets/cinematics.json");
    ASSERT_TRUE(table);
    EXPECT_GT(table->map.size(), 0u);
    for (const auto& [cinematic, screens] : table->map.entries())
        for (const Value& screen : items(screens))
            for (const Value& name : items(field(screen, "screenEntityNames")))
                EXPECT_TRUE(definitions->has(text(name))) << cinematic << ": " << text(name);
}

TEST_F(DefinitionsContentTest, TheStoreOffersDefinedItemsOnItsTwoPages) {
    const std::vector<Value> offers = items(field(readJson("assets/goons/storeItems.json"), "items"));
    ASSERT_FALSE(offers.empty());
    std::set<double> pages;
    for (const Value& offer : offers) {
        const std::string tile = text(field(offer, "storeEntityDef"));
        EXPECT_TRUE(definitions->has(tile)) << tile;
        EXPECT_TRUE(definitions->has(text(field(offer, "itemEntityDef")))) << tile;
        EXPECT_TRUE(field(offer, "price").isNumber()) << tile;
        EXPECT_TRUE(field(offer, "unlockName").isString()) << tile;
        EXPECT_TRUE(field(offer, "xPosition").isNumber() && field(offer, "yPosition").isNumber()) << tile;
        ASSERT_TRUE(field(offer, "page").isNumber()) << tile;
        pages.insert(field(offer, "page").asNumber());
    }
    EXPECT_EQ(pages, (std::set<double>{0, 1}));
}

// The crew tables: names and quotes to draw from, looks of both genders, skills inside 0..1,
// kits and crew of defined items, the two story characters and one crew per demo level.
TEST_F(DefinitionsContentTest, TheCrewTablesNameWhatExists) {
    const Value names = readJson("assets/goons/names.json");
    for (const char* list : {"firstNamesMale", "firstNamesFemale", "surNames"})
        EXPECT_GE(items(field(names, list)).size(), 3u) << list;
    EXPECT_GE(items(field(readJson("assets/goons/quotes.json"), "quotes")).size(), 6u);
    for (const Value& skills : items(field(readJson("assets/goons/baseSkills.json"), "baseSkills")))
        for (const char* s : {"speed", "accuracy", "health"}) {
            const Value v = field(skills, s);
            EXPECT_TRUE(v.isNumber() && v.asNumber() >= 0 && v.asNumber() <= 1) << s;
        }

    std::set<std::string> looks;
    const Value visuals = readJson("assets/goons/visuals.json");
    for (const char* list : {"visualsMale", "visualsFemale"}) {
        EXPECT_FALSE(items(field(visuals, list)).empty()) << list;
        for (const Value& look : items(field(visuals, list))) {
            looks.insert(text(field(look, "name")));
            EXPECT_FALSE(text(field(look, "mugSheet")).empty() || text(field(look, "mugName")).empty())
                << text(field(look, "name"));
        }
    }
    for (const Value& kit : items(field(readJson("assets/goons/startingItems.json"), "items"))) {
        SCOPED_TRACE(runtime::toString(kit));
        EXPECT_TRUE(field(kit, "value").isNumber());
        for (const Value& item : items(field(kit, "items"))) EXPECT_TRUE(definitions->has(text(item))) << text(item);
    }
    auto checkCrew = [&](const Value& crew, const std::string& table) {
        auto* members = crew.as<runtime::Record>();
        ASSERT_TRUE(members && members->size() > 0) << table;
        for (const auto& [name, member] : members->fields.entries()) {
            EXPECT_TRUE(looks.contains(text(field(member, "visualName")))) << table << ": " << name;
            if (auto* inventory = field(member, "inventory").as<runtime::Record>()) {
                for (const auto& [item, amount] : inventory->fields.entries())
                    EXPECT_TRUE(definitions->has(item)) << table << ": " << name << ": " << item;
            }
        }
    };
    const Value unique = field(readJson("assets/goons/uniqueGoons.json"), "goons");
    checkCrew(unique, "uniqueGoons.json");
    for (const char* story : {"Zezi Dovod", "Duzidoz Dovod"}) EXPECT_FALSE(field(unique, story).isNull()) << story;
    const Value demo = readJson("assets/goons/demoGoons.json");
    for (const char* level : {"TutorialCarScene", "MinimartScene", "JewelleryStoreScene"})
        checkCrew(field(demo, level), std::string("demoGoons.json: ") + level);
}

// The AI files parse, their brains name only states and reactions the files hold, every brain a
// definition names is among them, and the end of a heist reaches every brain of a level. (The
// steps, conditions and triggers are the level's systems' own: the scene check loads them there.)
TEST_F(DefinitionsContentTest, TheAIFilesHoldEveryBrainTheDefinitionsName) {
    auto engine = runtime::make<ecs::core::Engine>();
    auto ai = runtime::make<tarnwick::engine::ai::AISystem>();
    test_support::TestServices game;
    game.engine = engine.get();
    game.definitions = runtime::newRecord();
    engine->addSystem(ai.get(), ai->getSystemPriority(), &game);
    runtime::trace::Capture capture;
    ai->loadAIStates("assets/ai/States.hx");
    ai->loadAIReactions("assets/ai/Reactions.hx");
    ai->loadAIBrains("assets/ai/Brains.hx");
    for (const auto& line : capture.lines()) {
        const std::string& m = line.message;
        const bool levelVocabulary = m.starts_with("WARNING: Could not find step:") ||
                                     m.starts_with("WARNING: Could not find condition:") ||
                                     m.starts_with("WARNING: Could not find trigger:");
        EXPECT_TRUE(levelVocabulary) << m;
    }
    ASSERT_TRUE(ai->allAIBrains && ai->allAIReactions);
    for (const auto& [name, definition] : entityDefinitions()) {
        std::set<const runtime::Object*> seen;
        walkRecords(definition, seen, [&, &name = name](const runtime::Record& r) {
            if (const std::string brain = text(r.get("brain")); !brain.empty()) {
                EXPECT_TRUE(ai->allAIBrains->contains(brain)) << name << ": the brain \"" << brain << "\"";
            }
        });
    }
    for (const char* brain : {"levelGuard", "levelGuardPost", "levelCivilian", "levelPolice", "crewMember"}) {
        ASSERT_TRUE(ai->allAIBrains->contains(brain)) << brain;
        const std::string reactions = runtime::toString(ai->allAIBrains->find(brain)->second->get("reactions"));
        for (const char* ending : {"heistWon", "heistFailed"})
            EXPECT_NE(reactions.find(ending), std::string::npos) << brain << " does not react to " << ending;
    }
    engine->removeSystem(ai.get());
}

// The figure: what the content weighs, folder by folder.
TEST_F(DefinitionsContentTest, PrintsTheSizeOfTheAssetsFolderByFolder) {
    const fs::path root = fs::path(QUENDREL_SOURCE_DIR) / "assets";
    std::uintmax_t total = 0;
    for (const auto& folder : fs::directory_iterator(root)) {
        std::uintmax_t bytes = 0;
        if (folder.is_directory()) {
            for (const auto& f : fs::recursive_directory_iterator(folder))
                if (f.is_regular_file()) bytes += f.file_size();
        } else {
            bytes = folder.file_size();
        }
        total += bytes;
        std::cout << "[ size     ] assets/" << folder.path().filename().string() << ": " << bytes / 1024 << " KiB\n";
    }
    std::cout << "[ size     ] assets: " << total / 1024 << " KiB\n";
    EXPECT_LT(total, 20u * 1024 * 1024) << "the content stays under 20 MB";
}

}  // namespace
