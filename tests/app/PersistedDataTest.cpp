// The settings and save store: file names, the JSON form, loading broken files, durable and
// refused writes, dates, and which files count as saves.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>

#include "StorageFixture.h"
#include "engine/PersistedData.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace tarnwick::engine {
namespace {

using runtime::Value;

using app_testing::dateAt;

class PersistedDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        PersistedData::setDateSource([] { return dateAt(2024, 1, 31, 12, 34, 56); });
    }
    void TearDown() override { PersistedData::setDateSource({}); }

    app_testing::ScratchStorage storage;
};

// ---- file names -------------------------------------------------------------------------------

TEST_F(PersistedDataTest, TheFileIsNamedAfterTheStoreUnderTheFixedWord) {
    EXPECT_EQ(PersistedData::getDataPath("vesker"), storage.dir + "/vesker_vesker.dat.json");
    EXPECT_EQ(PersistedData::getDataPath("20240131123456"), storage.dir + "/vesker_20240131123456.dat.json");
    EXPECT_EQ(PersistedData::getDataPath(""), storage.dir + "/vesker_.dat.json");
}

TEST_F(PersistedDataTest, NamesThatCouldLeaveTheStorageFolderAreRefused) {
    const char* refused[] = {"/../../outside", "../outside", "a/b", "a\\b", "..", "x..y", "/etc/passwd"};
    std::filesystem::path parent = std::filesystem::path(storage.dir).parent_path();
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PersistedData::getDataPath(name), "");

        PersistedData store;
        store.dataName = "safe";
        runtime::trace::Capture trace;
        EXPECT_FALSE(store.load(name));
        EXPECT_EQ(store.dataName, "safe") << "a refused name is not taken";
        EXPECT_TRUE(trace.contains("Refused data name")) << trace.text();

        store.dataName = name;
        EXPECT_FALSE(store.save());
    }
    // Nothing was written anywhere: not outside, not inside.
    EXPECT_FALSE(std::filesystem::exists(parent / "outside.dat.json"));
    EXPECT_TRUE(std::filesystem::is_empty(storage.dir));
}

// ---- content ------------------------------------------------------------------------------

TEST_F(PersistedDataTest, SaveWritesCompactJsonWithTheDateAndLoadReadsItBack) {
    PersistedData store;
    ASSERT_FALSE(store.load("slot")) << "no file yet";
    EXPECT_EQ(store.dataName, "slot");
    auto nested = runtime::newRecord();
    nested->set("level", Value("Bar"));
    store.set("loot", Value(120), false);
    store.set("ratio", Value(0.5), false);
    store.set("flags", Value(runtime::newArray({Value(true), Value()})), false);
    store.set("nested", Value(nested), false);
    EXPECT_FALSE(storage.exists("vesker_slot.dat.json")) << "writeNow false does not write";
    ASSERT_TRUE(store.save());
    EXPECT_EQ(
        storage.read("vesker_slot.dat.json"),
        R"({"loot":120,"ratio":0.5,"flags":[true,null],"nested":{"level":"Bar"},"date":"2024-01-31 12:34:56"})");

    PersistedData again;
    ASSERT_TRUE(again.load("slot"));
    EXPECT_TRUE(again.get("loot").isInt());
    EXPECT_EQ(again.get("loot").asInt(), 120);
    EXPECT_TRUE(again.get("ratio").isFloat());
    EXPECT_EQ(runtime::getField(again.get("nested"), "level").asString(), "Bar");
    EXPECT_EQ(again.get("date").asString(), "2024-01-31 12:34:56");
    EXPECT_TRUE(again.get("missing").isNull());
}

TEST_F(PersistedDataTest, SetWritesAtOnceUnlessToldAndRemoveNeverWrites) {
    PersistedData store;
    store.load("s");
    store.set("a", Value(1));
    EXPECT_NE(storage.read("vesker_s.dat.json")->find("\"a\":1"), std::string::npos);
    EXPECT_TRUE(store.remove("a"));
    EXPECT_FALSE(store.remove("a"));
    EXPECT_NE(storage.read("vesker_s.dat.json")->find("\"a\":1"), std::string::npos)
        << "the removed key stays in the file until the next save";
    PersistedData empty;
    EXPECT_FALSE(empty.remove("a"));
    EXPECT_TRUE(empty.get("a").isNull());
}

TEST_F(PersistedDataTest, EverySaveRefreshesTheDate) {
    PersistedData store;
    store.load("s");
    ASSERT_TRUE(store.save());
    PersistedData::setDateSource([] { return dateAt(2025, 12, 1, 8, 0, 9); });
    ASSERT_TRUE(store.save());
    EXPECT_EQ(store.get("date").asString(), "2025-12-01 08:00:09");
    EXPECT_EQ(storage.read("vesker_s.dat.json"), R"({"date":"2025-12-01 08:00:09"})");
}

// ---- loading what is on the disk ------------------------------------------------------------

TEST_F(PersistedDataTest, EmptyFileIsAnEmptyStore) {
    storage.write("vesker_s.dat.json", "");
    PersistedData store;
    EXPECT_TRUE(store.load("s"));
    EXPECT_EQ(store.data->map.size(), 0u);
}

TEST_F(PersistedDataTest, ABrokenFileIsMovedAsideAndSurvivesTheNextSave) {
    const std::string broken = R"({"loot": 99, "goons": [)";
    storage.write("vesker_s.dat.json", broken);
    storage.write("vesker_s.dat.json.broken", "an older broken file");
    PersistedData store;
    store.set("stale", Value(1), false);
    runtime::trace::Capture trace;
    EXPECT_FALSE(store.load("s"));
    EXPECT_EQ(store.data->map.size(), 0u) << "the store starts empty";
    EXPECT_TRUE(trace.contains("WARNING: Could not parse file: " + storage.path("vesker_s.dat.json")));
    EXPECT_TRUE(
        trace.contains("Moved the broken file aside to: " + storage.path("vesker_s.dat.json.broken-2")));

    ASSERT_TRUE(store.save());
    EXPECT_EQ(storage.read("vesker_s.dat.json.broken-2"), broken);
    EXPECT_EQ(storage.read("vesker_s.dat.json.broken"), "an older broken file");
    EXPECT_EQ(storage.read("vesker_s.dat.json"), R"({"date":"2024-01-31 12:34:56"})");
}

TEST_F(PersistedDataTest, ATopLevelValueThatIsNoObjectGivesAnEmptyStore) {
    storage.write("vesker_s.dat.json", "[1,2]");
    PersistedData store;
    EXPECT_TRUE(store.load("s"));
    EXPECT_EQ(store.data->map.size(), 0u);
}

// ---- failed writes ----------------------------------------------------------------------------

// Limits the size of files this process may write (root is not stopped by permissions, but
// by this limit); the signal the limit raises is ignored so the write just fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit old_{};
    sighandler_t previousHandler_;
};

TEST_F(PersistedDataTest, AFailedWriteIsReportedAndLeavesTheOldFileWhole) {
    PersistedData store;
    store.load("s");
    store.set("loot", Value(5));
    const std::optional<std::string> before = storage.read("vesker_s.dat.json");
    ASSERT_TRUE(before);

    store.set("goons", Value(std::string(4096, 'x')), false);
    runtime::trace::Capture trace;
    {
        FileSizeLimit limit(64);  // the whole store no longer fits: the disk is "full"
        EXPECT_FALSE(store.save());
    }
    EXPECT_TRUE(trace.contains("ERROR! Could not write file: " + storage.path("vesker_s.dat.json")))
        << trace.text();
    EXPECT_EQ(storage.read("vesker_s.dat.json"), before);
    EXPECT_EQ(store.get("goons").asString().size(), 4096u) << "the entries stay as they are";
    for (const auto& entry : std::filesystem::directory_iterator(storage.dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << "no temporary file left";

    // set with writeNow goes the same way.
    {
        FileSizeLimit limit(64);
        store.set("more", Value(1));
    }
    EXPECT_EQ(storage.read("vesker_s.dat.json"), before);
}

TEST_F(PersistedDataTest, AFolderInThePlaceOfTheFileIsAFailedWrite) {
    std::filesystem::create_directory(storage.path("vesker_s.dat.json"));
    PersistedData store;
    EXPECT_FALSE(store.load("s"));
    runtime::trace::Capture trace;
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(trace.contains("ERROR! Could not write file:"));
    EXPECT_TRUE(std::filesystem::is_directory(storage.path("vesker_s.dat.json")));
}

TEST_F(PersistedDataTest, AValueThatCannotBeWrittenAsJsonIsAFailedWrite) {
    PersistedData store;
    store.load("s");
    store.set("loot", Value(5));
    const std::optional<std::string> before = storage.read("vesker_s.dat.json");
    runtime::trace::Capture trace;
    store.set("name", Value(std::string("\xff\xfe broken text")), false);  // not UTF-8
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(trace.contains("ERROR! Could not write file: " + storage.path("vesker_s.dat.json")))
        << trace.text();
    EXPECT_EQ(storage.read("vesker_s.dat.json"), before);
}

// ---- dates --------------------------------------------------------------------------------

TEST_F(PersistedDataTest, DatesParseAsLocalTimeAndAnythingElseAsZero) {
    std::tm t = dateAt(2024, 1, 31, 12, 34, 56);
    t.tm_isdst = -1;
    EXPECT_EQ(PersistedData::parseDateText("2024-01-31 12:34:56"),
              static_cast<std::int64_t>(std::mktime(&t)) * 1000);
    EXPECT_LT(PersistedData::parseDateText("2024-01-31 12:34:55"),
              PersistedData::parseDateText("2024-01-31 12:34:56"));
    for (const char* bad : {"", "2024-01-31", "2024/01/31 12:34:56", "2024-01-31T12:34:56",
                            "24-01-31 12:34:56 ", "2024-0a-31 12:34:56"})
        EXPECT_EQ(PersistedData::parseDateText(bad), 0) << bad;
}

// ---- save files ---------------------------------------------------------------------------

TEST_F(PersistedDataTest, WhichFilesAreSaves) {
    struct Case {
        const char* file;
        const char* save;  // "" when none
    };
    const Case cases[] = {
        {"vesker_vesker.dat.json", ""},                            // the settings file
        {"vesker_20240131123456.dat.json", "20240131123456"},      // a save
        {"DEBUG_vesker_20240131123456.dat.json", ""},              // a debug save
        {"vesker_20240131123456.dat.json.bak", ""},                // not ending in .dat.json
        {"vesker_20240131123456.dat.json.broken", ""},             // a file moved aside
        {"notes.json", ""},                                        // fewer than three parts
        {"old_vesker_20240131123456.dat.json", "20240131123456"},  // an extra part in front
        {"other_20240131123456.dat.json", ""},                     // another game's data name
        {"vesker_20240131123456-2.dat.json", "20240131123456-2"},  // a second save of a second
        {"20240131123456.dat.json", ""},                           // no data name part
    };
    for (const Case& c : cases) EXPECT_EQ(PersistedData::saveNameOfFile(c.file, "vesker"), c.save) << c.file;
}

TEST_F(PersistedDataTest, ListingLoadsEverySaveInDirectoryOrderAndTracesTheFiles) {
    storage.write("vesker_vesker.dat.json", R"({"halloween":false})");
    storage.write("vesker_20240101000000.dat.json", R"({"loot":1})");
    storage.write("vesker_20240202000000.dat.json", R"({"loot":2})");
    storage.write("old_vesker_20240303000000.dat.json", R"({"loot":3})");  // names the file below
    storage.write("vesker_20240303000000.dat.json", R"({"loot":4})");
    storage.write("vesker_20240404000000.dat.json", "{broken");
    std::filesystem::create_directory(storage.path("crashes"));  // the crash reporter's folder
    std::filesystem::create_symlink(storage.path("gone"), storage.path("dangling"));

    std::vector<std::string> expectedOrder;  // listed before the broken save is moved aside
    const std::vector<std::string> listing = platform::listDirectory(storage.dir).value();
    for (const std::string& entry : listing) {
        std::string name = PersistedData::saveNameOfFile(entry, "vesker");
        if (!name.empty()) expectedOrder.push_back(name);
    }
    runtime::trace::Capture trace;
    auto saves = PersistedData::listSaves("vesker");
    std::vector<std::string> order;
    for (const auto& save : saves) order.push_back(save->dataName);
    EXPECT_EQ(order, expectedOrder);
    ASSERT_EQ(saves.size(), 5u);
    for (const auto& save : saves) {
        if (save->dataName == "20240303000000") {
            EXPECT_EQ(save->get("loot").asInt(), 4) << "both entries read the file named by the digits";
        }
        if (save->dataName == "20240404000000") {
            EXPECT_EQ(save->data->map.size(), 0u) << "a broken save is listed, empty";
        }
    }
    EXPECT_EQ(trace.lines().front().message, "Reading save-files from: " + storage.dir);
    EXPECT_TRUE(trace.contains("Found total of 8 files.")) << trace.text();
    EXPECT_TRUE(trace.contains("File vesker_vesker.dat.json, exists in FileSystem."));
    EXPECT_TRUE(trace.contains("File crashes, exists in FileSystem.")) << "a folder is there too";
    EXPECT_TRUE(trace.contains("File dangling, does NOT exist in FileSystem."));
}

TEST_F(PersistedDataTest, AnUnreadableStorageFolderGivesNoSaves) {
    std::string notAFolder = storage.path("plain-file");
    storage.write("plain-file", "x");
    ::setenv("QUENDREL_STORAGE_DIR", notAFolder.c_str(), 1);
    runtime::trace::Capture trace;
    EXPECT_TRUE(PersistedData::listSaves("vesker").empty());
    EXPECT_TRUE(trace.contains("FileSystem can't read the directory!")) << trace.text();
}

}  // namespace
}  // namespace tarnwick::engine
