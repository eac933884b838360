// The title's ways into a game, as a player meets them over several starts of the program: the
// load list after a click that skipped the logo, and where Continue and Load lead once the
// tutorial was played through or skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HeistScript.h"
#include "ScreenCheck.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/components/CarComponent.h"
#include "heist/scenes/SplashScene.h"

namespace heist_testing::title_flow {
namespace {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Value;
namespace te = tarnwick::engine;

// Presses and releases the left button at a window pixel, a frame each, as a hand does.
Step clickAtPixel(const std::string& label, std::shared_ptr<Vec2> pixel) {
    auto phase = std::make_shared<int>(0);
    return {label, [phase, pixel](HeistRunner& r) {
                *phase = 0;
                r.pushMouse(SDL_MOUSEMOTION, 0, *pixel);
            },
            [phase, pixel](HeistRunner& r) {
                switch ((*phase)++) {
                    case 0: r.pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, *pixel); return false;
                    case 1: r.pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, *pixel); return false;
                    default: return true;
                }
            },
            5};
}

// A check that reads the window: the frame before it is drawn.
Step seenCheck(const std::string& label, std::function<void(HeistRunner&)> expectations) {
    Step step = check(label, std::move(expectations));
    step.looks = true;
    return step;
}

Step theMenu() {
    return waitUntil("the title's menu", [](HeistRunner& r) { return r.find("titleMenuLoad") != nullptr; }, 420);
}

vesker::scenes::SplashScene* title(HeistRunner& r) {
    return dynamic_cast<vesker::scenes::SplashScene*>(r.game().currentScene.get());
}

std::string saveOf(const char* date, const char* level) {
    return std::string(R"({"loot":100,"date":")") + date + R"(","latestLevel":")" + level +
           R"(","playedTutorial":true})";
}

// A player who skips the logo with a click where "Load game" then stands (the menu comes up
// under the pointer in that very frame, and the click's release lands on the entry), then
// clicks "Load game" again: the list shows both saves. It used to come up empty: the rows were
// made while the screen guard kept the list out, and drawn under its backdrop once it came.
TEST(TitleFlow, TheLoadListShowsTheSavesAfterAClickThatSkippedTheLogo) {
    HeistRunner runner;
    runner.storage.write("vesker_20240610080000.dat.json", saveOf("2024-06-10 08:00:00", "Bar"));
    runner.storage.write("vesker_20240609080000.dat.json", saveOf("2024-06-09 08:00:00", "Minimart"));
    runner.restart();
    // Where the entry stands, seen on a first start; the second start is the player's.
    auto load = std::make_shared<Vec2>();
    ASSERT_TRUE(runner.run({theMenu(), waitFrames(5), check("where Load stands", [load](HeistRunner& r) {
                                ASSERT_TRUE(r.screenPointOf(screenEntity("titleMenuLoad"), *load));
                            })}));
    runner.restart();
    const HeistScript script = {
        waitUntil("the logo", [](HeistRunner& r) { return r.sceneName() == "Splash"; }, 60),
        waitFrames(20),
        clickAtPixel("a click on the logo, where Load will stand", load),
        theMenu(),
        waitFrames(30),
        click(screenEntity("titleMenuLoad")),
        waitFrames(10),
        picture("title_load_list"),
        seenCheck("the list", [](HeistRunner& r) {
            auto* scene = title(r);
            ASSERT_TRUE(scene);
            EXPECT_EQ(scene->currentScreen, "LoadGame");
            auto* cameras = r.game().engine->getSystem<te::rendering::CameraSystem>();
            ASSERT_TRUE(cameras && cameras->screen);
            const app_testing::ScreenCheck screen(*r.game().engine, *cameras->screen, *r.game().get_screenLayers(),
                                                  HeistRunner::kWidth, HeistRunner::kHeight, [](Vec2) {});
            // Seen, not only laid out: the light glyphs stand out of the dark list where each
            // row's label is drawn.
            const std::vector<std::uint8_t> pixels = r.windowPixels();
            const auto lit = [&](const app_testing::PixelBox& box) {
                int count = 0;
                for (int y = static_cast<int>(box.top); y < static_cast<int>(box.bottom); ++y)
                    for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x) {
                        if (x < 0 || y < 0 || x >= HeistRunner::kWidth || y >= HeistRunner::kHeight) continue;
                        const std::size_t at = 4 * (static_cast<std::size_t>(HeistRunner::kHeight - 1 - y) * HeistRunner::kWidth + x);
                        count += pixels[at] > 200 && pixels[at + 1] > 200 && pixels[at + 2] > 160;
                    }
                return count;
            };
            std::map<std::string, int> shown;
            for (const auto& text : screen.drawnTexts())
                if (auto* t = text.entity->get<te::rendering::PixelTextComponent>()) shown[t->get_text()] += lit(text.box);
            for (const char* row : {"Bar   06-10", "Minimart   06-09"})
                EXPECT_GT(shown[row], 20) << "the row \"" << row << "\" seen on the screen";
        }),
    };
    ASSERT_TRUE(runner.run(script));
}

// Each crew member of the level picked by its key and sent into the car named "getawayCar".
HeistScript intoTheVan() {
    HeistScript steps;
    for (SDL_Keycode key : {SDLK_1, SDLK_2}) {
        steps.push_back(pressKey(key));
        steps.push_back(lookAt(worldEntity("getawayCar")));
        steps.push_back(rightClick(worldEntity("getawayCar")));
    }
    steps.push_back(waitUntil("the crew aboard", [](HeistRunner& r) { return r.crew().empty(); }, 2400));
    return steps;
}

Step answerTheReadyPrompt() {
    auto frame = std::make_shared<int>(0);
    return {"answer the ready prompt", [frame](HeistRunner&) { *frame = 0; },
            [frame](HeistRunner& r) {
                if (*frame > 30 && r.find("ready") == nullptr) return true;
                const int f = (*frame)++ % 30;
                if (r.find("ready") && f == 0) r.pushKey(SDLK_RETURN, true);
                if (f == 1) r.pushKey(SDLK_RETURN, false);
                return false;
            },
            1800};
}

// The two ways out of the tutorial: played through (the Jail's van leads on to the Van Heist,
// whose results lead to the hideout), or skipped from the Jail. Either way the save says the
// tutorial was played, and the next start's Continue and Load both lead to the hideout: they
// used to start the Jail again.
TEST(TitleFlow, AfterTheTutorialContinueAndLoadLeadToTheHideout) {
    struct Case {
        const char* name;
        std::vector<std::string> scenes;  // from the title to the first scene past the tutorial
    };
    for (const Case& c : {Case{"played through", {"Splash", "Jail", "Van Heist", "Hideout"}},
                          Case{"skipped", {"Splash", "Jail", "Map"}}}) {
        SCOPED_TRACE(c.name);
        HeistRunner runner;
        runner.takePictures = false;
        HeistScript script = {theMenu(), waitFrames(10), click(screenEntity("titleMenuNew")), waitForScene("Jail"),
                              answerTheReadyPrompt()};
        if (c.scenes.back() == "Map") {
            script.push_back(click(screenEntity("skipToMap")));
            script.push_back(waitForScene("Map"));
        } else {
            for (const char* tutorial : {"Jail", "Van Heist"}) {
                if (std::string(tutorial) != "Jail") script.push_back(answerTheReadyPrompt());
                for (const Step& s : intoTheVan()) script.push_back(s);
                script.push_back(click(worldEntity("vanGetawayButton")));
                script.push_back(waitUntil("the results", [](HeistRunner& r) { return r.find("backToHideout") != nullptr; }, 120));
                script.push_back(click(screenEntity("backToHideout")));
                script.push_back(waitForScene(std::string(tutorial) == "Jail" ? "Van Heist" : "Hideout"));
            }
        }
        ASSERT_TRUE(runner.run(script));
        EXPECT_EQ(runner.scenes, c.scenes);
        EXPECT_EQ(runner.saveValue("playedTutorial"), Value(true));

        for (const char* entry : {"titleMenuContinue", "titleMenuLoad"}) {
            SCOPED_TRACE(entry);
            runner.restart();
            runner.scenes.clear();
            HeistScript again = {theMenu(), waitFrames(10), click(screenEntity(entry))};
            if (std::string(entry) == "titleMenuLoad") {
                again.push_back(waitUntil("the list's row", [](HeistRunner& r) {
                    auto* scene = title(r);
                    return scene && !scene->loadGameList->children().empty();
                }, 60));
                again.push_back(click({"the save's row", [](const HeistRunner& r) -> Entity* {
                                           auto* scene = title(const_cast<HeistRunner&>(r));
                                           return scene ? scene->loadGameList->children().front().get() : nullptr;
                                       },
                                       Target::Space::screen}));
                again.push_back(click(screenEntity("titleMenuLoadGameAccept")));
            }
            again.push_back(waitUntil("a scene past the title", [](HeistRunner& r) { return r.sceneName() != "Splash"; }, 300));
            ASSERT_TRUE(runner.run(again));
            EXPECT_EQ(runner.sceneName(), "Hideout");
        }
    }
}

}  // namespace
}  // namespace heist_testing::title_flow
