// The clip manager: manifests, their defaults, loading and unloading.
#include <filesystem>
#include <fstream>

#include "AudioFixture.h"
#include "runtime/Assets.h"
#include "support/Wav.h"

namespace audiotest {
namespace {

namespace fs = std::filesystem;

// A scratch asset root with sound files and manifests written by the test.
class ManagerTest : public testing::Test {
protected:
    void SetUp() override {
        tarnwick::engine::audio::registerAudioClasses();
        // Read before the ASSERT below can return: gtest runs TearDown even after a failed SetUp,
        // and it would otherwise set an empty root.
        oldRoot = runtime::assets::root();
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
        std::string pattern = (fs::temp_directory_path() / "audio-clips-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        runtime::assets::setRoot(root);
    }
    void TearDown() override {
        // The asset root is shared by the whole process, so a later test would look in the deleted
        // folder if it were not put back.
        runtime::assets::setRoot(oldRoot);
        fs::remove_all(root);
    }
    // Creates the folders that a name such as audio/a.wav needs. The stream is a temporary, so the
    // file is flushed and closed on return, and binary mode keeps the WAV bytes unchanged.
    void write(const std::string& name, const std::string& content) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << content;
    }
    // Four 16-bit mono samples make 8 bytes, the data size the loading tests expect.
    void sound(const std::string& name) { write(name, test_support::wavFile(16, 1, 8000, {1, 2, 3, 4})); }
    static Value definition(const AudioAssetManager& m, const std::string& clip, int i = 0) {
        return m.clips.at(clip)->get(i);
    }

    fs::path oldRoot;
    fs::path root;
    AudioAssetManager manager;
};

// The comparison is on JSON text, so field order counts: given fields keep their place even when
// the value is replaced, and missing ones are appended. Volume -0.5 becomes the default 1 rather
// than 0, while 0 itself is valid; loops "3" is a string and becomes 0, not 3; a minDistance of 12
// above a maxDistance of 4 is left as given. Unknown fields stay, and an absent file is not filled
// in.
TEST_F(ManagerTest, DefinitionsGetTheirDefaultsWrittenIn) {
    struct Case {
        const char* given;
        const char* complete;
    } cases[] = {
        {R"({"file": "a.wav"})",
         R"({"file":"a.wav","minDistance":0,"maxDistance":10,"volume":1,"loops":0,"ambient":false,"stream":false})"},
        {R"({"file": "a.wav", "volume": -0.5, "maxDistance": 0, "minDistance": -3, "other": [1]})",
         R"({"file":"a.wav","volume":1,"maxDistance":10,"minDistance":0,"other":[1],"loops":0,"ambient":false,"stream":false})"},
        {R"({"volume": 1.5, "minDistance": 12, "maxDistance": 4, "loops": -1, "ambient": true, "stream": true})",
         R"({"volume":1,"minDistance":12,"maxDistance":4,"loops":-1,"ambient":true,"stream":true})"},
        {R"({"volume": 0, "loops": "3", "minDistance": null, "maxDistance": "far"})",
         R"({"volume":0,"loops":0,"minDistance":0,"maxDistance":10,"ambient":false,"stream":false})"},
    };
    for (const Case& c : cases) {
        manager.setClips(*runtime::json::parse(std::string(R"({"clip": [)") + c.given + "]}"));
        EXPECT_EQ(runtime::json::stringify(definition(manager, "clip")), c.complete) << c.given;
    }
    // Every case registered the same name, which is still listed once.
    EXPECT_EQ(manager.clipNames, std::vector<std::string>{"clip"});
}

TEST_F(ManagerTest, LaterManifestsReplaceClipsAndNamesStayInFirstOrder) {
    write("audio/mission.json", R"({"door": [{"file": "door.wav"}], "shot": [{"file": "a.wav"}, {"file": "b.wav"}]})");
    write("audio/music.json", R"({"theme": [{"file": "theme.ogg"}], "door": [{"file": "door2.wav", "volume": 0.5}]})");
    manager.loadDefinitions("assets/audio/mission.json");
    // Paths are normalized before reading: the leading assets/ stands for the root itself and ./
    // drops out, so this finds the audio/music.json written above.
    manager.loadDefinitions("assets/audio/./music.json");
    EXPECT_EQ(manager.clipNames, (std::vector<std::string>{"door", "shot", "theme"}));
    // The later list replaces the earlier one; appending would give 2.
    EXPECT_EQ(manager.clips.at("door")->length(), 1);
    EXPECT_EQ(runtime::getField(definition(manager, "door"), "file"), Value("door2.wav"));
    EXPECT_EQ(manager.clips.at("shot")->length(), 2);
}

TEST_F(ManagerTest, LoadsEachClipOnceUntilUnloaded) {
    sound("audio/a.wav");
    sound("audio/c.wav");
    // Inside the raw string the double backslash is a JSON escape for one, and that path loads as
    // audio/c.wav.
    write("m.json", R"({"shot": [{"file": "assets/audio/a.wav"}, {"file": "audio/missing.wav"}, {"file": "audio\\c.wav"}],
                        "other": [{"file": "audio/a.wav"}]})");
    manager.loadDefinitions("m.json");
    runtime::trace::Capture trace;
    manager.loadSounds({"shot", "unknown", "shot"});
    // The exact text also shows that the repeated "shot" was not tried twice, which would report
    // the missing file again, and that an unknown clip is passed over silently.
    EXPECT_EQ(trace.text(), "Could not read sound audio/missing.wav: No such file or directory\n");
    // This reference points into the map and is invalid once unloadSounds removes the entry;
    // `first` below holds the buffer by Ref instead.
    const auto& shot = manager.sounds.at("shot");
    ASSERT_EQ(shot.size(), 3u);
    // A file that fails in the middle leaves a null slot, so index 2 still matches the third
    // definition.
    EXPECT_TRUE(shot[0] && !shot[1] && shot[2]);
    EXPECT_EQ(shot[2]->data.size(), 8u);
    EXPECT_FALSE(manager.sounds.contains("unknown"));
    // "other" names the same file as "shot" but was not asked for: loading goes by clip, not by
    // file.
    EXPECT_FALSE(manager.sounds.contains("other"));

    // Loaded once: a second load keeps the buffers, even after the clip's files changed.
    const Ref<AudioBuffer> first = shot[0];
    fs::remove(root / "audio/a.wav");
    manager.loadSounds({"shot"});
    EXPECT_EQ(manager.sounds.at("shot")[0], first);

    manager.unloadSounds({"shot", "unknown"});
    EXPECT_FALSE(manager.sounds.contains("shot"));
    EXPECT_EQ(first->data.capacity(), 0u) << "disposed: the samples' memory is freed";
    // Definitions outlive the sounds, so the clip can load again without its manifest.
    EXPECT_TRUE(manager.clips.contains("shot"));
    sound("audio/a.wav");
    manager.loadSounds({"shot"});
    ASSERT_TRUE(manager.sounds.at("shot")[0]);
    // `first` still holds the old buffer, so a new one cannot reuse its address and the comparison
    // is sound.
    EXPECT_NE(manager.sounds.at("shot")[0], first);  // decoded again

    // A clip whose last file fails has a shorter list; a file outside the asset root is refused.
    write("n.json", R"({"tail": [{"file": "audio/c.wav"}, {"file": "../../etc/passwd"}]})");
    manager.loadDefinitions("n.json");
    manager.loadSounds({"tail"});
    // Nothing follows the failed file here, so no null slot is kept; code that indexes a clip's
    // sounds has to check the size as well as the slot.
    EXPECT_EQ(manager.sounds.at("tail").size(), 1u);
    EXPECT_TRUE(trace.contains("Refused asset path outside the asset folder: ../../etc/passwd"));
}

// Kept clips (the music) are decoded once: unloading leaves them loaded, with the same samples
// to play at the next load; the other clips unload as before, and destroy drops them all.
TEST_F(ManagerTest, KeptClipsStayLoadedThroughUnloads) {
    sound("audio/a.wav");
    // Both clips name one file but get separate buffers, so disposing the one of "shot" leaves the
    // samples of "theme" alone.
    write("m.json", R"({"theme": [{"file": "audio/a.wav"}], "shot": [{"file": "audio/a.wav"}]})");
    manager.loadDefinitions("m.json");
    manager.keepOnceLoaded({"theme"});
    manager.loadSounds({"theme", "shot"});
    const Ref<AudioBuffer> theme = manager.sounds.at("theme")[0];
    const Ref<AudioBuffer> shot = manager.sounds.at("shot")[0];
    ASSERT_TRUE(theme && shot);
    manager.unloadSounds({"theme", "shot"});
    ASSERT_TRUE(manager.sounds.contains("theme"));
    EXPECT_EQ(manager.sounds.at("theme")[0], theme);
    EXPECT_EQ(theme->data.size(), 8u) << "a kept clip keeps its samples";
    EXPECT_FALSE(manager.sounds.contains("shot"));
    EXPECT_EQ(shot->data.capacity(), 0u);
    // With the file gone, a second decode could not succeed.
    fs::remove(root / "audio/a.wav");
    manager.loadSounds({"theme"});
    EXPECT_EQ(manager.sounds.at("theme")[0], theme) << "not decoded again";
    manager.destroy();
    EXPECT_TRUE(manager.sounds.empty());
    // destroy also forgets which clips were to be kept, so keepOnceLoaded has to be called again
    // afterwards.
    EXPECT_TRUE(manager.keptClips.empty());
}

TEST_F(ManagerTest, BadManifestsAreTracedAndTheRestRegisters) {
    write("broken.json", R"({"a": [)");
    write("list.json", R"([{"file": "a.wav"}])");
    // "one" is dropped whole because it is not a list, while "two" loses only its entries 3 and
    // "x" and keeps b.wav.
    write("shapes.json", R"({"one": {"file": "a.wav"}, "two": [{"file": "b.wav"}, 3, "x"], "three": [{"file": "c.wav"}]})");
    struct Case {
        const char* path;
        const char* trace;
    } cases[] = {
        {"missing.json", "Could not read clip manifest missing.json"},
        {"broken.json", "Could not parse clip manifest broken.json: "},
        {"list.json", "Clip manifest list.json is not a JSON object"},
        {"shapes.json", "Clip manifest shapes.json: clip \"one\" is not a list of definitions"},
        {"shapes.json", "Clip manifest shapes.json: clip \"two\" has an entry that is not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]) << ": " << c.path);
        // A fresh capture for each case, so a message from an earlier manifest cannot satisfy the
        // check.
        runtime::trace::Capture trace;
        manager.loadDefinitions(c.path);
        EXPECT_TRUE(trace.contains(c.trace)) << trace.text();
    }
    // shapes.json was loaded twice, once for each of its messages, yet each name appears once.
    EXPECT_EQ(manager.clipNames, (std::vector<std::string>{"two", "three"}));
    EXPECT_EQ(manager.clips.at("two")->length(), 1);

    manager.destroy();
    EXPECT_TRUE(manager.clips.empty() && manager.clipNames.empty() && manager.sounds.empty());
}

}  // namespace
}  // namespace audiotest
