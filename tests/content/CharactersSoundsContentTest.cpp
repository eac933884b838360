// The game's characters and sounds as the engine reads them: the two skeletal-animation files
// load cleanly and hold every entity, character map and animation that the definitions, the
// crew tables and the game's systems ask for; every clip named is in a manifest and every
// manifest file decodes; the generators reproduce the committed files; and a few characters
// in different looks are drawn through the renderer
// (picture: <build>/tests/content/pictures/content-characters.png).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "RenderScene.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/core/TransformComponent.h"
#include "engine/spriter/SpriterClasses.h"
#include "engine/spriter/SpriterComponent.h"
#include "engine/spriter/SpriterSystem.h"
#include "engine/spriter/scml/ScmlObject.h"
#include "heist/TheQuendrel.h"
#include "platform/AudioDecoder.h"
#include "runtime/Assets.h"
#include "runtime/Json.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace content_testing {
namespace {

namespace fs = std::filesystem;
using namespace tarnwick::engine;
using namespace tarnwick::engine::spriter;
using runtime::Value;
using Names = std::set<std::string>;

const fs::path kSource = QUENDREL_SOURCE_DIR;
const char* const kCharacters = "assets/spritesheets/goonA_003.scml";
const char* const kEffects = "assets/spritesheets/spriterFX.scml";
// The kinds of people of a level; the character file has one entity for each.
const Names kPeople = {"goon", "guard", "civilian", "police"};

// What the game's systems ask for by name, beside what the content names: the animation
// priorities' idle, both built-in movement modes (each also aiming), intimidation's aim and
// raised hands; the music the scenes and the music director load; the footsteps (a movement
// mode's name is its footstep clip) and the police siren.
const Names kSystemAnimations = {"idle", "walk", "run", "walkAim", "runAim", "aim", "handsUp"};
const Names kSystemClips = {"musicOpening", "musicMap", "musicSneak", "musicExciting", "musicChaos",
                            "musicWin",     "musicFail", "musicHalloween", "halloween", "walk",
                            "run",          "policeSiren"};

// The names a definition tree asks for, collected by key wherever they stand.
struct Asked {
    Names entities, looks, maps, prefixes, suffixes, moves, weaponAnimations, actions, clips;
};

void strings(const Value& v, Names& into) {
    if (v.isString()) into.insert(v.asString());
    if (auto* a = v.as<runtime::Array>())
        for (const Value& item : a->items) strings(item, into);
}

void collect(const Value& v, Asked& asked, int depth = 0) {
    if (depth > 40) return;  // definitions nest a few levels; deeper is a loop
    if (auto* a = v.as<runtime::Array>()) {
        for (const Value& item : a->items) collect(item, asked, depth + 1);
        return;
    }
    auto* r = v.as<runtime::Record>();
    if (!r) return;
    const std::pair<const char*, Names*> byKey[] = {
        {"spriterEntityName", &asked.entities}, {"defaultCharMaps", &asked.looks},
        {"equipCharacterMaps", &asked.maps},    {"disguiseCharMaps", &asked.maps},
        {"animationPrefix", &asked.prefixes},   {"animationSuffix", &asked.suffixes},
        {"aimAnimation", &asked.weaponAnimations}, {"attackAnimations", &asked.weaponAnimations},
        {"anims", &asked.actions},              {"autoPlay", &asked.clips}};
    for (const auto& [key, value] : r->fields.entries()) {
        for (const auto& [name, into] : byKey)
            if (key == name) strings(value, *into);
        if (key.find("Clip") != std::string::npos || key.find("Sound") != std::string::npos) strings(value, asked.clips);
        if (key == "modes")
            if (auto* modes = value.as<runtime::Record>())
                for (const auto& mode : modes->fields.entries()) asked.moves.insert(mode.first);
        collect(value, asked, depth + 1);
    }
}

// Everything the definitions, the crew looks and the systems ask for.
const Asked& asked() {
    static const Asked all = [] {
        vesker::registerTheQuendrelClasses();
        runtime::assets::setRoot(kSource / "assets");
        auto definitions = runtime::newRecord();
        EntityDefinitionsLoader::loadStartupDefinitions(definitions);
        Asked a;
        collect(Value(definitions), a);
        if (auto text = runtime::assets::readText("assets/goons/visuals.json"))
            if (auto visuals = runtime::json::parse(*text))
                for (const char* list : {"visualsMale", "visualsFemale"})
                    if (auto* records = runtime::getField(*visuals, list).as<runtime::Array>())
                        for (const Value& record : records->items) {
                            strings(runtime::getField(record, "name"), a.looks);
                            strings(runtime::getField(record, "animationSuffix"), a.suffixes);
                        }
        a.moves.insert({"walk", "run"});
        a.clips.insert(kSystemClips.begin(), kSystemClips.end());
        a.clips.insert(a.moves.begin(), a.moves.end());
        return a;
    }();
    return all;
}

class CharacterFiles : public testing::Test {
protected:
    static void SetUpTestSuite() {
        registerSpriterClasses();
        runtime::assets::setRoot(kSource / "assets");
        system_ = runtime::make<SpriterSystem>();
        runtime::trace::Capture capture;
        system_->addScml(kCharacters);
        system_->addScml(kEffects);
        traced_ = capture.text();
    }
    static void TearDownTestSuite() { system_ = nullptr; }
    // The loaded file (the tests check first that it loaded).
    static const ScmlObject& document(const char* path) { return *system_->cached(path); }

    static inline runtime::Ref<SpriterSystem> system_;
    static inline std::string traced_;
};

TEST_F(CharacterFiles, BothLoadWithoutATraceLine) {
    EXPECT_EQ(traced_, "");
    ASSERT_NE(system_->cached(kCharacters), nullptr);
    ASSERT_NE(system_->cached(kEffects), nullptr);
    EXPECT_FALSE(document(kEffects).entities().names().empty());
}

TEST_F(CharacterFiles, EveryEntityAndCharacterMapAskedForExists) {
    ASSERT_NE(system_->cached(kCharacters), nullptr);
    const Asked& a = asked();
    const ScmlObject& people = document(kCharacters);
    for (const std::string& name : a.entities)
        EXPECT_TRUE(people.entities().find(name) || document(kEffects).entities().find(name)) << "entity " << name;
    Names maps = a.maps;
    for (const std::string& look : a.looks) maps.insert({look, look + "_carried"});
    for (const std::string& entity : kPeople) {
        const SpriterEntity* e = people.entities().find(entity);
        ASSERT_TRUE(e) << "entity " << entity;
        for (const std::string& map : maps) EXPECT_TRUE(e->characterMaps->find(map)) << entity << ": map " << map;
    }
}

// The full names playing asks for: prefix + "_" + name + "_" + suffix, each part only when set.
Names fullNames(const Names& names, const Names& prefixes, const Names& suffixes) {
    Names out;
    for (const std::string& prefix : prefixes)
        for (const std::string& name : names)
            for (const std::string& suffix : suffixes)
                out.insert((prefix.empty() ? "" : prefix + "_") + name + (suffix.empty() ? "" : "_" + suffix));
    return out;
}

TEST_F(CharacterFiles, EveryAnimationAskedForExistsUnderEveryPrefixAndSuffix) {
    ASSERT_NE(system_->cached(kCharacters), nullptr);
    const Asked& a = asked();
    Names prefixed = kSystemAnimations;  // started with the equipment's prefix
    prefixed.insert(a.weaponAnimations.begin(), a.weaponAnimations.end());
    for (const std::string& move : a.moves) prefixed.insert({move, move + "Aim"});
    Names prefixes = a.prefixes, suffixes = a.suffixes;
    prefixes.insert("");
    suffixes.insert("");
    Names wanted = fullNames(prefixed, prefixes, suffixes);
    const Names actions = fullNames(a.actions, {""}, suffixes);  // special actions ignore the prefix
    wanted.insert(actions.begin(), actions.end());
    for (const std::string& entity : kPeople) {
        const SpriterEntity* e = document(kCharacters).entities().find(entity);
        ASSERT_TRUE(e) << "entity " << entity;
        int missing = 0;
        for (const std::string& name : wanted)
            if (!e->animations.find(name) && ++missing <= 10) ADD_FAILURE() << entity << ": no animation " << name;
        EXPECT_EQ(missing, 0) << entity << " lacks " << missing << " of " << wanted.size() << " animations";
    }
}

// --- Sounds ---------------------------------------------------------------------------------

Value manifest(const char* path) {
    runtime::assets::setRoot(kSource / "assets");
    const auto text = runtime::assets::readText(path);
    EXPECT_TRUE(text) << path;
    const auto parsed = text ? runtime::json::parse(*text) : std::nullopt;
    EXPECT_TRUE(parsed && parsed->as<runtime::Record>()) << path << " is a JSON object";
    return parsed ? *parsed : Value();
}

TEST(SoundManifests, HoldEveryClipNamedAndEveryFileDecodes) {
    const Value manifests[] = {manifest("assets/audio/mission.json"), manifest("assets/audio/music.json")};
    Names clips;
    for (const Value& m : manifests) {
        auto* r = m.as<runtime::Record>();
        if (!r) continue;
        for (const auto& [name, variants] : r->fields.entries()) {
            EXPECT_TRUE(clips.insert(name).second) << name << " is in both manifests";
            auto* list = variants.as<runtime::Array>();
            ASSERT_TRUE(list && list->length() > 0) << name << " lists its variants";
            for (const Value& variant : list->items) {
                const Value file = runtime::getField(variant, "file");
                ASSERT_TRUE(file.isString()) << name;
                const auto decoded = platform::decodeAudioFile(file.asString());
                EXPECT_TRUE(decoded && !decoded->data.empty()) << name << ": " << file.asString();
            }
        }
    }
    for (const std::string& clip : asked().clips) EXPECT_TRUE(clips.count(clip)) << "no clip " << clip;
}

// --- The generators -------------------------------------------------------------------------

std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a generator into a fresh scratch folder; its exit status.
int generate(const char* script, const fs::path& scratch) {
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const std::string command = "cd '" + kSource.string() + "' && PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 scripts/" + script + " '" +
                                scratch.string() + "' > '" + (scratch / "log.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every file the generator wrote (but its log) equals the committed one, and `expected` were written.
void expectSame(const fs::path& scratch, const fs::path& committed, const std::vector<std::string>& expected,
                const std::function<bool(const fs::path&)>& compared) {
    for (const std::string& name : expected) EXPECT_TRUE(fs::exists(scratch / name)) << "not written: " << name;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
        const fs::path rel = fs::relative(entry.path(), scratch);
        if (!entry.is_regular_file() || rel == "log.txt" || !compared(rel)) continue;
        ++files;
        EXPECT_TRUE(bytes(entry.path()) == bytes(committed / rel)) << rel << " differs from the committed file";
    }
    EXPECT_GT(files, 0);
}

TEST(Generators, TheCharactersScriptReproducesTheCommittedFiles) {
    const fs::path scratch = fs::path(CONTENT_SCRATCH_DIR) / "characters";
    ASSERT_EQ(generate("make-characters.py", scratch), 0) << bytes(scratch / "log.txt");
    expectSame(scratch, kSource / "assets/spritesheets",
               {"goonA_003.scml", "goonA_003.png", "goonA_003.xml", "spriterFX.scml", "spriterFX.png", "spriterFX.xml"},
               [](const fs::path&) { return true; });
}

bool hasOggenc() { return std::system("command -v oggenc > /dev/null 2>&1") == 0; }

TEST(Generators, TheSoundsScriptReproducesTheCommittedFiles) {
    const fs::path scratch = fs::path(CONTENT_SCRATCH_DIR) / "sounds";
    const bool ogg = hasOggenc();
    // Without the encoder the script writes the effects and their manifest and says so.
    ASSERT_EQ(generate("make-sounds.py", scratch), ogg ? 0 : 3) << bytes(scratch / "log.txt");
    expectSame(scratch, kSource / "assets/audio", {"mission.json", "sfx/walk1.wav"},
               [ogg](const fs::path& rel) { return ogg || rel.extension() != ".ogg"; });
    if (!ogg) GTEST_SKIP() << "oggenc (package vorbis-tools) is absent: the music was not re-encoded or compared";
    EXPECT_TRUE(fs::exists(scratch / "music.json"));
}

// --- A picture ------------------------------------------------------------------------------

constexpr int OBJECTS = 3;  // a layer of the game's table that keeps creation order

class CharacterPicture : public rendering_testing::RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        registerSpriterClasses();
        auto entry = runtime::newRecord();
        entry->set("bitmap", "assets/spritesheets/goonA_003.png");
        entry->set("definitions", "assets/spritesheets/goonA_003.xml");
        entry->set("pixelDensity", 128);
        sheets->addSpriteSheet("spriterCharacters", Value(entry));
        spriter = runtime::make<SpriterSystem>();
        engine->addSystem(spriter.get(), 14, &game);
        spriter->addScml(kCharacters);
        addCamera({OBJECTS}, 0, 0, 128);
    }
    // A person of the entity at (x, y) game units playing `animation`, under the maps.
    void person(double x, double y, const char* entity, const char* animation, std::vector<const char*> maps) {
        auto fields = runtime::newRecord();
        fields->set("spriterEntityName", entity);
        fields->set("sheet", "spriterCharacters");
        fields->set("layer", OBJECTS);
        auto e = ecs::core::Entity::construct();
        auto t = Component::create<core::TransformComponent>();
        t->localPositionFromValues(x, y);
        e->add(t);
        e->add(Component::create<SpriterComponent>(Value(fields)));
        engine->addEntity(e.get());
        SpriterComponent& c = *e->get<SpriterComponent>();
        for (const char* map : maps) EXPECT_TRUE(c.applyCharacterMap(map, false)) << entity << ": " << map;
        EXPECT_TRUE(c.playAnim(animation, true)) << entity << ": " << animation;
    }
    // The window pixel of a point given in the person's own pixels (x right, y forward).
    static std::array<int, 4> at(const rendering_testing::Pixels& p, double x, double y, int dx, int dy) {
        return p.at(static_cast<int>(kWidth / 2 + x * 128) + dx, static_cast<int>(kHeight / 2 + y * 128) + dy);
    }

    runtime::Ref<SpriterSystem> spriter;
};

TEST_F(CharacterPicture, PeopleInTheirLooksCarryingAndArmed) {
    struct Person {
        double x, y;
        const char* entity;
        const char* animation;
        std::vector<const char*> maps;
        int jacket;  // at the left of the torso
    };
    const Person people[] = {
        {-0.9, 0.45, "goon", "idle", {}, 0x8A1E1E},           {-0.3, 0.45, "guard", "walk", {}, 0x2F4C8F},
        {0.3, 0.45, "civilian", "handsUp", {}, 0xD8C8A0},     {0.9, 0.45, "police", "aim", {"armed"}, 0x1A2440},
        {-0.9, -0.45, "goon", "run", {"zezi"}, 0x6A2E8A},     {-0.3, -0.45, "goon", "walkAim", {"punk", "pistol"}, 0x1E8A6A},
        {0.3, -0.45, "goon", "idle", {"slick", "guardUniform"}, 0x2F4C8F},
        {0.9, -0.45, "goon", "walk", {"duzidoz", "guard_carried"}, 0x2F4C8F},
    };
    for (const Person& p : people) person(p.x, p.y, p.entity, p.animation, p.maps);
    frame(0);
    const rendering_testing::Pixels p = window();
    rendering_testing::savePixels("content-characters", p);
    for (const Person& who : people) {
        const std::array<int, 4> got = at(p, who.x, who.y, -20, 0);
        const int want[3] = {(who.jacket >> 16) & 255, (who.jacket >> 8) & 255, who.jacket & 255};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[static_cast<std::size_t>(i)], want[i], 3) << who.entity << " " << who.animation << ", channel " << i;
    }
}

}  // namespace
}  // namespace content_testing
