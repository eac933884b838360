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
#include "runtime/Reflect.h"

namespace heist_testing {

namespace {

bool revealed(HeistRunner& r, const char* level) {
    // The record can be null, which counts as not revealed, so a script can poll this before the
    // level is unlocked.
    const runtime::Value record = r.game().getUnlocked(level);
    return !record.isNull() && runtime::getField(record, "isRevealed") == runtime::Value(true);
}

// Every crew member within a game unit of the point.
bool crewAt(HeistRunner& r, geom::Vec2 point) {
    const auto crew = r.crew();
    for (ecs::core::Entity* e : crew)
        if ((e->get<tarnwick::engine::core::TransformComponent>()->get_position() - point).length() > 1.0) return false;
    // An empty crew is not at the point; otherwise a wait on this would pass with nobody there.
    return !crew.empty();
}

// Kiosk Snag's street side of the front door (the level's map: the door at tile (7.5, 10.5)).
constexpr geom::Vec2 kOutsideFrontDoor{7.5, -11.6};

}  // namespace

// The steps depend on their order: each wait brings about the state that the next click, key or
// picture needs. The ready prompt must first appear and then be gone after Return, before the crew
// is given orders. Shift is down only for the click on the second crew member, so that both are
// sent to the door; crewAt wants every one of them there. Each call builds a fresh script, and the
// lambdas capture nothing, so both runs of the test get the same steps.
HeistScript firstHeist() {
    return {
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
        click(crewMember(0)),
        holdKey(SDLK_LSHIFT, true),
        click(crewMember(1)),
        holdKey(SDLK_LSHIFT, false),
        clickWorld("send the crew to the front door", kOutsideFrontDoor, SDL_BUTTON_RIGHT),
        waitUntil("the crew at the front door", [](HeistRunner& r) { return crewAt(r, kOutsideFrontDoor); }, 600),
        lookAt(crewMember(0)),
        picture("crew_at_door"),
    };
}

namespace {

std::string joined(const std::vector<std::string>& list) {
    std::string out;
    // The separator goes in front of each name but the first: "Splash" and "Jail" give "Splash,
    // Jail".
    for (const auto& s : list) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// The save files among the stored ones (not the settings or the usage lines).
std::map<std::string, std::string> saveFiles(std::map<std::string, std::string> files) {
    // saveNameOfFile gives an empty name for a file that is not a save. The map was passed by
    // value, so the caller's keeps all its files.
    std::erase_if(files, [](const auto& f) {
        return tarnwick::engine::PersistedData::saveNameOfFile(f.first, "vesker").empty();
    });
    return files;
}

long peakMemoryMb() {
    // The peak is that of the whole process since its start, so tests run earlier in the same
    // process count towards it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

void expectNoErrorLines(const HeistRunner& r) {
    // Gathers the offending lines and compares once, so a failure shows all of them together.
    std::string errors;
    for (const auto& line : r.trace.lines())
        if (line.message.find("ERROR") != std::string::npos) errors += line.message + "\n";
    EXPECT_EQ(errors, "");
}

void printFigures(HeistRunner& r) {
    // A mean over all the run's frames, in which a single slow frame hardly shows.
    std::printf("[ figures  ] drawn frames at 1280 x 800: %.2f ms a frame over %d frames (goal <= 16.7)\n",
                r.frameWallMs / r.frames, r.frames);
    for (const auto& [scene, ms] : r.sceneLoadMs)
        std::printf("[ figures  ] scene \"%s\" loaded in %.0f ms (goal < 300)\n", scene.c_str(), ms);
    std::printf("[ figures  ] simulated frames a second without drawing in \"%s\": %.0f (goal >= 2000)\n",
                r.sceneName().c_str(), r.simulateWithoutDrawing(300));
    std::printf("[ figures  ] peak memory: %ld MB (goal < 200)\n", peakMemoryMb());
}

TEST(WholeHeist, FirstHeistFromANewGameRunsTheSameTwice) {
    std::map<std::string, std::string> firstSaves;
    std::vector<std::uint64_t> firstFrames;
    {
        // The inner scope ends the first game before the second is built; only the copied saves
        // and digests outlive it.
        HeistRunner runner;
        ASSERT_TRUE(runner.run(firstHeist())) << "scenes: " << joined(runner.scenes);
        EXPECT_EQ(runner.scenes, (std::vector<std::string>{"Splash", "Jail", "Map", "Kiosk Snag"}));
        std::printf("[ music    ] %s\n", joined(runner.musicTracks).c_str());
        EXPECT_EQ(runner.musicTracks, (std::vector<std::string>{"musicSneak", "musicMap", "musicSneak"}))
            << "the jail's and the heist's quiet track around the map's";
        EXPECT_EQ(runner.crew().size(), 2u) << "the starting crew, spawned from the save";
        for (const char* level : {"Kiosk Snag", "Bar"}) EXPECT_TRUE(revealed(runner, level)) << level;
        expectNoErrorLines(runner);
        // Copied before printFigures runs, whose extra simulation therefore cannot affect what the
        // second run is compared with.
        firstSaves = runner.storedFiles();
        firstFrames = runner.frameDigests;
        EXPECT_FALSE(firstSaves.empty());
        printFigures(runner);
    }
    HeistRunner again;
    // With no pictures in this run, the comparisons below also demand that taking them alters
    // neither the frames nor the saves.
    again.takePictures = false;
    ASSERT_TRUE(again.run(firstHeist()));
    // Given both ends, mismatch stops at the shorter run, so runs of different length are compared
    // without reading past either.
    const auto parted = std::mismatch(firstFrames.begin(), firstFrames.end(), again.frameDigests.begin(),
                                      again.frameDigests.end());
    // The index of the first differing frame, or the length of the shorter run if one merely
    // continues the other.
    const auto frame = static_cast<std::size_t>(parted.first - firstFrames.begin());
    // Both iterators must be at their ends: if only one is, one run has extra frames. The index is
    // checked before the scene's name is read, since it can lie past the last frame.
    EXPECT_TRUE(parted.first == firstFrames.end() && parted.second == again.frameDigests.end())
        << "every frame's scene, money and crew positions; the runs part at frame " << frame << " in \""
        << (frame < again.frameScenes.size() ? again.frameScenes[frame] : "") << "\"";
    EXPECT_EQ(saveFiles(again.storedFiles()), saveFiles(firstSaves)) << "the same save files";
}

}  // namespace
}  // namespace heist_testing
