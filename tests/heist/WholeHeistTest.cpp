// The first heist played through the real game from a new save: the scenes in order, the save
// afterwards, the trace free of "ERROR" lines, the music that played, pictures at the key
// frames, the same run twice giving the same saves and the same frames, and the figures of
// the run (printed, never asserted).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include "HeistScript.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/PersistedData.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/TeamComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/LootableComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/Reflect.h"

namespace heist_testing {

namespace {

// The null check comes first because a level may have no record yet, and its field is read only
// once one exists. Comparing with a true value makes any other content of "isRevealed" count as
// not revealed.
bool revealed(HeistRunner& r, const char* level) {
    const runtime::Value record = r.game().getUnlocked(level);
    return !record.isNull() && runtime::getField(record, "isRevealed") == runtime::Value(true);
}

// Every crew member within a game unit of the point.
bool crewAt(HeistRunner& r, geom::Vec2 point) {
    const auto crew = r.crew();
    // One straggler decides the answer. For the door at (7.5, -11.6), a member at (8, -11.6) is
    // 0.5 away and passes, while one at (9, -11.6) is 1.5 away and ends the search with false.
    // Each crew member needs a transform, which is used unchecked.
    for (ecs::core::Entity* e : crew)
        if ((e->get<tarnwick::engine::core::TransformComponent>()->get_position() - point).length() > 1.0) return false;
    // An empty crew would pass the loop untouched, so it is reported as not there. Otherwise a
    // wait on this could end with nobody at the door.
    return !crew.empty();
}

// Kiosk Snag's street side of the front door (the level's map: the door at tile (7.5, 10.5)).
constexpr geom::Vec2 kOutsideFrontDoor{7.5, -11.6};
// The street left of the getaway van (at (19, -14)).
constexpr geom::Vec2 kBesideTheCar{15.5, -14};

// How many crew members ride in the getaway car: items of its inventory, out of the engine.
int aboard(const HeistRunner& r) {
    // A missing car or inventory gives 0, so a script waiting for 1 or 2 passengers simply goes on
    // waiting.
    ecs::core::Entity* car = r.find("getawayCar");
    auto* seats = car ? car->get<vesker::components::InventoryComponent>() : nullptr;
    if (!seats) return 0;
    // The inventory can hold values other than crew. What is not an entity, has no team or belongs
    // to another team is left out, so two crew members beside one such item still count as 2.
    return static_cast<int>(std::count_if(seats->items->items.begin(), seats->items->items.end(), [](const runtime::Value& v) {
        auto* e = v.as<ecs::core::Entity>();
        auto* team = e ? e->get<tarnwick::engine::game::TeamComponent>() : nullptr;
        return team && team->name == "goons";
    }));
}

bool tillLooted(HeistRunner& r) {
    ecs::core::Entity* till = r.find("till");
    // The till and its component are looked up again on each call, and a missing one reads as not
    // looted.
    auto* lootable = till ? till->get<vesker::components::LootableComponent>() : nullptr;
    return lootable && lootable->looted;
}

// The crew member carrying loot, or (false) one carrying none.
Target looter(bool carrying) {
    // The label is fixed when the script is built, but the entity is searched for when the finder
    // is called, because which member empties the till is known only during the run.
    return {carrying ? "the looter" : "the crew member without loot",
            [carrying](const HeistRunner& r) -> ecs::core::Entity* {
                for (ecs::core::Entity* e : r.crew()) {
                    auto* carried = e->get<vesker::components::InventoryComponent>();
                    // Both sides are booleans, so one comparison serves both searches. A member
                    // with $250 gives true and matches only carrying = true; one with no loot, or
                    // with no inventory at all, gives false and matches only carrying = false.
                    if ((carried && carried->getTotalAmountOfType("loot") > 0) == carrying) return e;
                }
                // Null tells the caller that no member fits, for example when the looter is asked
                // for before anything was taken.
                return nullptr;
            },
            Target::Space::world};
}

// What the heist's end showed and saved, for the checks after the run.
struct HeistEnd {
    double lootBefore = 0;  // the save's "loot" before the getaway
    // The HUD's texts word for word. They stay empty if readResults stops at its assertion.
    std::string rating, lootStats, fee;
    // Starts at -1 so that a total that could not be read differs from a real total of 0.
    double finalLoot = -1;  // the results' total
};

// A save without a numeric "loot" counts as 0, which lets the test add to the figure without a
// separate case for a save that has none yet.
double savedLoot(HeistRunner& r) {
    const runtime::Value loot = r.saveValue("loot");
    return loot.isNumber() ? loot.asNumber() : 0;
}

void readResults(HeistRunner& r, HeistEnd& end) {
    auto* hud = r.game().engine->getSystem<vesker::ui::VeskerHUDSystem>();
    // A failed assertion leaves only this function, so `end` keeps its starting values and the
    // test's own expectations on them fail as well.
    ASSERT_TRUE(hud && hud->successText && hud->lootStatsText && hud->penaltyText && hud->finalLootText);
    end.rating = hud->successText->get_text();
    end.lootStats = hud->lootStatsText->get_text();
    end.fee = hud->penaltyText->get_text();
    const std::string total = hud->finalLootText->get_text();  // "Total:\n$250.00"
    // The number starts after the dollar sign: "Total:\n$250.00" leaves "250.00", read as 250.
    // Without a dollar sign nothing is parsed, since std::stod throws on text that holds no
    // number.
    const auto dollar = total.find('$');
    if (dollar != std::string::npos) end.finalLoot = std::stod(total.substr(dollar + 1));
}

}  // namespace

// Leads from the start of the game to the level with its ready prompt accepted, the point from
// which firstHeist goes on. Each input follows a wait for the scene or entity it needs, and the
// prompt has to be gone before the steps end.
HeistScript intoKioskSnag(bool pictures) {
    HeistScript script = {
        waitUntil("the logo", [](HeistRunner& r) { return r.sceneName() == "Splash"; }, 60),
        waitFrames(30),
        picture("logo"),
        waitUntil("the menu after the logo's five seconds",
                  [](HeistRunner& r) { return r.find("titleMenuNew") != nullptr; }, 420),
        waitFrames(30),
        picture("menu"),
        click(screenEntity("titleMenuNew")),
        waitForScene("Jail"),
        waitFrames(30),
        picture("jail"),
        click(screenEntity("skipToMap")),
        waitForScene("Map"),
        picture("map_before_reveal"),
        waitUntil("the map revealing \"Kiosk Snag\" and \"Bar\"",
                  [](HeistRunner& r) { return revealed(r, "Kiosk Snag") && revealed(r, "Bar"); }),
        waitFrames(30),
        picture("map_after_reveal"),
        click(worldEntity("kioskPhoto")),
        waitFrames(30),
        click(worldEntity("kioskPhoto")),
        waitForScene("Kiosk Snag"),
        waitUntil("the ready prompt", [](HeistRunner& r) { return r.find("ready") != nullptr; }, 120),
        picture("ready_prompt"),
        pressKey(SDLK_RETURN),
        waitUntil("the prompt accepted", [](HeistRunner& r) { return r.find("ready") == nullptr; }, 30),
        waitFrames(30),
        picture("level_start"),
    };
    // Picture steps are recognised by their label alone, so the label's "picture " prefix matters
    // here. The waits around them stay in the script.
    if (!pictures) std::erase_if(script, [](const Step& step) { return step.label.starts_with("picture "); });
    return script;
}

// The first heist, noting its end in `heist`.
HeistScript firstHeist(std::shared_ptr<HeistEnd> heist) {
    // Pictures are kept in the script for both runs of the test; the second run turns them off in
    // the runner, so both follow the same list of steps.
    HeistScript script = intoKioskSnag(true);
    // The order carries the result. The getaway is tried with one member aboard, which brings up
    // the question, and again once both are in. The loot is noted just before that second try, so
    // the results can be compared with it. The HUD is read before the click that leaves for the
    // hideout. The last wait lets "musicMap" follow the win's track before the test looks at the
    // music list. The check steps hold `heist` by shared pointer, so copies of the steps write to
    // the same record.
    const HeistScript rest = {
        click(crewMember(0)),
        holdKey(SDLK_LSHIFT, true),
        click(crewMember(1)),
        holdKey(SDLK_LSHIFT, false),
        clickWorld("send the crew to the front door", kOutsideFrontDoor, SDL_BUTTON_RIGHT),
        waitUntil("the crew at the front door", [](HeistRunner& r) { return crewAt(r, kOutsideFrontDoor); }, 600),
        lookAt(crewMember(0)),
        picture("crew_at_door"),
        rightClick(worldEntity("till")),
        waitUntil("the till emptied", [](HeistRunner& r) { return tillLooted(r); }, 900),
        lookAt(worldEntity("till")),
        picture("loot_taken"),
        // The looter boards alone: the getaway then asks before leaving the other behind, who
        // waits beside the car meanwhile.
        click(looter(true)),
        rightClick(worldEntity("getawayCar")),
        click(looter(false)),
        clickWorld("send the other beside the car", kBesideTheCar, SDL_BUTTON_RIGHT),
        waitUntil("the looter aboard", [](HeistRunner& r) { return aboard(r) == 1; }, 900),
        lookAt(worldEntity("getawayCar")),
        click(worldEntity("vanGetawayButton")),
        waitUntil("the getaway question", [](HeistRunner& r) { return r.find("areyousure") != nullptr; }, 30),
        picture("getaway_dialog"),
        click(screenEntity("no")),
        waitUntil("the question answered", [](HeistRunner& r) { return r.find("areyousure") == nullptr; }, 30),
        click(crewMember(0)),
        rightClick(worldEntity("getawayCar")),
        waitUntil("everyone aboard", [](HeistRunner& r) { return aboard(r) == 2; }, 900),
        check("the loot before the getaway", [heist](HeistRunner& r) { heist->lootBefore = savedLoot(r); }),
        click(worldEntity("vanGetawayButton")),
        waitUntil("the results", [](HeistRunner& r) { return r.find("backToHideout") != nullptr; }, 60),
        waitFrames(30),
        picture("results"),
        check("the results", [heist](HeistRunner& r) { readResults(r, *heist); }),
        click(screenEntity("backToHideout")),
        waitForScene("Hideout"),
        waitUntil("the hideout's music after the win's",
                  [](HeistRunner& r) { return !r.musicTracks.empty() && r.musicTracks.back() == "musicMap"; }, 300),
        waitFrames(30),
        picture("hideout"),
    };
    script.insert(script.end(), rest.begin(), rest.end());
    return script;
}

// For a run whose end nobody reads: the record lives only as long as the steps that hold it.
HeistScript firstHeist() { return firstHeist(std::make_shared<HeistEnd>()); }

namespace {

std::string joined(const std::vector<std::string>& list) {
    std::string out;
    // The separator depends on `out` being empty, so none leads the text: "Splash" and "Jail" give
    // "Splash, Jail", and an empty list gives an empty string.
    for (const auto& s : list) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// The save files among the stored ones (not the settings or the usage lines).
std::map<std::string, std::string> saveFiles(std::map<std::string, std::string> files) {
    // The map was passed by value, so the caller's own stays whole. An empty save name marks a
    // file that is not a save.
    std::erase_if(files, [](const auto& f) {
        return tarnwick::engine::PersistedData::saveNameOfFile(f.first, "vesker").empty();
    });
    return files;
}

// The peak belongs to the whole process, including tests that ran earlier in it. The division
// rounds down, so 204799 KB prints as 199 MB.
long peakMemoryMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

void expectNoErrorLines(const HeistRunner& r) {
    std::string errors;
    // The offending lines are gathered first and compared with an empty text at the end, so a
    // failure prints all of them instead of just the first.
    for (const auto& line : r.trace.lines())
        if (line.message.find("ERROR") != std::string::npos) errors += line.message + "\n";
    EXPECT_EQ(errors, "");
}

void printFigures(HeistRunner& r) {
    // Unseen frames are not timed separately but found by subtraction. With 1000 frames in 2500
    // ms, 20 of them drawn in 500 ms, 980 unseen frames share 2000 ms, about 2.04 ms each. Both
    // averages print 0 when there are no such frames.
    const int unseen = r.frames - r.drawnFrames;
    // The frames drawn are those the pictures are taken of, most of them a scene's first.
    std::printf("[ figures  ] drawn frames at 1280 x 800 (before the pictures): %.2f ms a frame over %d frames\n",
                r.drawnFrames ? r.drawnFrameWallMs / r.drawnFrames : 0.0, r.drawnFrames);
    std::printf("[ figures  ] frames run unseen: %.2f ms a frame over %d frames\n",
                unseen ? (r.frameWallMs - r.drawnFrameWallMs) / unseen : 0.0, unseen);
    for (const auto& [scene, ms] : r.sceneLoadMs)
        std::printf("[ figures  ] scene \"%s\" loaded in %.0f ms (goal < 300)\n", scene.c_str(), ms);
    // This runs the game further, which is why the figures come after the checks and after the
    // saves and digests have been copied.
    std::printf("[ figures  ] simulated frames a second without drawing in \"%s\": %.0f (goal >= 2000)\n",
                r.sceneName().c_str(), r.simulateWithoutDrawing(300));
    std::printf("[ figures  ] peak memory: %ld MB (goal < 200)\n", peakMemoryMb());
}

TEST(WholeHeist, FirstHeistFromANewGameRunsTheSameTwice) {
    std::map<std::string, std::string> firstSaves;
    std::vector<std::uint64_t> firstFrames;
    {
        // The block ends this runner's life before the second one is made, so the two games never
        // exist side by side.
        HeistRunner runner;
        auto end = std::make_shared<HeistEnd>();
        ASSERT_TRUE(runner.run(firstHeist(end))) << "scenes: " << joined(runner.scenes);
        EXPECT_EQ(runner.scenes, (std::vector<std::string>{"Splash", "Jail", "Map", "Kiosk Snag", "Hideout"}));
        std::printf("[ music    ] %s\n", joined(runner.musicTracks).c_str());
        EXPECT_EQ(runner.musicTracks,
                  (std::vector<std::string>{"musicSneak", "musicMap", "musicSneak", "musicWin", "musicMap"}))
            << "the jail's and the heist's quiet track around the map's, the win, the hideout's";
        std::printf("[ results  ] %s / %s / %s / final loot %.0f\n", end->rating.c_str(), end->lootStats.c_str(),
                    end->fee.c_str(), end->finalLoot);
        EXPECT_EQ(end->rating, "\"HEIST COMPLETED\"") << "the till's money is short of the level's target";
        EXPECT_EQ(end->lootStats, "Loot: $250 out of $1500");
        EXPECT_EQ(end->fee, "0% Evidence Cleaning Fee");
        EXPECT_EQ(end->finalLoot, 250);
        // The difference is checked, not a fixed balance: a save that held 100 before the getaway
        // would have to hold 350 after it.
        EXPECT_EQ(savedLoot(runner), end->lootBefore + end->finalLoot) << "the save's loot grew by the final loot";
        const runtime::Value objectives = runner.saveValue("objectives");
        EXPECT_TRUE(objectives.as<runtime::Record>() && objectives.as<runtime::Record>()->has("kioskEmptyTheTill"))
            << runtime::toString(objectives);
        const runtime::Value crew = runner.saveValue("goons");
        for (const char* name : {"Duzidoz Dovod", "Zezi Dovod"})
            EXPECT_TRUE(crew.as<runtime::Record>() && crew.as<runtime::Record>()->has(name)) << name << " saved";
        EXPECT_EQ(runner.crew().size(), 2u) << "the crew in the hideout, spawned from the save";
        for (const char* level : {"Kiosk Snag", "Bar"}) EXPECT_TRUE(revealed(runner, level)) << level;
        expectNoErrorLines(runner);
        // Copies, because the runner is gone by the time the second run is compared with them.
        firstSaves = runner.storedFiles();
        firstFrames = runner.frameDigests;
        // Two empty stores would compare equal further down and prove nothing.
        EXPECT_FALSE(firstSaves.empty());
        printFigures(runner);
    }
    HeistRunner again;
    // With pictures off only in this run, equal digests also show that taking them does not change
    // the course of the game.
    again.takePictures = false;
    ASSERT_TRUE(again.run(firstHeist()));
    // Given both ends, std::mismatch stops at the shorter list. If 4990 frames agree and one run
    // has 5000, only one iterator reaches its end, so the check below asks for both and reports
    // frame 4990.
    const auto parted = std::mismatch(firstFrames.begin(), firstFrames.end(), again.frameDigests.begin(),
                                      again.frameDigests.end());
    // Equals the number of frames when one list is a prefix of the other, hence the bounds check
    // before the scene's name is looked up.
    const auto frame = static_cast<std::size_t>(parted.first - firstFrames.begin());
    EXPECT_TRUE(parted.first == firstFrames.end() && parted.second == again.frameDigests.end())
        << "every frame's scene, money and crew positions; the runs part at frame " << frame << " in \""
        << (frame < again.frameScenes.size() ? again.frameScenes[frame] : "") << "\"";
    EXPECT_EQ(saveFiles(again.storedFiles()), saveFiles(firstSaves)) << "the same save files";
}

}  // namespace
}  // namespace heist_testing
