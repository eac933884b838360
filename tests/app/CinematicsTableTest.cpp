// The main class's cinematics table: the stored form of assets/cinematics.json (one record per
// screen with its entries' names and its last entry's duration and music), and bad content.
#include <gtest/gtest.h>

#include "heist/TheQuendrel.h"
#include "runtime/Assets.h"
#include "runtime/Content.h"
#include "runtime/Json.h"
#include "runtime/Trace.h"

namespace vesker {
namespace {

namespace content = runtime::content;

// Takes the parse result's value without a check, so it is only for text that is valid JSON.
runtime::Value parsed(std::string_view text) { return runtime::json::parse(text).value(); }

TEST(CinematicsTableTest, TheShippedFileGivesTwoCinematicsOfTwoSetsEach) {
    const std::optional<std::string> text = runtime::assets::readText("assets/cinematics.json");
    ASSERT_TRUE(text);
    auto table = TheQuendrel::cinematicsFrom(parsed(*text), "assets/cinematics.json");
    ASSERT_EQ(table->map.size(), 2u);
    const runtime::Value* minimart = table->map.find("Minimart");
    ASSERT_TRUE(minimart);
    // Asserted rather than expected, because the reads at index 0 and 1 below need both sets to be
    // there.
    ASSERT_EQ(content::length(*minimart), 2);
    const runtime::Value first = content::at(*minimart, 0);
    // The names are stored as a list, which `toString` prints in brackets, with commas and no
    // spaces.
    EXPECT_EQ(runtime::toString(content::get(first, "screenEntityNames")), "[cinematicMinimartTitle,cinematicMinimartCaption]");
    EXPECT_EQ(content::get(first, "duration").asNumber(), 3);
    EXPECT_EQ(content::text(content::get(first, "playMusic")), "cinematic");
    // A set without music reads null here, not an empty text.
    EXPECT_TRUE(content::get(content::at(*minimart, 1), "playMusic").isNull());
}

// "Broken" spells its key `screen`, so it has no `screens` list. It is dropped alone: "Fine", in
// the same table, is still loaded.
TEST(CinematicsTableTest, ACinematicWithoutScreensIsTracedAndLeftOut) {
    runtime::trace::Capture capture;
    auto table = TheQuendrel::cinematicsFrom(
        parsed(R"({"Broken": {"screen": []}, "Fine": {"screens": [[{"name": "a"}]]}})"), "assets/cinematics.json");
    EXPECT_FALSE(table->map.contains("Broken"));
    EXPECT_TRUE(table->map.contains("Fine"));
    // The path passed as the second argument reappears in the trace, next to the quoted record
    // name, so the message leads to the bad entry.
    EXPECT_TRUE(capture.contains("assets/cinematics.json"));
    EXPECT_TRUE(capture.contains("\"Broken\""));
}

}  // namespace
}  // namespace vesker
