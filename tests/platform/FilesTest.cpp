// Files, paths, the storage directory and the process arguments.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Unprivileged.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Exercises whole-file reads and atomic writes, the queued background writer, leftover cleanup,
// path normalising, the storage folder and process arguments, against the real file system. Tests
// built on this fixture get a new temporary folder, build names inside it with path(), and compare
// entries() with an exact list, so a stray temporary file fails them. Failures are provoked with
// real causes: size limits, permission bits, pipes and folders in the way. Size limits, signal
// handlers, alarms and environment variables belong to the whole process, so the tests that change
// them put them back.
class FilesTest : public ::testing::Test {
protected:
    // mkdtemp fills in the X characters in place, so it needs a writable buffer. The folder it
    // makes is open to its owner alone, which is why tests that switch user widen the mode first.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "platform-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // A test may have taken write permission off the folder, and without it the entries inside
        // could not be deleted.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // Names are sorted because directory iteration has no promised order. Subfolders are listed
    // too.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir;
};

TEST_F(FilesTest, AtomicWriteCreatesAndReplacesWithoutLeavingATemporaryFile) {
    const std::string file = path("vesker_vesker.dat.json");
    // The explicit length 5 keeps the zero byte and what follows it; built from the bare literal,
    // the string would stop after "a". Each content replaces the one before, so a shorter one also
    // shows that no old bytes remain.
    const std::string contents[] = {"{\"loot\":0}", "", std::string("a\0b\nc", 5), std::string(100000, 'x')};
    for (const std::string& content : contents) {
        SCOPED_TRACE(::testing::Message() << "content of " << content.size() << " bytes");
        ASSERT_TRUE(writeFileAtomic(file, content));
        EXPECT_EQ(readFile(file), content);
        EXPECT_EQ(entries(), (std::vector<std::string>{"vesker_vesker.dat.json"}));
    }
}

// An atomic write puts a new file in place of the old one, so the old mode survives only if it is
// carried over. The mask 0777 drops the file type bits from st_mode before comparing.
TEST_F(FilesTest, AtomicWriteKeepsTheFilesPermissions) {
    const std::string file = path("private.json");
    ASSERT_TRUE(writeFileAtomic(file, "one"));
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(writeFileAtomic(file, "two"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FilesTest, FailedWritesReportFalseAndLeaveNothingBehind) {
    EXPECT_FALSE(writeFileAtomic(path("missing/folder/file.json"), "x"));
    EXPECT_FALSE(writeFileAtomic("", "x"));
    fs::create_directory(path("taken"));
    fs::path inside = fs::path(path("taken")) / "keep";
    std::ofstream(inside) << "kept";
    EXPECT_FALSE(writeFileAtomic(path("taken"), "x"));  // a folder is in the way
    EXPECT_EQ(entries(), (std::vector<std::string>{"taken"}));
    EXPECT_EQ(readFile(inside.string()), "kept");
}

TEST_F(FilesTest, AWriteThatFailsMidwayLeavesTheOldFileIntact) {
    // A file-size limit makes the write fail part-way, as a full disk does, even for root.
    const std::string file = path("save.dat.json");
    ASSERT_TRUE(writeFileAtomic(file, "old save"));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write return an error that can be checked.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. Of the 10000
    // bytes written below, at most 4096 fit, so the failure comes after part of the content is
    // down.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = writeFileAtomic(file, std::string(10000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are restored before the checks, because they would also apply to any file
    // the test output goes to.
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(file), "old save");
    EXPECT_EQ(entries(), (std::vector<std::string>{"save.dat.json"}));
}

TEST_F(FilesTest, AWriteIntoAReadOnlyFolderLeavesTheOldFileIntact) {
    const std::string file = path("save.dat.json");
    ASSERT_TRUE(writeFileAtomic(file, "old save"));
    // This replaces the mode with 0755 so that another user can enter the folder and read the
    // file. The next call removes the owner's write bit, leaving 0555.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
    // Permission bits do not stop root, so the refusal can only be seen from an unprivileged user.
    testing_support::runUnprivileged([&] {
        std::string error;
        EXPECT_FALSE(writeFileAtomic(file, "new save", &error));
        EXPECT_EQ(error, "cannot create the temporary file beside it: Permission denied");
        EXPECT_EQ(readFile(file), "old save");
    });
    EXPECT_EQ(readFile(file), "old save");
    EXPECT_EQ(entries(), (std::vector<std::string>{"save.dat.json"}));
}

TEST_F(FilesTest, FailedWritesSayWhy) {
    std::string error;
    EXPECT_FALSE(writeFileAtomic(path("missing/file.json"), "x", &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

    fs::create_directory(path("taken"));
    EXPECT_FALSE(writeFileAtomic(path("taken"), "x", &error));
    // The message names the step that failed, then the system's reason. Here the temporary file
    // was created and written, and only the rename met the folder.
    EXPECT_EQ(error, "cannot rename the temporary file over it: Is a directory");

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 100 bytes against a limit of 16 fail in the write step, after the temporary file was
    // created.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = writeFileAtomic(path("big.json"), std::string(100, 'n'), &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "cannot write the temporary file: File too large");
}

// ---- the background writer -------------------------------------------------------------------

// A write that keeps the writer's thread busy for a while (4 MB flushed to the disk), so that
// what is queued behind it is still queued when the test looks.
void keepBusy(FileWriter& writer, const std::string& file) { writer.write(file, std::string(4 << 20, 's')); }

TEST_F(FilesTest, TheBackgroundWriterWritesInOrderAndReportsOnTheCallersThread) {
    FileWriter writer;
    keepBusy(writer, path("slow.bin"));
    std::vector<std::string> reported;
    std::vector<std::thread::id> reportedOn;
    // Each callback holds its own copy of the label, since it runs long after note() has returned.
    // The two vectors are shared without a lock, which holds only while callbacks run on the
    // thread that calls reportFinished().
    auto note = [&](std::string what) {
        return [&reported, &reportedOn, what](const std::string& error) {
            reported.push_back(error.empty() ? what : what + ": " + error);
            reportedOn.push_back(std::this_thread::get_id());
        };
    };
    for (int n = 1; n <= 20; ++n) {
        writer.write(path("save.json"), std::to_string(n), note(std::to_string(n)));
        // A write to another file in the middle of the run shows that newer writes to save.json do
        // not displace it.
        if (n == 10) writer.write(path("other.json"), "other", note("other"));
    }
    writer.write(path("missing/save.json"), "x", note("missing"));
    // finish() waits for the queue to empty but runs no callback; the outcomes stay stored until
    // reportFinished().
    writer.finish();
    EXPECT_TRUE(reported.empty()) << "the outcomes wait for the caller to ask";
    EXPECT_EQ(readFile(path("save.json")), "20") << "the last write to a file wins";
    EXPECT_EQ(readFile(path("other.json")), "other");
    writer.reportFinished();
    ASSERT_FALSE(reported.empty());
    // The writes to save.json that waited behind a newer one may have been dropped; those that
    // ran ran in the order they were queued, the last one among them.
    std::vector<int> ran;
    for (const std::string& what : reported)
        if (what != "other" && what.find("missing") != 0) ran.push_back(std::stoi(what));
    // Gaps are allowed, a step backwards is not: 1, 10, 20 passes and 10, 1, 20 fails.
    EXPECT_TRUE(std::is_sorted(ran.begin(), ran.end())) << ::testing::PrintToString(reported);
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.back(), 20);
    // The failing write was queued last, so its outcome comes last, and the failure did not hold
    // up the writes before it.
    EXPECT_EQ(reported.back(), "missing: cannot create the temporary file beside it: No such file or directory");
    for (std::thread::id id : reportedOn) EXPECT_EQ(id, std::this_thread::get_id());
    reported.clear();
    writer.reportFinished();
    EXPECT_TRUE(reported.empty()) << "each outcome is reported once";
    EXPECT_EQ(entries(), (std::vector<std::string>{"other.json", "save.json", "slow.bin"})) << "no temporary file left";
}

TEST_F(FilesTest, EveryQueuedWriteIsOnTheDiskWhenTheWriterOrTheProcessEnds) {
    {
        FileWriter writer;
        keepBusy(writer, path("slow.bin"));
        for (int n = 0; n < 5; ++n) writer.write(path("file" + std::to_string(n)), std::to_string(n));
    }
    // The writer has left its scope without a call to finish(), so its destructor must have
    // drained the queue.
    for (int n = 0; n < 5; ++n) EXPECT_EQ(readFile(path("file" + std::to_string(n))), std::to_string(n));

    // The process's writer, in a child that ends (its static objects' end) at once after
    // queueing; the fork itself waits until the writer is idle.
    fileWriter().write(path("before-the-fork"), "parent");
    // Unflushed output would be copied into the child and printed a second time when the child
    // exits.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        keepBusy(fileWriter(), path("slow-child.bin"));
        fileWriter().write(path("last-words"), "written");
        // std::exit runs the destructors of static objects, which _exit would skip, but not those
        // of locals. The child therefore leaves the fixture's folder for the parent to read.
        std::exit(0);
    }
    EXPECT_EQ(readFile(path("before-the-fork")), "parent");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFile(path("last-words")), "written");
}

// Kills the test instead of letting it hang when a call blocks.
class HangGuard {
public:
    // alarm() delivers SIGALRM after the given seconds, and its default action ends the process. A
    // process has one alarm, so a nested guard would replace the outer one, and the destructor
    // cancels whichever is pending.
    explicit HangGuard(unsigned seconds) { ::alarm(seconds); }
    ~HangGuard() { ::alarm(0); }
};

TEST_F(FilesTest, ReadingSaysWhyAndNeverWaitsOnAPipe) {
    ReadError error;
    EXPECT_EQ(readFile(path("absent"), &error), std::nullopt);
    EXPECT_EQ(error.kind, ReadError::Kind::Missing);

    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0666), 0);
    {
        HangGuard guard(10);  // opening a pipe for reading waits for a writer unless told not to
        EXPECT_EQ(readFile(path("pipe"), &error), std::nullopt);
    }
    EXPECT_EQ(error.kind, ReadError::Kind::NotARegularFile);
    EXPECT_EQ(error.reason, "a named pipe, not a regular file");
    EXPECT_EQ(readFile(dir, &error), std::nullopt);
    EXPECT_EQ(error.kind, ReadError::Kind::NotARegularFile);

    const std::string secret = path("secret.json");
    ASSERT_TRUE(writeFileAtomic(secret, "{}"));
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    // With the folder open to others, the refusal comes from the file's own mode 0600 and not from
    // the folder.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    testing_support::runUnprivileged([&] {
        ReadError denied;
        EXPECT_EQ(readFile(secret, &denied), std::nullopt);
        EXPECT_EQ(denied.kind, ReadError::Kind::Unreadable);
        EXPECT_EQ(denied.reason, "Permission denied");
    });
}

TEST_F(FilesTest, LeftoversOfProcessesThatAreGoneAreRemoved) {
    // The child must also be waited for: until then it remains as a zombie and its id still counts
    // as in use.
    pid_t gone = ::fork();  // a process id that no longer runs
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The parent process serves as a writer that is still running, as it outlives this test.
    const std::string goneId = std::to_string(gone), liveId = std::to_string(::getppid());
    const std::string ownId = std::to_string(::getpid());
    const std::vector<std::string> leftovers = {
        "save.dat.json.tmp-" + goneId + "-3",                     // the former naming
        "save.dat.json.tmp-" + goneId + "-0123456789abcdef-0",    // a killed writer
        "vesker_vesker.dat.json.tmp-" + ownId + "-fedcba9876543210-7",  // an earlier process of our id
    };
    // The last two names carry no process id after ".tmp-", so they count as ordinary files.
    const std::vector<std::string> kept = {
        "save.dat.json",
        "save.dat.json.tmp-" + liveId + "-0123456789abcdef-0",  // its writer still runs
        "notes.tmp-x",
        "report.tmp-",
    };
    for (const auto& names : {leftovers, kept})
        for (const std::string& name : names) std::ofstream(path(name)) << "partial";
    fs::create_directory(path("folder.tmp-" + goneId + "-1"));  // only files are removed

    EXPECT_EQ(removeLeftoverTemporaryFiles(dir), 3);
    std::vector<std::string> expected = kept;
    expected.push_back("folder.tmp-" + goneId + "-1");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);

    // The files this process writes are never taken for leftovers, and a name an earlier
    // process of the same id used does not stand in the way.
    for (int n = 0; n < 500; ++n) std::ofstream(path("save.dat.json.tmp-" + ownId + "-" + std::to_string(n)));
    // 500 names with this process's id are already taken, and the write must still find a free
    // one.
    ASSERT_TRUE(writeFileAtomic(path("save.dat.json"), "new"));
    EXPECT_EQ(readFile(path("save.dat.json")), "new");
    // Exactly the 500 planted files go, so the write above left no temporary file of its own.
    EXPECT_EQ(removeLeftoverTemporaryFiles(dir), 500);
    EXPECT_EQ(entries(), expected);
}

TEST_F(FilesTest, ListingGivesTheEntryNamesOrNothingForAFolderThatCannotBeRead) {
    ASSERT_TRUE(writeFileAtomic(path("a.json"), "1"));
    ASSERT_TRUE(writeFileAtomic(path("b.json"), "2"));
    fs::create_directory(path("sub"));
    auto listed = listDirectory(dir);
    ASSERT_TRUE(listed);
    std::sort(listed->begin(), listed->end());
    EXPECT_EQ(*listed, (std::vector<std::string>{"a.json", "b.json", "sub"}));
    EXPECT_TRUE(fileExists(path("a.json")));
    EXPECT_EQ(listDirectory(path("absent")), std::nullopt);
    EXPECT_EQ(listDirectory(path("a.json")), std::nullopt);
    fs::create_directory(path("empty"));
    // An empty folder gives an empty list, which differs from the nullopt of a folder that cannot
    // be read.
    EXPECT_EQ(listDirectory(path("empty")), std::vector<std::string>{});
}

TEST(PathTest, NormaliseFollowsTheSegmentRules) {
    struct Case {
        std::string_view in, out;
    };
    // A ".." removes the segment before it. With none left it stays in a relative path and
    // vanishes at the root: "../../a/.." becomes "../..", while "/../a" becomes "/a".
    const Case cases[] = {
        {"assets/maps/../images/a.png", "assets/images/a.png"},
        {"assets\\maps\\.\\x.json", "assets/maps/x.json"},
        {"/home/u/.local//share///x/", "/home/u/.local/share/x"},
        {"/home/u/./vesker_vesker.dat.json", "/home/u/vesker_vesker.dat.json"},
        {"a/b/../../c", "c"},
        {"../a", "../a"},
        {"../../a/..", "../.."},
        {"/../a", "/a"},
        {"/", "/"},
        {"//", "/"},
        {"./", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(normalizePath(c.in), c.out) << c.in;
}

TEST(PathTest, JoinSkipsEmptyPartsAndNormalises) {
    EXPECT_EQ(joinPath({"/storage/", "vesker_1.dat.json"}), "/storage/vesker_1.dat.json");
    // Normalising runs over the joined whole, so a ".." in one part can remove the end of the part
    // before it.
    EXPECT_EQ(joinPath({"assets/maps/bank", "../images", "tiles.png"}), "assets/maps/images/tiles.png");
    EXPECT_EQ(joinPath({"", "a", "", "b"}), "a/b");
    // A leading slash in a later part does not restart the path at the root.
    EXPECT_EQ(joinPath({"a", "/b"}), "a/b");
    EXPECT_EQ(joinPath({}), "");
    EXPECT_EQ(fileNameOf("maps/a/b.png"), "b.png");
    EXPECT_EQ(fileNameOf("..\\img\\c.png"), "c.png");
    EXPECT_EQ(fileNameOf("plain"), "plain");
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied because setenv may invalidate the pointer getenv returned. An
        // empty optional means the variable was not set, so the destructor unsets it again.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(FilesTest, StorageDirectoryCanBeRedirectedForTests) {
    {
        ScopedEnv storage("QUENDREL_STORAGE_DIR", (dir + "/store/").c_str());
        // The trailing slash is normalised away, and asking for the directory also creates it.
        EXPECT_EQ(storageDirectory(), dir + "/store");
        EXPECT_TRUE(isDirectory(dir + "/store"));
    }
    {
        ScopedEnv storage("QUENDREL_STORAGE_DIR", "");
        ScopedEnv data("XDG_DATA_HOME", dir.c_str());
        std::string chosen = storageDirectory();
        EXPECT_EQ(chosen, dir + "/Tarnwick/TheQuendrel");
        EXPECT_TRUE(isDirectory(chosen));
    }
}

TEST(ProcessTest, ArgumentsLeaveOutTheProgramPath) {
    const char* argv[] = {"/usr/bin/game", "-window", "-maxTextureSize=2048"};
    setProcessArguments(3, argv);
    EXPECT_EQ(processArguments(), (std::vector<std::string>{"-window", "-maxTextureSize=2048"}));
    // A second call replaces the stored arguments instead of adding to them. The count bounds the
    // reading, as this argv has no null at its end.
    setProcessArguments(1, argv);
    EXPECT_TRUE(processArguments().empty());
}

}  // namespace
}  // namespace platform
