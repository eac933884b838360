// The game-ready start-up of the main class: the texts, the scene table of the levels, the
// seasonal setting with its music, and the first scene; `loadEntityDefinitions` and `_exit`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameFixture.h"
#include "SceneFixture.h"
#include "support/Wav.h"
#include "engine/PersistedData.h"
#include "engine/audio/AudioAssetManager.h"
#include "heist/TheQuendrel.h"
#include "heist/scenes/LevelScenes.h"
#include "heist/tables/LayerDefinitions.h"
#include "runtime/Trace.h"

namespace vesker {
namespace {

// The main class on a day of the seasonal period.
class SeasonalQuendrel : public TheQuendrel {
public:
    // A fixed answer, so the seasonal tests do not depend on the date they run on.
    bool isThisHalloween() const override { return true; }
};

class LevelStartupTest : public app_testing::GameTest {
protected:
    void SetUp() override {
        app_testing::GameTest::SetUp();
        registerTheQuendrelClasses();
        // Remembered before the assets are set up and put back in TearDown, so the next test finds
        // the root as it was.
        previousRoot_ = runtime::assets::root();
        root_ = storage.path("assets");
        app_testing::linkGameAssets(root_);
        // The seasonal clip, a short tone, beside the game's sound table.
        std::filesystem::remove(root_ / "audio");
        // The linked audio folder is removed first and a real one made in its place. Writing
        // through the link would put these files in the game's own assets.
        std::filesystem::create_directories(root_ / "audio");
        std::ofstream(root_ / "audio" / "mission.json") << "{}";
        std::ofstream(root_ / "audio" / "music.json")
            << R"({"musicHalloween": [{"file": "assets/audio/halloween.wav", "stream": false}]})";
        std::ofstream(root_ / "audio" / "halloween.wav", std::ios::binary)
            << test_support::wavFile(16, 1, 8000, test_support::sine(440, 0.05, 8000));
    }
    void TearDown() override {
        // The game object is let go while its assets root and the base fixture's set-up still
        // stand; only then are those taken down.
        quendrel = nullptr;
        runtime::assets::setRoot(previousRoot_);
        app_testing::GameTest::TearDown();
    }
    // T lets a test start a subclass, though the result is held as the base class. Standard output
    // written during construction is captured and thrown away, while trace lines can still be read
    // through a trace Capture.
    template <class T = TheQuendrel>
    void startQuendrel(const std::vector<std::string>& arguments) {
        startApplication(arguments);
        ::testing::internal::CaptureStdout();
        quendrel = runtime::make<T>();
        ::testing::internal::GetCapturedStdout();
    }
    // Counts lines and not occurrences: each comparison adds 0 or 1, so a line that holds the text
    // twice counts once.
    int linesWith(const runtime::trace::Capture& capture, std::string_view text) {
        int n = 0;
        for (const auto& line : capture.lines()) n += line.message.find(text) != std::string::npos;
        return n;
    }

    runtime::Ref<TheQuendrel> quendrel;
    std::filesystem::path root_;

private:
    std::filesystem::path previousRoot_;
};

TEST_F(LevelStartupTest, TheLevelsAreRegisteredAndTheFirstSceneIsSplashOrTheDemosVanHeist) {
    // Created before the start, because the lines of interest are written while the game object is
    // being constructed.
    runtime::trace::Capture capture;
    startQuendrel({"-window"});
    for (const auto& level : scenes::levelTable()) {
        SCOPED_TRACE(level.name);
        EXPECT_TRUE(quendrel->knownScenes->map.find(std::string(level.name))) << level.name;
        EXPECT_EQ(runtime::toString(*quendrel->sceneFolderNames->map.find(std::string(level.name))), level.folder);
    }
    EXPECT_EQ(quendrel->get_currentSceneName(), "Splash") << capture.text();
    EXPECT_FALSE(capture.contains("could not start"));
    EXPECT_FALSE(capture.contains("tutorial_car"));
    EXPECT_EQ(quendrel->layerDefinitions->map.size(), 10u);
}

TEST_F(LevelStartupTest, TheDemoStartsWithVanHeist) {
    runtime::trace::Capture demo;
    // The same start with one argument more; the argument alone changes the first scene from
    // Splash to Van Heist.
    startQuendrel({"-window", "-demo"});
    EXPECT_EQ(quendrel->get_currentSceneName(), "Van Heist") << demo.text();
    EXPECT_FALSE(demo.contains("could not start"));
}

TEST_F(LevelStartupTest, AMissingLocalisationFileGivesOneParseFailedLine) {
    // The fixture links the game's folders in; the game's texts go, so the file is missing and
    // the one written below lands in the scratch folder, not through the link in the source tree.
    std::filesystem::remove(root_ / "localisation");
    runtime::trace::Capture capture;
    startQuendrel({"-window"});
    // The first count allows one failed parse in the whole start, and the second shows that it was
    // this file. Together they rule out both a repeated message and a failure in another file.
    EXPECT_EQ(linesWith(capture, "Parse failed: "), 1) << capture.text();
    EXPECT_EQ(linesWith(capture, "Parse failed: assets/localisation/english/english.json"), 1);

    std::filesystem::create_directories(root_ / "localisation" / "english");
    std::ofstream(root_ / "localisation" / "english" / "english.json")
        << R"([{"id": "hello", "content": "Hi"}, {"id": "hello", "content": "Hello"}, {"id": "bye", "content": "Bye"}])";
    quendrel->parseLocalisedText();
    ASSERT_TRUE(quendrel->localisedTexts);
    // Three entries with two different ids leave two texts, and "hello" holds the content of its
    // second entry.
    EXPECT_EQ(runtime::toString(*quendrel->localisedTexts->map.find("hello")), "Hello") << "a later id replaces";
    EXPECT_EQ(quendrel->localisedTexts->map.size(), 2u);

    // Text that breaks off inside the array cannot be parsed. The two texts from the earlier load
    // must survive, so a failed parse may not clear the map first.
    std::ofstream(root_ / "localisation" / "english" / "english.json") << "[{";
    quendrel->parseLocalisedText();
    EXPECT_EQ(quendrel->localisedTexts->map.size(), 2u) << "a broken file keeps the texts";
}

TEST_F(LevelStartupTest, TheSeasonalSettingIsRewrittenAtEveryStartAndLoadsItsMusicOnlyWhenOn) {
    startQuendrel({"-window"});
    EXPECT_EQ(quendrel->gameData->get("halloween"), runtime::Value(false));
    EXPECT_FALSE(quendrel->audioAssetManager->sounds.contains("musicHalloween"));
    quendrel->gameData->set("halloween", runtime::Value(true));  // the pause menu's toggle
    // Runs the start-up step again on the same object, in place of a second launch. The value set
    // by hand is overwritten from the day's answer.
    quendrel->gameReadyCallback();
    EXPECT_EQ(quendrel->gameData->get("halloween"), runtime::Value(false)) << "the toggle does not survive a start";
}

TEST_F(LevelStartupTest, InTheSeasonalPeriodTheSettingIsOnAndItsMusicLoaded) {
    startQuendrel<SeasonalQuendrel>({"-window"});
    // While a base class constructor runs, C++ calls the base's version of a virtual method, so a
    // start made from there cannot see the override. Calling again on the finished object does.
    quendrel->gameReadyCallback();  // the subclass's day, now that it is constructed
    EXPECT_EQ(quendrel->gameData->get("halloween"), runtime::Value(true));
    EXPECT_TRUE(quendrel->audioAssetManager->sounds.contains("musicHalloween"));
}

TEST_F(LevelStartupTest, EntityDefinitionsCanBeTakenFromAClassesStatics) {
    startQuendrel({"-window"});
    // A wrong value is put in first, so finding 7 afterwards shows that the load replaced an
    // existing entry and did not just leave an old one.
    quendrel->entityDefinitions->set("LAYER_UI", runtime::Value("replaced"));
    quendrel->loadEntityDefinitions(LayerDefinitions::staticClass());
    EXPECT_EQ(quendrel->entityDefinitions->get("LAYER_UI"), runtime::Value(7));
    EXPECT_EQ(quendrel->entityDefinitions->get("LAYER_BG"), runtime::Value(0));
}

}  // namespace
}  // namespace vesker
