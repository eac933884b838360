// Half an hour of Kiosk Snag at 60 frames a second: lock picked, guard spots the picker, the
// police come and take the crew down, the heist tried again; the trace lines counted by text.
// A round that stalls (its step's failure is printed) ends the session and a new one starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>

#include "HeistScript.h"
#include "KioskSnag.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/ai/AIComponent.h"
#include "engine/core/TransformComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/game/SuspicionComponents.h"
#include "heist/mechanics/AlarmSystem.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/ui/VeskerHUDSystem.h"

namespace heist_testing::soak {
namespace {
using ecs::core::Entity;
namespace te = tarnwick::engine;
using namespace heist_testing::kiosk_snag;
// Plays the same heist over and over without a display check and tallies the trace text it leaves
// behind. The test opens a session, brings it into the heist, then runs the round script in it
// until the frame budget is spent or a round fails. A round ends with the heist accepted again, so
// the next one can start in the same session. Each session's trace lines are copied out as text
// before its runner goes away, and the copies are written to a log and counted at the end.
double suspicion(HeistRunner& r) {
    Entity* guard = r.find("guard");
    auto* eye = guard ? guard->get<vesker::game::EyewitnessComponent>() : nullptr;
    // A missing guard or component gives -1, which lies below the 1 the round waits for, so the
    // wait goes on instead of passing by accident.
    return eye ? eye->get_currentLevel() : -1;
}
// The steps depend on each other: the gate must be unlocked and the guard away before the picker
// walks in, and the police must have arrived before the picker walks out to be caught.
HeistScript round() {
    return {
        waitFrames(1),
        click(picker()),
        rightClick(backDoorGate()),
        waitUntil("picked", [](HeistRunner& r) { return backDoor(r) && !backDoor(r)->locked; }, 1200),
        waitUntil("away", guardAwayFromTheDoor, 3600),
        clickWorld("in", {16.5, -5.5}, SDL_BUTTON_RIGHT),
        waitUntil("full", [](HeistRunner& r) { return suspicion(r) >= 1; }, 1800),
        waitUntil("called", [](HeistRunner& r) { return alarm(r) && alarm(r)->policeCalled; }, 1800),
        waitUntil("arrive", [](HeistRunner& r) { return alarm(r)->policeSpawned; }, 2400),
        waitFrames(45),
        clickWorld("out", {8.5, -8.5}, SDL_BUTTON_RIGHT),
        waitUntil("down", [](HeistRunner& r) { return r.crew().empty(); }, 3600),
        waitUntil("results", [](HeistRunner& r) {
            // The system is looked up again at each poll, and a null one counts as "no results
            // yet".
            auto* hud = r.game().engine->getSystem<vesker::ui::VeskerHUDSystem>();
            return hud && hud->gameOverText; }, 120),
        waitFrames(60),
        click(screenEntity("resetButton")),
        waitUntil("ready", [](HeistRunner& r) { return r.find("ready") != nullptr; }, 600),
        waitFrames(30),
        pressKey(SDLK_RETURN),
        waitUntil("accepted", [](HeistRunner& r) { return r.find("ready") == nullptr; }, 120),
        waitFrames(30),
    };
}
}  // namespace

TEST(TraceSoak, HalfAnHour) {
    // The default is 30 minutes * 60 seconds * 60 frames = 108000. A SOAK_FRAMES text that is no
    // number becomes 0, and then no session starts.
    const int target = std::getenv("SOAK_FRAMES") ? std::atoi(std::getenv("SOAK_FRAMES")) : 108000;
    std::vector<std::string> lines;
    int frames = 0, rounds = 0, sessions = 0, scenes = 0;
    while (frames < target) {
        HeistRunner r;
        r.takePictures = false;
        ++sessions;
        // If the way into the heist fails, no round is played, but the frames and trace lines of
        // the session still count.
        if (r.run(intoKioskSnag(false)))
            while (frames + r.frames < target) {
                // The budget is compared only between rounds, so a round that has begun is played
                // out and the total can pass the target.
                if (!r.run(round())) {
                    std::printf("round %d stopped in %s\n", rounds, r.sceneName().c_str());
                    break;
                }
                ++rounds;
            }
        // r.frames covers this session alone; it joins the total once the session is over, which
        // is why the inner loop adds the two.
        frames += r.frames;
        scenes += static_cast<int>(r.scenes.size());
        r.game()._exit();
        // The formatted strings are copies of their own and outlive the runner, which is destroyed
        // at the end of this pass.
        for (const auto& l : r.trace.lines()) lines.push_back(l.format());
    }
    std::map<std::string, int> byText;
    std::ofstream all(std::getenv("SOAK_OUT") ? std::getenv("SOAK_OUT") : "soak.log");
    for (const auto& l : lines) {
        all << l << "\n";
        ++byText[l];
    }
    std::vector<std::pair<int, std::string>> sorted;
    // The count goes first in the pair so that it is the main sort key.
    for (auto& [t, n] : byText) sorted.emplace_back(n, t);
    // Sorting through reverse iterators puts the largest count first; equal counts fall in reverse
    // order of text.
    std::sort(sorted.rbegin(), sorted.rend());
    std::printf("frames %d (%.1f min), sessions %d, rounds %d, scenes %d, lines %zu, distinct %zu\n", frames,
                frames / 3600.0, sessions, rounds, scenes, lines.size(), byText.size());
    // The console gets the 60 most frequent texts, cut to 200 characters; the log file keeps the
    // lines whole and in order.
    for (std::size_t i = 0; i < sorted.size() && i < 60; ++i)
        std::printf("%6d  %s\n", sorted[i].first, sorted[i].second.substr(0, 200).c_str());
}
}  // namespace heist_testing::soak

// The heist scripts' own tests are linked in with them: only the soak runs.
int main(int argc, char** argv) {
    ::testing::GTEST_FLAG(filter) = "TraceSoak.*";
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
