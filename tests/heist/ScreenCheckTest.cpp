// The player's-eye check over every screen of the game, drawn at 1280 x 800 through the real
// game: the title, New, the jail, the city map before and after its reveal, the first heist's
// ready prompt and start with the action marker at the pointer and the crew chosen, the
// tactical pause, the pause menu with its music switch and its help, the getaway question, the
// results, the hideout with its store and hiring, every other level's ready prompt and start,
// the score and the load list. One tour reaches them all through real clicks and keys (the
// first heist as WholeHeistTest plays it, then the hideout's van and each level entered with
// that crew); at each screen a picture "screen_<name>.png" is saved under the build folder and
// the screen checker's rules are applied (see ScreenCheck.h). Each screen is then one case of
// the parameterised test, failing with the screen, the entity and the rule.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HeistScript.h"
#include "RenderScene.h"
#include "ScreenCheck.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/KeyboardSelectionSystem.h"
#include "engine/PersistedData.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/components/CarComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/progression/EndScoreSystem.h"
#include "heist/scenes/LevelBase.h"
#include "heist/scenes/LevelScenes.h"

namespace heist_testing {
namespace {

using app_testing::ScreenFinding;
using app_testing::ScreenRule;
using ecs::core::Entity;

// Findings other work mends: a screen's rule that fails today for a known finding, until that
// finding is mended. An entry is expected to fail; once its rule holds, the case fails asking
// for the entry to be removed. A screen written "* ready" stands for every screen whose name
// ends with " ready" (every level's ready prompt).
struct AwaitedMend {
    const char* screen;
    ScreenRule rule;
    const char* waitsFor;  // the finding, as the player meets it
};
const std::vector<AwaitedMend> kAwaitingMends = {};

bool covers(const AwaitedMend& entry, const std::string& screen) {
    const std::string pattern = entry.screen;
    if (pattern.starts_with("* ")) return screen.ends_with(pattern.substr(1));
    return pattern == screen;
}

// What the tour found on a screen.
struct ScreenReport {
    bool reached = false;
    std::vector<ScreenFinding> findings;
};

std::map<std::string, ScreenReport>& reports() {
    static std::map<std::string, ScreenReport> all;
    return all;
}
std::string& tourFailure() {
    static std::string failure;
    return failure;
}

std::string identifier(const std::string& name) {
    std::string out;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c))) out += c;
    return out;
}

// The levels entered one after the other with the hideout's crew.
std::vector<std::string> otherLevels() {
    std::vector<std::string> names;
    for (const auto& level : vesker::scenes::levelTable()) {
        const std::string name(level.name);
        if (name != "Hideout" && name != "Jail" && name != "Kiosk Snag" && name != "Score") names.push_back(name);
    }
    return names;
}

std::vector<std::string> screenNames() {
    std::vector<std::string> names{"title", "New", "jail", "map before reveal", "map after reveal", "map pause menu",
                                   "Kiosk Snag ready", "Kiosk Snag start", "Kiosk Snag pointer", "Kiosk Snag crew chosen",
                                   "tactical pause", "pause menu", "pause menu music", "pause menu help",
                                   "getaway question", "results", "hideout", "store", "store reopened", "hiring",
                                   "hideout van waits"};
    for (const std::string& level : otherLevels()) {
        names.push_back(level + " ready");
        names.push_back(level + " start");
    }
    names.insert(names.end(), {"load list", "load list full crew", "score", "quick keys"});
    return names;
}

// The quick key each crew member had on the first screen the tour saw it on, and the keys it
// had elsewhere: a crew member keeps its key from scene to scene (the screen "quick keys").
struct KeySeen {
    std::string screen;
    int key;
};
std::map<std::string, std::vector<KeySeen>>& quickKeys() {
    static std::map<std::string, std::vector<KeySeen>> all;
    return all;
}

void noteQuickKeys(HeistRunner& r, const std::string& screen) {
    auto* keys = r.game().engine->getSystem<tarnwick::engine::control::KeyboardSelectionSystem>();
    if (!keys) return;
    for (Entity* member : r.crew()) {
        auto* info = member->get<vesker::components::CharacterInfoComponent>();
        const int key = keys->getQuickKeyForEntity(member);
        if (!info || key == -1) continue;
        auto& seen = quickKeys()[runtime::toString(info->get_name())];
        if (seen.empty() || seen.back().key != key) seen.push_back({screen, key});
    }
}

Step theCrewKeepsItsQuickKeys() {
    return check("the crew's quick keys", [](HeistRunner&) {
        ScreenReport& report = reports()["quick keys"];
        report.reached = !quickKeys().empty();
        for (const auto& [name, seen] : quickKeys()) {
            if (seen.size() < 2) continue;
            std::string keys;
            for (const KeySeen& k : seen)
                keys += (keys.empty() ? "" : ", then ") + std::string(1, static_cast<char>(k.key)) + " from " + k.screen;
            report.findings.push_back({ScreenRule::keys, name, "changes its quick key between scenes: " + keys});
        }
    });
}

// Prints what a screen draws and what can be clicked, when QUENDREL_SCREEN_DUMP is set.
void dump(const std::string& screen, app_testing::ScreenCheck& check, ecs::core::Engine& engine) {
    if (!std::getenv("QUENDREL_SCREEN_DUMP")) return;
    std::printf("[ screen   ] %s\n", screen.c_str());
    for (const auto& d : check.drawnTexts())
        std::printf("    text   %s %s\n", app_testing::describeEntity(*d.entity).c_str(), d.box.toString().c_str());
    for (const auto& d : check.drawnSprites())
        std::printf("    sprite %s %s\n", app_testing::describeEntity(*d.entity).c_str(), d.box.toString().c_str());
    for (Entity* e = engine.entities().head; e; e = e->next)
        if (e->get<tarnwick::engine::control::ClickableComponent>())
            std::printf("    click  %s\n", app_testing::describeEntity(*e).c_str());
}

// A step that checks the screen now shown and saves its picture; `modalRoots` names the entities
// whose subtrees make a modal screen (empty: not modal).
Step look(const std::string& screen, std::vector<std::string> modalRoots = {}) {
    Step step = check("look at the screen " + screen, [screen, modalRoots](HeistRunner& r) {
        ecs::core::Engine& engine = *r.game().engine;
        auto* cameras = engine.getSystem<tarnwick::engine::rendering::CameraSystem>();
        ASSERT_TRUE(cameras && cameras->screen) << screen << ": no screen camera";
        r.savePicture("screen_" + identifier(screen));
        const auto hover = [&r](geom::Vec2 at) {
            r.pushMouse(SDL_MOUSEMOTION, 0, at);
            r.frame();
            r.frame();
        };
        app_testing::ScreenCheck check(engine, *cameras->screen, *r.game().get_screenLayers(), HeistRunner::kWidth,
                                       HeistRunner::kHeight, hover);
        // The picture just taken: rows bottom first, four bytes a pixel.
        const auto shot = std::make_shared<std::vector<std::uint8_t>>(r.windowPixels());
        check.readPixelsWith([shot](int x, int y) {
            x = std::clamp(x, 0, HeistRunner::kWidth - 1);
            y = std::clamp(y, 0, HeistRunner::kHeight - 1);
            const std::size_t at = (static_cast<std::size_t>(HeistRunner::kHeight - 1 - y) * HeistRunner::kWidth + x) * 4;
            return std::array<int, 3>{(*shot)[at], (*shot)[at + 1], (*shot)[at + 2]};
        });
        dump(screen, check, engine);
        std::vector<Entity*> roots;
        for (const std::string& name : modalRoots)
            if (Entity* e = r.find(name)) roots.push_back(e);
        const auto owned = [roots](const Entity& e) {
            for (const Entity* p = &e; p; p = p->parent())
                if (std::find(roots.begin(), roots.end(), p) != roots.end()) return true;
            return false;
        };
        noteQuickKeys(r, screen);
        ScreenReport& report = reports()[screen];
        report.reached = true;
        report.findings = check.checkDrawn(owned);
        for (ScreenFinding& f : check.checkClickAreas()) report.findings.push_back(std::move(f));
        for (ScreenFinding& f : check.checkUnseen()) report.findings.push_back(std::move(f));
        for (ScreenFinding& f : check.checkInstructions()) report.findings.push_back(std::move(f));
        for (ScreenFinding& f : check.checkLegible()) report.findings.push_back(std::move(f));
        if (!modalRoots.empty())
            for (ScreenFinding& f : check.checkModal(owned)) report.findings.push_back(std::move(f));
        // Rest the pointer in the middle, away from the edges that scroll a level's view.
        hover({HeistRunner::kWidth / 2.0, HeistRunner::kHeight / 2.0});
    });
    step.looks = true;
    return step;
}

// The score's lines against the crew standing in the score's level, added to the screen's
// findings.
Step scoreLinesClearOfTheCrew() {
    return check("the score's lines clear of the crew", [](HeistRunner& r) {
        ecs::core::Engine& engine = *r.game().engine;
        auto* cameras = engine.getSystem<tarnwick::engine::rendering::CameraSystem>();
        auto* roll = engine.getSystem<vesker::systems::EndScoreSystem>();
        auto* level = dynamic_cast<vesker::scenes::LevelBase*>(r.game().currentScene.get());
        ASSERT_TRUE(cameras && cameras->screen && roll && level && level->worldCameraComponent);
        app_testing::ScreenCheck check(engine, *cameras->screen, *r.game().get_screenLayers(), HeistRunner::kWidth,
                                       HeistRunner::kHeight, [](geom::Vec2) {});
        const std::vector<Entity*> lines{roll->heistScore.get(), roll->knoxScore.get(), roll->playTime.get(),
                                         roll->discovery.get(), roll->greens.get()};
        for (ScreenFinding& f : check.checkClearOf(lines, r.crew(), *level->worldCameraComponent))
            reports()["score"].findings.push_back(std::move(f));
    });
}

// The first crew member chosen by its key, the pointer rested on the street: the marker of the
// action it offers there stands at the pointer (the screen "Kiosk Snag pointer").
HeistScript actionMarkerAtThePointer() {
    const geom::Vec2 street{800, 450};
    return {pressKey(SDLK_1),
            {"rest the pointer on the street", [street](HeistRunner& r) { r.pushMouse(SDL_MOUSEMOTION, 0, street); }, {}, 10,
             false, 10},
            check("the action marker at the pointer", [street](HeistRunner& r) {
                auto* cameras = r.game().engine->getSystem<tarnwick::engine::rendering::CameraSystem>();
                auto* level = dynamic_cast<vesker::scenes::LevelBase*>(r.game().currentScene.get());
                ASSERT_TRUE(cameras && cameras->screen && level && level->worldCameraComponent);
                Entity* marker = nullptr;
                for (Entity* member : r.crew())
                    if (auto* orders = member->get<vesker::control::UserCommandComponent>();
                        orders && orders->possibleActionTooltip) {
                        const auto icons = orders->possibleActionTooltip->getChildEntitiesByTag(std::string("actionTooltipIcon"));
                        if (!icons.empty()) marker = icons.front();
                    }
                app_testing::ScreenCheck check(*r.game().engine, *cameras->screen, *r.game().get_screenLayers(),
                                               HeistRunner::kWidth, HeistRunner::kHeight, [](geom::Vec2) {});
                ScreenReport& report = reports()["Kiosk Snag pointer"];
                report.reached = true;
                report.findings = check.checkPointerMarker(marker, street, *level->worldCameraComponent);
            })};
}

// The pause menu's music entry, clicked twice: it reads whether the music plays, before and
// after each click (the screen "pause menu music").
HeistScript musicEntryShowsItsState() {
    const auto reads = [](const std::string& expected) {
        return check("the music entry reads \"" + expected + "\"", [expected](HeistRunner& r) {
            ScreenReport& report = reports()["pause menu music"];
            report.reached = true;
            Entity* entry = r.find("escMenuMusic");
            auto* text = entry ? entry->get<tarnwick::engine::rendering::PixelTextComponent>() : nullptr;
            const std::string shown = text ? text->get_text() : "(no entry)";
            if (shown != expected)
                report.findings.push_back({ScreenRule::switches, "the music entry",
                                           "reads \"" + shown + "\" where it should read \"" + expected + "\""});
        });
    };
    return {reads("Music: on"),  click(screenEntity("escMenuMusic")), waitFrames(2), reads("Music: off"),
            click(screenEntity("escMenuMusic")), waitFrames(2), reads("Music: on")};
}

// The first heist's script with a look after each of its pictures, the map's pause menu, and
// the pause screens looked at once the heist has started.
HeistScript firstHeistLooked() {
    const std::map<std::string, Step> after{
            {"picture menu", look("title")},
            {"picture jail", look("jail")},
            {"picture map_before_reveal", look("map before reveal")},
            {"picture ready_prompt", look("Kiosk Snag ready")},
            {"picture getaway_dialog", look("getaway question", {"areyousure"})},
            {"picture results", look("results", {"escMenuBGGradientLowerZ", "backToHideout", "toMap", "resetButton"})},
            {"picture hideout", look("hideout")},
    };
    HeistScript script;
    for (Step& step : firstHeist()) {
        const std::string label = step.label;
        script.push_back(std::move(step));
        if (label == "click \"titleMenuNew\"") script.push_back(look("New"));
        if (label == "picture map_after_reveal") {
            script.insert(script.end(), {look("map after reveal"), pressKey(SDLK_ESCAPE), waitFrames(30),
                                         look("map pause menu", {"escMenu"}), pressKey(SDLK_ESCAPE), waitFrames(30)});
        }
        if (auto found = after.find(label); found != after.end()) script.push_back(found->second);
        if (label == "picture level_start") {
            script.push_back(look("Kiosk Snag start"));
            for (Step& marker : actionMarkerAtThePointer()) script.push_back(std::move(marker));
            // Both crew members chosen, side by side: their names and money show.
            script.insert(script.end(), {holdKey(SDLK_LSHIFT, true), pressKey(SDLK_2), holdKey(SDLK_LSHIFT, false),
                                         waitFrames(5), look("Kiosk Snag crew chosen")});
            script.insert(script.end(), {pressKey(SDLK_SPACE), waitFrames(5),
                                         look("tactical pause"), pressKey(SDLK_SPACE), pressKey(SDLK_ESCAPE),
                                         waitFrames(30), look("pause menu", {"escMenu"})});
            for (Step& music : musicEntryShowsItsState()) script.push_back(std::move(music));
            script.insert(script.end(), {click(screenEntity("escMenuHelp")), waitFrames(10),
                                         look("pause menu help", {"escMenu", "helpScreen"}), pressKey(SDLK_ESCAPE),
                                         waitFrames(5), pressKey(SDLK_ESCAPE), waitFrames(10)});
        }
    }
    return script;
}

// A save beside the tour's own, as a longer game leaves it: the longest level name and a crew
// of six, every slot of the load list's details filled.
Step aSaveWithAFullCrew() {
    return {"a save with a crew of six", [](HeistRunner& r) {
                r.storage.write("vesker_20240601090000.dat.json",
                                R"({"latestLevel":"Suspicious Alley","date":"2024-06-01 09:00:00","loot":1234567,"goons":{)"
                                R"("Zezi Dovod":{"name":"Zezi Dovod","visualName":"zezi"},)"
                                R"("Duzidoz Dovod":{"name":"Duzidoz Dovod","visualName":"duzidoz"},)"
                                R"("Marlo Quimby":{"name":"Marlo Quimby","visualName":"goonMaleA"},)"
                                R"("Tessa Varnholt":{"name":"Tessa Varnholt","visualName":"goonFemaleA"},)"
                                R"("Orrin Bakewell":{"name":"Orrin Bakewell","visualName":"goonMaleB"},)"
                                R"("Ilse Fennimore":{"name":"Ilse Fennimore","visualName":"goonFemaleB"}}})");
                auto save = std::make_shared<tarnwick::engine::PersistedData>();
                save->load("20240601090000");
                r.game().allSaves.push_back(save);
            }, {}, 1};
}

// The load list's row of that place, top first.
Target loadListRow(int index) {
    return {"row " + std::to_string(index) + " of the load list",
            [index](const HeistRunner& r) -> Entity* {
                Entity* list = r.find("titleMenuLoadGameList");
                if (!list || index >= static_cast<int>(list->children().size())) return nullptr;
                return list->children()[static_cast<std::size_t>(index)].get();
            },
            Target::Space::screen};
}

// One crew member in the hideout's van, which takes the whole crew: where its getaway button
// will stand, the screen shows the button waiting and what for (the screen "hideout van waits").
Step theGetawayWaitsForTheCrew() {
    return check("the getaway's place while the crew gets in", [](HeistRunner& r) {
        ScreenReport& report = reports()["hideout van waits"];
        report.reached = true;
        ecs::core::Engine& engine = *r.game().engine;
        auto* cameras = engine.getSystem<tarnwick::engine::rendering::CameraSystem>();
        auto* level = dynamic_cast<vesker::scenes::LevelBase*>(r.game().currentScene.get());
        Entity* van = r.find("getawayCar");
        auto* car = van ? van->get<vesker::components::CarComponent>() : nullptr;
        ASSERT_TRUE(cameras && cameras->screen && level && level->worldCameraComponent && car);
        ASSERT_TRUE(car->requiresAllGoons && car->powered && car->unloadButton) << "somebody is in the van";
        ASSERT_FALSE(car->getawayButton) << "the crew outside holds the getaway back";
        // The button's place: its definition's position on the van.
        const runtime::Value definition = vesker::systems::definitionOf(&r.game(), car->getawayButtonDefinition);
        runtime::Ref<Entity> button = definition.isObject() ? Entity::create(definition) : nullptr;
        ASSERT_TRUE(button && button->get<tarnwick::engine::core::TransformComponent>());
        const geom::Vec2 local = button->get<tarnwick::engine::core::TransformComponent>()->get_localPosition();
        geom::Vec2 at;
        level->worldCameraComponent->worldToScreen(
            at, van->get<tarnwick::engine::core::TransformComponent>()->get_global().transformPoint(local.x, local.y));
        app_testing::ScreenCheck check(engine, *cameras->screen, *r.game().get_screenLayers(), HeistRunner::kWidth,
                                       HeistRunner::kHeight, [](geom::Vec2) {});
        for (const auto& d : check.drawnUnder(*van, *level->worldCameraComponent))
            if (at.x >= d.box.left && at.x <= d.box.right && at.y >= d.box.top && at.y <= d.box.bottom) return;
        report.findings.push_back({ScreenRule::waits, "the hideout's van",
                                   "holds part of the crew and shows nothing where its getaway button will stand, at (" +
                                       std::to_string(std::lround(at.x)) + ", " + std::to_string(std::lround(at.y)) +
                                       "): the player cannot tell it waits for the others"});
    });
}

// The hideout's store (opened twice) and hiring, then the crew into the van, each other level
// entered with that crew, the title's load list with each save's details, and the score.
HeistScript restOfTheGame() {
    HeistScript script{
            pressKey(SDLK_RETURN),  // the hideout's ready prompt
            waitFrames(30),
            click(screenEntity("hideoutStore")),
            waitFrames(60),
            look("store", {"storeScreen"}),
            click(screenEntity("CloseStore")),
            waitFrames(60),
            click(screenEntity("hideoutStore")),
            waitFrames(60),
            look("store reopened", {"storeScreen"}),
            click(screenEntity("CloseStore")),
            waitFrames(60),
            click(screenEntity("hideoutHire")),
            waitFrames(60),
            look("hiring", {"hireScreen"}),
            click(screenEntity("CancelHire")),
            waitFrames(60),
            // The crew into the hideout's van: the levels below are entered with them.
            lookAt(worldEntity("getawayCar")),
            pressKey(SDLK_1),
            rightClick(worldEntity("getawayCar")),
            waitUntil("one crew member in the van", [](HeistRunner& r) { return r.crew().size() == 1; }, 1200),
            waitFrames(5),
            look("hideout van waits"),
            theGetawayWaitsForTheCrew(),
            pressKey(SDLK_2),
            rightClick(worldEntity("getawayCar")),
            waitUntil("the crew in the van", [](HeistRunner& r) { return r.crew().empty(); }, 1200),
    };
    for (const std::string& level : otherLevels()) {
        script.push_back({"enter " + level, [level](HeistRunner& r) { r.game().loadScene(level); }, {}, 1});
        script.push_back(waitForScene(level));
        script.push_back(waitUntil("the ready prompt of " + level, [](HeistRunner& r) { return r.find("ready") != nullptr; }, 120));
        script.push_back(waitFrames(10));
        script.push_back(look(level + " ready"));
        script.push_back(pressKey(SDLK_RETURN));
        script.push_back(waitFrames(30));
        script.push_back(look(level + " start"));
    }
    script.insert(script.end(), {
            aSaveWithAFullCrew(),
            {"back to the title", [](HeistRunner& r) { r.game().loadScene("Splash"); }, {}, 1},
            waitForScene("Splash"),
            waitUntil("the title menu", [](HeistRunner& r) { return r.find("titleMenuLoad") != nullptr; }, 600),
            waitFrames(60),
            click(screenEntity("titleMenuLoad")),
            waitFrames(60),
            click(loadListRow(0)),
            waitFrames(10),
            look("load list"),
            click(loadListRow(1)),
            waitFrames(10),
            look("load list full crew"),
            {"enter the score", [](HeistRunner& r) { r.game().loadScene("Score"); }, {}, 1},
            waitForScene("Score"),
            waitFrames(10),
            pressKey(SDLK_RETURN),
            waitUntil("the score's five lines",
                      [](HeistRunner& r) {
                          auto* roll = r.game().engine->getSystem<vesker::systems::EndScoreSystem>();
                          return roll && roll->currentState > vesker::systems::EndScoreSystem::GreensState;
                      },
                      1500),
            waitFrames(30),
            look("score"),
            scoreLinesClearOfTheCrew(),
            theCrewKeepsItsQuickKeys(),
    });
    return script;
}

// The tour runs once, in the first case's set-up, so its failures show in that case; every
// case then reads its screen's report.
class ScreenCheckTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        static bool toured = false;
        if (toured) return;
        toured = true;
        HeistRunner runner;
        HeistScript script = firstHeistLooked();
        for (Step& step : restOfTheGame()) script.push_back(std::move(step));
        if (!runner.run(script)) tourFailure() = "the tour stopped in the scene \"" + runner.sceneName() + "\"";
        std::printf("[ figures  ] the tour: %d frames, %.1f ms a frame; %d of them drawn, %.1f ms a drawn frame\n",
                    runner.frames, runner.frames ? runner.frameWallMs / runner.frames : 0.0, runner.drawnFrames,
                    runner.drawnFrames ? runner.drawnFrameWallMs / runner.drawnFrames : 0.0);
    }
};

TEST_P(ScreenCheckTest, FollowsTheScreenRules) {
    const std::string& screen = GetParam();
    const auto found = reports().find(screen);
    ASSERT_TRUE(found != reports().end() && found->second.reached)
        << screen << ": never reached; " << (tourFailure().empty() ? "the tour passed it by" : tourFailure());
    const std::vector<ScreenFinding>& findings = found->second.findings;
    for (const AwaitedMend& awaited : kAwaitingMends) {
        if (!covers(awaited, screen)) continue;
        const bool fails = std::any_of(findings.begin(), findings.end(),
                                       [&](const ScreenFinding& f) { return f.rule == awaited.rule; });
        EXPECT_TRUE(fails) << screen << ": the rule \"" << app_testing::ruleName(awaited.rule)
                           << "\" holds now; remove its entry (" << awaited.waitsFor << ") from kAwaitingMends";
    }
    for (const ScreenFinding& f : findings) {
        const bool awaited = std::any_of(std::begin(kAwaitingMends), std::end(kAwaitingMends), [&](const AwaitedMend& a) {
            return covers(a, screen) && a.rule == f.rule;
        });
        if (awaited) {
            std::printf("[ awaited  ] %s: %s: %s %s\n", screen.c_str(), app_testing::ruleName(f.rule), f.entity.c_str(),
                        f.detail.c_str());
            continue;
        }
        ADD_FAILURE() << screen << ": " << f.entity << " breaks the rule \"" << app_testing::ruleName(f.rule)
                      << "\": " << f.detail;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenCheckTest, ::testing::ValuesIn(screenNames()),
                         [](const auto& info) { return identifier(info.param); });

}  // namespace
}  // namespace heist_testing
