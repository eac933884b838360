// The settings and save store: file names, the JSON form, loading broken files, durable and
// refused writes, dates, and which files count as saves.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "StorageFixture.h"
#include "platform/Unprivileged.h"
#include "engine/PersistedData.h"
#include "platform/Files.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace tarnwick::engine {
namespace {

using runtime::Value;

using app_testing::dateAt;

// Drives the store through real files in a scratch folder and checks three things after an
// operation: what it returned, what the file then holds, and what was traced. Most tests load a
// name, which also settles the file a later save goes to, then set entries and save or read back
// through a second store. Writes may be queued and finish later, so several tests force the order
// of write, read and failure. The rule tested throughout is that a player's file is not lost: a
// failed write leaves the old file whole, and unusable content is moved aside.
class PersistedDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed clock gives each save the same date, "2024-01-31 12:34:56", so tests can compare
        // the whole text of a file. The month counts from 1 here, unlike the field of std::tm.
        PersistedData::setDateSource([] { return dateAt(2024, 1, 31, 12, 34, 56); });
    }
    // The date source is set through a static function, so it is not bound to one store; left in
    // place, the fixed date would carry over into the next test.
    void TearDown() override { PersistedData::setDateSource({}); }

    // The test framework builds a new fixture object for each test, so this member is there before
    // SetUp runs and goes after TearDown.
    app_testing::ScratchStorage storage;
};

// ---- file names -------------------------------------------------------------------------------

TEST_F(PersistedDataTest, TheFileIsNamedAfterTheStoreUnderTheFixedWord) {
    EXPECT_EQ(PersistedData::getDataPath("vesker"), storage.dir + "/vesker_vesker.dat.json");
    EXPECT_EQ(PersistedData::getDataPath("20240131123456"), storage.dir + "/vesker_20240131123456.dat.json");
    // The empty name is an accepted one with a file of its own. An empty path as the result
    // therefore means only that the name was refused, as the next test relies on.
    EXPECT_EQ(PersistedData::getDataPath(""), storage.dir + "/vesker_.dat.json");
}

TEST_F(PersistedDataTest, NamesThatCouldLeaveTheStorageFolderAreRefused) {
    // Both kinds of slash are refused wherever they stand, and so are two dots in a row, even
    // inside a word as in "x..y", which would not leave the folder by itself.
    const char* refused[] = {"/../../outside", "../outside", "a/b", "a\\b", "..", "x..y", "/etc/passwd"};
    std::filesystem::path parent = std::filesystem::path(storage.dir).parent_path();
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PersistedData::getDataPath(name), "");

        PersistedData store;
        // Set beforehand so that a load which took the refused name, or cleared the old one, would
        // show.
        store.dataName = "safe";
        runtime::trace::Capture trace;
        EXPECT_FALSE(store.load(name));
        EXPECT_EQ(store.dataName, "safe") << "a refused name is not taken";
        EXPECT_TRUE(trace.contains("Refused data name")) << trace.text();

        // The store must remember the refusal: its name is still "safe", which is a valid one, so
        // a save that looked at the name alone would write vesker_safe.dat.json with content meant
        // for another file.
        EXPECT_FALSE(store.save()) << "the kept name is not the file that was asked for";
        EXPECT_TRUE(trace.contains("Not saving the store: the data name it was loaded with was refused"))
            << trace.text();

        // The same with a store that never had a name. The empty name maps to vesker_.dat.json, a
        // valid path, so again only the remembered refusal stops the save.
        PersistedData unnamed;
        EXPECT_FALSE(unnamed.load(name));
        EXPECT_FALSE(unnamed.save()) << "no store of the empty name instead";

        store.dataName = name;
        EXPECT_FALSE(store.save());
    }
    // Nothing was written anywhere: not outside, not inside.
    EXPECT_FALSE(std::filesystem::exists(parent / "outside.dat.json"));
    // The parent folder is checked for one file only, but the storage folder must be wholly empty,
    // which also rules out leftovers of a write that was begun and given up.
    EXPECT_TRUE(std::filesystem::is_empty(storage.dir));

    // A store loaded again under an accepted name saves as usual.
    PersistedData store;
    // Both loads return false for different reasons: the first name is refused, the second is
    // taken but has no file yet. Taking an accepted name lifts the refusal, so the save after it
    // works.
    EXPECT_FALSE(store.load("../outside"));
    EXPECT_FALSE(store.load("fine"));
    EXPECT_TRUE(store.save());
    EXPECT_TRUE(storage.exists("vesker_fine.dat.json"));
}

// ---- content ------------------------------------------------------------------------------

TEST_F(PersistedDataTest, SaveWritesCompactJsonWithTheDateAndLoadReadsItBack) {
    PersistedData store;
    // False here means only that there was nothing to read. The name is taken all the same, which
    // is why the save further down knows its file.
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
    // Entries come out in the order they were set, without spaces, and the date stands last
    // because the save adds it after the others. A change in key order or number format would fail
    // this comparison.
    EXPECT_EQ(
        storage.read("vesker_slot.dat.json"),
        R"({"loot":120,"ratio":0.5,"flags":[true,null],"nested":{"level":"Bar"},"date":"2024-01-31 12:34:56"})");

    PersistedData again;
    ASSERT_TRUE(again.load("slot"));
    // The kind of number must survive the trip: 120 is written without a fraction and comes back
    // as an integer, 0.5 as a float.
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
    // A store that was neither loaded nor given an entry must cope with both calls: remove finds
    // nothing and get gives null.
    PersistedData empty;
    EXPECT_FALSE(empty.remove("a"));
    EXPECT_TRUE(empty.get("a").isNull());
}

TEST_F(PersistedDataTest, EverySaveRefreshesTheDate) {
    PersistedData store;
    store.load("s");
    ASSERT_TRUE(store.save());
    // The clock is moved on between two saves of one store. The file must then hold a single date,
    // the new one, so a save replaces the entry; 8:00:09 is padded to 08:00:09, which keeps the
    // text at a fixed width.
    PersistedData::setDateSource([] { return dateAt(2025, 12, 1, 8, 0, 9); });
    ASSERT_TRUE(store.save());
    EXPECT_EQ(store.get("date").asString(), "2025-12-01 08:00:09");
    EXPECT_EQ(storage.read("vesker_s.dat.json"), R"({"date":"2025-12-01 08:00:09"})");
}

// ---- loading what is on the disk ------------------------------------------------------------

TEST_F(PersistedDataTest, EmptyFileIsAnEmptyStore) {
    // A file of no bytes counts as loaded, so load returns true, unlike for a missing file, and
    // unlike the broken content tested below it is not an error.
    storage.write("vesker_s.dat.json", "");
    PersistedData store;
    EXPECT_TRUE(store.load("s"));
    EXPECT_EQ(store.data->map.size(), 0u);
}

TEST_F(PersistedDataTest, ABrokenFileIsMovedAsideAndSurvivesTheNextSave) {
    const std::string broken = R"({"loot": 99, "goons": [)";
    storage.write("vesker_s.dat.json", broken);
    // The first name for a file moved aside is already in use. The move must pick the next free
    // one, ending in -2, or the older damaged file would be overwritten.
    storage.write("vesker_s.dat.json.broken", "an older broken file");
    PersistedData store;
    // An entry from before the load. A failed load must drop it too, or the next save would write
    // it into the file of the store "s".
    store.set("stale", Value(1), false);
    runtime::trace::Capture trace;
    EXPECT_FALSE(store.load("s"));
    EXPECT_EQ(store.data->map.size(), 0u) << "the store starts empty";
    EXPECT_TRUE(trace.contains("WARNING: Could not parse file: " + storage.path("vesker_s.dat.json")));
    EXPECT_TRUE(
        trace.contains("Moved the broken file aside to: " + storage.path("vesker_s.dat.json.broken-2")));

    // The move has freed the store's file name, so this save makes a new file holding just the
    // date and touches neither of the two set aside.
    ASSERT_TRUE(store.save());
    EXPECT_EQ(storage.read("vesker_s.dat.json.broken-2"), broken);
    EXPECT_EQ(storage.read("vesker_s.dat.json.broken"), "an older broken file");
    EXPECT_EQ(storage.read("vesker_s.dat.json"), R"({"date":"2024-01-31 12:34:56"})");
}

TEST_F(PersistedDataTest, ContentThatIsNoStoreIsMovedAsideLikeABrokenFile) {
    struct Case {
        std::string content, reason;
    };
    // The first three are valid JSON, but a store needs names for its entries, so only an object
    // will do at the top. The last one is an object, and fails on the limit of 512 levels instead.
    const Case cases[] = {
        {"[1,2]", "the top-level value is not an object"},
        {"\"text\"", "the top-level value is not an object"},
        {"null", "the top-level value is not an object"},
        // What a hostile file holds: 25,000 levels under one key, 50 KB.
        {"{\"a\":" + std::string(25000, '[') + std::string(25000, ']') + "}", "nested deeper than 512 levels"},
    };
    for (const Case& c : cases) {
        // Cut to 20 characters because the last content is 50,006 bytes long and would flood the
        // message of a failed check.
        SCOPED_TRACE(c.content.substr(0, 20));
        // Clears what the previous case set aside. Otherwise this case's file would go to a
        // numbered name and the check below would read the content of the case before.
        std::filesystem::remove(storage.path("vesker_s.dat.json.broken"));
        storage.write("vesker_s.dat.json", c.content);
        PersistedData store;
        runtime::trace::Capture trace;
        EXPECT_FALSE(store.load("s"));
        EXPECT_EQ(store.data->map.size(), 0u);
        // The expected text ends right after the reason, with the bracket still open, so a parser
        // may add details such as a position behind it.
        EXPECT_TRUE(trace.contains("WARNING: Could not parse file: " + storage.path("vesker_s.dat.json") + " (" +
                                   c.reason))
            << trace.text();
        EXPECT_EQ(storage.read("vesker_s.dat.json.broken"), c.content);
        ASSERT_TRUE(store.save());
        EXPECT_EQ(storage.read("vesker_s.dat.json.broken"), c.content) << "the next save keeps it";
    }
}

// ---- failed writes ----------------------------------------------------------------------------

// Limits the size of files this process may write (root is not stopped by permissions, but
// by this limit); the signal the limit raises is ignored so the write just fails.
class FileSizeLimit {
public:
    // The signal is ignored before the limit is lowered, since by default it ends the process.
    // Only the soft limit changes: a process without privileges cannot raise a lowered hard limit
    // again, and the destructor has to put the old one back.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse order: the limit goes first, so there is no moment in which the low limit
    // stands while the signal could end the process.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit old_{};
    sighandler_t previousHandler_;
};

// The store is first written in full, then made too large for a limit of 64 bytes. The old file
// must stay byte for byte, which works because new content goes to a temporary file first and not
// into the old one.
TEST_F(PersistedDataTest, AFailedWriteIsReportedAndLeavesTheOldFileWhole) {
    PersistedData store;
    store.load("s");
    store.set("loot", Value(5));
    const std::optional<std::string> before = storage.read("vesker_s.dat.json");
    ASSERT_TRUE(before);

    // Kept in memory only, as a write at this point, before the limit stands, would succeed and
    // replace the old file.
    store.set("goons", Value(std::string(4096, 'x')), false);
    runtime::trace::Capture trace;
    {
        FileSizeLimit limit(64);  // the whole store no longer fits: the disk is "full"
        EXPECT_FALSE(store.save());
    }
    EXPECT_TRUE(trace.contains("ERROR! Could not write file: " + storage.path("vesker_s.dat.json") +
                               " (cannot write the temporary file: File too large)"))
        << "with the system's reason: " << trace.text();
    EXPECT_EQ(storage.read("vesker_s.dat.json"), before);
    EXPECT_EQ(store.get("goons").asString().size(), 4096u) << "the entries stay as they are";
    // The temporary file lies in the same folder with ".tmp-" in its name, so a failed write has
    // to remove it again or each failure would leave one behind.
    for (const auto& entry : std::filesystem::directory_iterator(storage.dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << "no temporary file left";

    // set with writeNow goes the same way; the same failure again is not traced again.
    {
        FileSizeLimit limit(64);
        store.set("more", Value(1));
        store.set("more", Value(2));
        PersistedData::finishWrites();  // they are written while the limit stands
    }
    EXPECT_EQ(storage.read("vesker_s.dat.json"), before);
    // Three writes have failed by now, one save and two sets, but one line is traced: a failure is
    // held back while it is the same as the last one.
    EXPECT_EQ(std::count_if(trace.lines().begin(), trace.lines().end(),
                            [](const auto& line) { return line.message.find("ERROR!") == 0; }),
              1)
        << trace.text();

    // Once a save went through, a new failure is traced again: the log counts it with the first.
    ASSERT_TRUE(store.save());
    {
        FileSizeLimit limit(64);
        EXPECT_FALSE(store.save());
    }
    // The trace holds back a repeated line until asked. This call brings out the second ERROR!
    // line, whose count of 2 stands for the failure before the good save and the one after it; the
    // two untraced sets are not in it.
    runtime::trace::reportRepeats();
    ASSERT_EQ(std::count_if(trace.lines().begin(), trace.lines().end(),
                            [](const auto& line) { return line.message.find("ERROR!") == 0; }),
              2)
        << trace.text();
    EXPECT_EQ(trace.lines().back().count, 2) << trace.lines().back().format();
}

// The folder bears the very name of the store's file. There is nothing to load, the save cannot
// put a file in its place, and the folder must still be there afterwards.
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
    // The bytes ff and fe occur nowhere in UTF-8, so this text has no JSON form. The save must
    // find that out before it touches the old file.
    store.set("name", Value(std::string("\xff\xfe broken text")), false);  // not UTF-8
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(trace.contains("ERROR! Could not write file: " + storage.path("vesker_s.dat.json")))
        << trace.text();
    EXPECT_EQ(storage.read("vesker_s.dat.json"), before);
}

// A value nested `depth` arrays deep.
Value nestedValue(int depth) {
    Value v(1);
    // Wraps from the inside out, so depth 2 gives [[1]]. The loop keeps the building itself free
    // of recursion, whatever the depth.
    for (int i = 0; i < depth; ++i) v = Value(runtime::newArray({v}));
    return v;
}

TEST_F(PersistedDataTest, AValueTooDeepOrContainingItselfIsAFailedWrite) {
    PersistedData store;
    store.load("s");
    store.set("loot", Value(5));
    const std::optional<std::string> before = storage.read("vesker_s.dat.json");
    // Both depths are far past the limit of 512. Each round has a new capture, and the second
    // failure has the same text as the first and is not traced, so only the first round can demand
    // the message.
    for (int depth : {30000, 40000}) {
        SCOPED_TRACE(depth);
        runtime::trace::Capture trace;
        store.set("deep", nestedValue(depth), false);
        EXPECT_FALSE(store.save());
        EXPECT_TRUE(trace.contains("ERROR! Could not write file: " + storage.path("vesker_s.dat.json") +
                                   " (nested deeper than 512 levels)") ||
                    depth == 40000)  // the same failure again is not traced again
            << trace.text();
        EXPECT_EQ(storage.read("vesker_s.dat.json"), before);
    }
    // Replaces the value that was too deep under the same key. With 100 arrays the store is within
    // the 512 levels again, and the load after it shows that reading accepts what writing
    // accepted.
    store.set("deep", nestedValue(100), false);
    EXPECT_TRUE(store.save()) << "deep but within bounds";
    PersistedData again;
    EXPECT_TRUE(again.load("s"));

    runtime::trace::Capture trace;
    // The store's own record becomes one of its entries. Writing it out would never end without a
    // check, and the message must name this cause and not the depth.
    store.set("self", Value(store.data), false);
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(trace.contains("(the value contains itself)")) << trace.text();
    // Breaks the cycle, so the record does not go on holding a reference to itself after the test.
    store.remove("self");
}

// ---- writes that do not wait for the disk -------------------------------------------------

TEST_F(PersistedDataTest, WhatASetWroteIsWhatTheNextReadOfTheFileFinds) {
    const std::string name = "20240131123456";
    PersistedData store;
    ASSERT_FALSE(store.load(name));
    // Reads through a new store each time, so the value can only come from the file and not from
    // the memory of the store that set it.
    auto loot = [&name] {
        PersistedData again;
        return again.load(name) ? runtime::toString(again.get("loot")) : std::string("no file");
    };

    // Asked for anew before each case below: each is about a reader that arrives while the write
    // of the set before it may still be under way. One that did not wait would find older content,
    // or no file at all.
    storage.slowDiskAhead();
    store.set("loot", Value(7));
    EXPECT_EQ(loot(), "7") << "a load";

    storage.slowDiskAhead();
    store.set("loot", Value(8));
    const auto saves = PersistedData::listSaves("vesker");
    ASSERT_EQ(saves.size(), 1u) << "the listing";
    EXPECT_EQ(runtime::toString(saves[0]->get("loot")), "8");

    storage.slowDiskAhead();
    for (int n = 0; n < 50; ++n) store.set("loot", Value(n));
    EXPECT_EQ(loot(), "49") << "writes to one file land in order: the last one wins";

    storage.slowDiskAhead();
    // This write, without "goons", is queued before the save. Were it to land after the save, the
    // file would lose "goons" again although save had returned true.
    store.set("loot", Value(100));
    store.set("goons", Value("all of them"), false);
    ASSERT_TRUE(store.save()) << "a save";
    PersistedData again;
    ASSERT_TRUE(again.load(name));
    EXPECT_EQ(runtime::toString(again.get("goons")), "all of them") << "the earlier set's write does not land over the save";

    storage.slowDiskAhead();
    store.set("loot", Value(101));
    ASSERT_TRUE(store.keepCopyAside());
    EXPECT_NE(storage.read("vesker_" + name + ".dat.json.broken")->find("\"loot\":101"), std::string::npos)
        << "the copy set aside";
}

TEST_F(PersistedDataTest, AQueuedWriteThatFailsKeepsTheOldFileAndIsTracedOnceOnTheMainThread) {
    PersistedData store;
    store.load("s");
    store.set("loot", Value(5));
    const std::string file = storage.path("vesker_s.dat.json");
    const std::optional<std::string> before = storage.read("vesker_s.dat.json");
    ASSERT_TRUE(before);
    // Without write permission on the folder no temporary file can be made in it, while the file
    // inside stays readable. Permissions do not stop root, so the part that follows runs
    // unprivileged.
    ASSERT_EQ(::chmod(storage.dir.c_str(), 0555), 0);  // the folder is read-only for the player
    testing_support::runUnprivileged([&] {
        struct Traced {
            std::string message;
            std::thread::id thread;
        };
        std::vector<Traced> traced;
        // A sink of the test's own instead of a capture, because the thread that traced each line
        // is checked as well. It refers to the local list, so the previous sink has to be put back
        // before the list goes.
        runtime::trace::Sink previous = runtime::trace::setSink(
                [&traced](const runtime::trace::Line& line) { traced.push_back({line.message, std::this_thread::get_id()}); });
        const std::string failure =
                "ERROR! Could not write file: " + file + " (cannot create the temporary file beside it: Permission denied)";
        store.set("loot", Value(6));
        // Waits until the write has failed. The writer only keeps the failure; nothing may be
        // traced from its side, so the list is still empty here.
        platform::fileWriter().finish();  // failed, not traced yet
        EXPECT_TRUE(traced.empty());
        store.set("loot", Value(7));  // the store's next operation traces it
        // The line belongs to the write of 6, reported when 7 was set. The write of 7 then fails
        // with the same text, and so the later load adds no second line.
        ASSERT_EQ(traced.size(), 1u);
        EXPECT_EQ(traced[0].message, failure);
        PersistedData reader;
        EXPECT_TRUE(reader.load("s"));
        EXPECT_EQ(runtime::toString(reader.get("loot")), "5") << "the old file stands";
        EXPECT_EQ(traced.size(), 1u) << "the same failure again is not traced again";
        for (const Traced& t : traced) EXPECT_EQ(t.thread, std::this_thread::get_id()) << t.message;
        runtime::trace::setSink(previous);
    });
    // Permission is given back so that the folder can be read, written and cleared again.
    ASSERT_EQ(::chmod(storage.dir.c_str(), 0700), 0);
    EXPECT_EQ(storage.read("vesker_s.dat.json"), before);
}

// ---- files that cannot be read ----------------------------------------------------------

// Kills the test instead of letting it hang when a call blocks.
class HangGuard {
public:
    // The alarm signal ends the process by default, so a call that blocks for this many seconds
    // becomes a failed run.
    explicit HangGuard(unsigned seconds) { ::alarm(seconds); }
    // Zero cancels the pending alarm; otherwise it would strike a later test of the same process.
    ~HangGuard() { ::alarm(0); }
};

TEST_F(PersistedDataTest, AFileThePlayerCannotReadIsLeftInPlaceAndNotSavedOver) {
    const std::string content = R"({"loot":1000,"date":"2024-01-01 10:00:00"})";
    storage.write("vesker_20240101100000.dat.json", content);
    const std::string file = storage.path("vesker_20240101100000.dat.json");
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    ASSERT_EQ(::chmod(storage.dir.c_str(), 0777), 0);  // the player's folder: only the file is locked
    testing_support::runUnprivileged([&] {
        runtime::trace::Capture trace;
        auto saves = PersistedData::listSaves("vesker");
        ASSERT_EQ(saves.size(), 1u) << "still listed";
        EXPECT_EQ(saves[0]->data->map.size(), 0u);
        EXPECT_TRUE(trace.contains("WARNING: Could not read file: " + file + " (Permission denied); it is left in place"))
            << trace.text();
        // The folder is writable, so replacing the file would be possible. The save must refuse by
        // itself, since this store is empty only because the content could not be read, and
        // writing it would destroy the loot of 1000.
        EXPECT_FALSE(saves[0]->save());
        EXPECT_TRUE(trace.contains("ERROR! Could not write file: " + file)) << trace.text();
        EXPECT_FALSE(trace.contains("Moved the broken file aside"));
    });
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(storage.read("vesker_20240101100000.dat.json"), content);
    EXPECT_FALSE(storage.exists("vesker_20240101100000.dat.json.broken"));

    // Readable again, it loads as the save it is.
    PersistedData store;
    EXPECT_TRUE(store.load("20240101100000"));
    EXPECT_EQ(store.get("loot").asInt(), 1000);
}

TEST_F(PersistedDataTest, APipeOrFolderNamedLikeAStoreIsPassedOver) {
    ASSERT_EQ(::mkfifo(storage.path("vesker_vesker.dat.json").c_str(), 0666), 0);
    ASSERT_EQ(::mkfifo(storage.path("vesker_20240101100000.dat.json").c_str(), 0666), 0);
    std::filesystem::create_directory(storage.path("vesker_20240202100000.dat.json"));
    HangGuard guard(20);  // opening a pipe for reading waits for a writer unless told not to
    runtime::trace::Capture trace;
    PersistedData settings;
    EXPECT_FALSE(settings.load("vesker"));
    EXPECT_TRUE(trace.contains("WARNING: Could not read file: " + storage.path("vesker_vesker.dat.json") +
                               " (a named pipe, not a regular file); it is left in place"))
        << trace.text();
    EXPECT_FALSE(settings.save());
    // The pipe and the folder named by digits are both listed, as empty saves. The other pipe has
    // the name of the settings file and does not count as a save.
    EXPECT_EQ(PersistedData::listSaves("vesker").size(), 2u);
    EXPECT_TRUE(trace.contains("(a folder, not a regular file)")) << trace.text();
    EXPECT_EQ(std::filesystem::status(storage.path("vesker_vesker.dat.json")).type(),
              std::filesystem::file_type::fifo);
}

// ---- dates --------------------------------------------------------------------------------

TEST_F(PersistedDataTest, DatesParseAsLocalTimeAndAnythingElseAsZero) {
    std::tm t = dateAt(2024, 1, 31, 12, 34, 56);
    // Minus one lets mktime work out whether daylight saving time held on that date. Its result is
    // in seconds, while the parsed date is in milliseconds, hence the factor of 1000.
    t.tm_isdst = -1;
    EXPECT_EQ(PersistedData::parseDateText("2024-01-31 12:34:56"),
              static_cast<std::int64_t>(std::mktime(&t)) * 1000);
    EXPECT_LT(PersistedData::parseDateText("2024-01-31 12:34:55"),
              PersistedData::parseDateText("2024-01-31 12:34:56"));
    // Each entry breaks the form in another way: nothing at all, no time, other separators, a
    // short year, a letter among the digits. Zero stands for "no date", so a caller need not
    // handle an error.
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
    // The word right before the last underscore must be the data name, and what follows it up to
    // .dat.json is the save's name, unless that is the data name again. Extra words in front are
    // accepted, as with "old", but DEBUG is turned away.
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
    // Its name yields the digits 20240303000000, and a load by that name opens
    // vesker_20240303000000.dat.json. The loot of 3 is therefore never read: two entries are
    // listed for that name and both show 4.
    storage.write("old_vesker_20240303000000.dat.json", R"({"loot":3})");  // names the file below
    storage.write("vesker_20240303000000.dat.json", R"({"loot":4})");
    storage.write("vesker_20240404000000.dat.json", "{broken");
    std::filesystem::create_directory(storage.path("crashes"));  // the crash reporter's folder
    // A link to nothing is an entry of the folder, but a check that follows the link finds no
    // file, which gives the "does NOT exist" line.
    std::filesystem::create_symlink(storage.path("gone"), storage.path("dangling"));

    std::vector<std::string> expectedOrder;  // listed before the broken save is moved aside
    // The order of a directory is up to the file system, so the test takes it from the same
    // listing function instead of assuming one. Moving the broken save aside changes the folder,
    // so this has to come first.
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
    // Six data files, the folder and the dangling link. Five of the data files are saves; only the
    // settings file is not.
    EXPECT_TRUE(trace.contains("Found total of 8 files.")) << trace.text();
    EXPECT_TRUE(trace.contains("File vesker_vesker.dat.json, exists in FileSystem."));
    EXPECT_TRUE(trace.contains("File crashes, exists in FileSystem.")) << "a folder is there too";
    EXPECT_TRUE(trace.contains("File dangling, does NOT exist in FileSystem."));
}

// A folder of 200 damaged files named as saves (a save cut off part-way, each) is handled file
// by file as a load handles one, but traced so only for the first eight: the rest are counted
// in one line, as the folder's other entries are past a count.
TEST_F(PersistedDataTest, ManyDamagedSavesAreTracedOneByOneOnlyAtFirstThenAsACount) {
    std::ifstream in(std::string(QUENDREL_SOURCE_DIR) + "/tests/app/fixtures/cut-off.dat.json",
                     std::ios::binary);
    // The extra brackets round the first argument keep this from being read as the declaration of
    // a function.
    const std::string damaged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(damaged.empty());
    for (int i = 0; i < 200; ++i)
        storage.write("vesker_20240101" + std::to_string(100000 + i) + ".dat.json", damaged);
    runtime::trace::Capture trace;
    const auto saves = PersistedData::listSaves("vesker");
    EXPECT_EQ(saves.size(), 200u);
    // Twenty lines: three about the folder, whose 200 files are past the number traced singly, two
    // for each of the first eight saves (not parsed, moved aside), and one with the count of the
    // other 192.
    EXPECT_EQ(trace.lines().size(), 3u + 8 * 2 + 1) << trace.text();
    EXPECT_EQ(
        std::count_if(trace.lines().begin(), trace.lines().end(),
                      [](const auto& l) { return l.message.starts_with("WARNING: Could not parse file: "); }),
        8);
    EXPECT_EQ(trace.lines().back().message,
              "WARNING: 192 more save files could not be loaded (200 in all); they are not traced one by one: "
              "each was moved aside as the ones above, or left in place when it could not be read or moved");
    // The limit holds for the trace only: each of the 200 files must have been moved aside with
    // its content unchanged.
    for (int i = 0; i < 200; ++i) {
        const std::string file = "vesker_20240101" + std::to_string(100000 + i) + ".dat.json";
        EXPECT_FALSE(storage.exists(file)) << file;
        EXPECT_EQ(storage.read(file + ".broken"), damaged) << file;
    }
}

// A save far larger than any game writes would take many times its size in memory to read:
// it is moved aside unread, at a load and at the listing, and a save just inside the limit loads.
TEST_F(PersistedDataTest, AFileLargerThanAStoreMayBeIsSetAsideUnread) {
    // Builds a valid store of exactly the given size by filling a text with spaces. Head and tail
    // take 17 and 2 bytes, so 4,194,305 bytes means 4,194,286 spaces. Being valid, it can only be
    // turned down for its size.
    const auto padded = [](std::size_t size) {
        const std::string head = R"({"loot":5,"pad":")", tail = R"("})";
        return head + std::string(size - head.size() - tail.size(), ' ') + tail;
    };
    // One byte past the limit, while the file below has exactly the limit and must load: the bound
    // itself is still allowed.
    const std::string big = padded(PersistedData::kMaxFileBytes + 1);
    storage.write("vesker_big.dat.json", big);
    storage.write("vesker_fits.dat.json", padded(PersistedData::kMaxFileBytes));
    PersistedData store;
    runtime::trace::Capture trace;
    EXPECT_FALSE(store.load("big"));
    EXPECT_EQ(store.data->map.size(), 0u);
    EXPECT_TRUE(trace.contains("WARNING: The file " + storage.path("vesker_big.dat.json") +
                               " has 4194305 bytes, more than a store may have (4194304); it is not loaded"))
        << trace.text();
    EXPECT_TRUE(trace.contains("Moved the broken file aside to: " + storage.path("vesker_big.dat.json.broken")));
    EXPECT_EQ(storage.read("vesker_big.dat.json.broken"), big) << "the player's file is kept whole";
    EXPECT_FALSE(storage.exists("vesker_big.dat.json"));

    storage.write("vesker_20240101000000.dat.json", big);
    auto saves = PersistedData::listSaves("vesker");
    // vesker_big is no longer among them, as the load above moved it aside. What remains is
    // "fits", whose name needs no digits to be listed, and the oversized file just written.
    ASSERT_EQ(saves.size(), 2u);
    for (const auto& save : saves) {
        // One check for both: loot must be missing for the oversized save and present for the one
        // that fits.
        EXPECT_EQ(save->get("loot").isNull(), save->dataName == "20240101000000") << save->dataName;
    }
    EXPECT_TRUE(storage.exists("vesker_20240101000000.dat.json.broken"));
}

// The save list reads a few members of each save; the one chosen is loaded whole again.
TEST_F(PersistedDataTest, ListingWithAFilterHoldsOnlyTheMembersItReads) {
    storage.write("vesker_20240101000000.dat.json",
                  R"({"date":"2024-01-01 00:00:00","levels":{"Bar":{"items":[1,2,3]}},"loot":7,"goons":{"A":{}}})");
    // The damage lies inside "levels", the member the filter leaves out. Passing over a member
    // still means parsing it, so the file is recognised as broken and moved aside.
    storage.write("vesker_20240202000000.dat.json", R"({"loot":1,"levels":{"Bar":)");  // broken where read over
    auto saves = PersistedData::listSaves("vesker", [](std::string_view key) { return key != "levels"; });
    ASSERT_EQ(saves.size(), 2u);
    for (const auto& save : saves) {
        SCOPED_TRACE(save->dataName);
        EXPECT_TRUE(save->get("levels").isNull());
        if (save->dataName == "20240101000000") {
            // The members kept stay in the order of the file, and nothing marks the place of the
            // one left out.
            EXPECT_EQ(runtime::json::stringify(Value(save->data)),
                      R"({"date":"2024-01-01 00:00:00","loot":7,"goons":{"A":{}}})");
            // A load without a name reads the file of the store's own name again, this time
            // without the filter.
            ASSERT_TRUE(save->load());
            EXPECT_FALSE(save->get("levels").isNull()) << "loaded whole once chosen";
        } else {
            EXPECT_EQ(save->data->map.size(), 0u) << "a broken save is listed, empty";
            EXPECT_TRUE(storage.exists("vesker_20240202000000.dat.json.broken"));
        }
    }
}

TEST_F(PersistedDataTest, AFolderFullOfOtherFilesIsTracedAsItsCount) {
    // With the save that makes 2001 entries, past the 64 that are traced singly. Three lines
    // remain: the folder, the total and the note that the files are not listed, yet the one save
    // among them is still found and loaded.
    for (int i = 0; i < 2000; ++i) storage.write("junk-" + std::to_string(i), "");
    storage.write("vesker_20240101000000.dat.json", R"({"loot":1})");
    runtime::trace::Capture trace;
    auto saves = PersistedData::listSaves("vesker");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves.front()->get("loot").asInt(), 1);
    ASSERT_EQ(trace.lines().size(), 3u) << trace.text().substr(0, 2000);
    EXPECT_TRUE(trace.contains("Found total of 2001 files."));
    EXPECT_TRUE(trace.contains("The 2001 files are more than 64; they are not traced one by one"));
}

TEST_F(PersistedDataTest, AnUnreadableStorageFolderGivesNoSaves) {
    std::string notAFolder = storage.path("plain-file");
    storage.write("plain-file", "x");
    ::setenv("QUENDREL_STORAGE_DIR", notAFolder.c_str(), 1);
    runtime::trace::Capture trace;
    // The storage folder is now a plain file, which cannot be listed. The caller gets an empty
    // list, as for a folder without saves, and only the trace tells the two apart.
    EXPECT_TRUE(PersistedData::listSaves("vesker").empty());
    EXPECT_TRUE(trace.contains("FileSystem can't read the directory!")) << trace.text();
}

}  // namespace
}  // namespace tarnwick::engine
