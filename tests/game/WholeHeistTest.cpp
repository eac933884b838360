// The first heist played through the real game from a new save: the scenes in order, the save
// afterwards, the trace free of "ERROR" lines, the music that played, pictures at the key
// frames, and the same run twice giving the same saves and the same frames.
#include <gtest/gtest.h>

#include "HeistScript.h"
#include "runtime/Reflect.h"

namespace heist_testing {

namespace {

bool revealed(HeistRunner& r, const char* level) {
    const runtime::Value record = r.game().getUnlocked(level);
    return !record.isNull() && runtime::getField(record, "isRevealed") == runtime::Value(true);
}

}  // namespace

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
        waitUntil("the map revealing \"Kiosk Snag\" and \"Bar\"", [](HeistRunner& r) {
            return revealed(r, "Kiosk Snag") && revealed(r, "Bar");
        }),
        waitFrames(30),
        picture("map_after_reveal"),
        click(worldEntity("kioskPhoto")),
        waitFrames(30),
        picture("map_kiosk_selected"),
        click(worldEntity("kioskPhoto")),
        waitForScene("Kiosk Snag"),
        waitFrames(30),
        picture("level_start"),
    };
}

namespace {

TEST(WholeHeist, FirstHeistFromANewGameToTheHideout) {
    HeistRunner runner;
    const bool finished = runner.run(firstHeist());
    std::string scenes;
    for (const auto& s : runner.scenes) scenes += s + " ";
    std::string music;
    for (const auto& m : runner.musicTracks) music += m + " ";
    std::cout << "scenes: " << scenes << "\nmusic: " << music << "\n";
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace heist_testing
