#include "platform/Files.h"

#include <SDL_error.h>
#include <SDL_filesystem.h>
#include <SDL_stdinc.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "runtime/Trace.h"

namespace platform {
namespace {

// SDL_GetPrefPath's organisation and application names.
constexpr const char* kOrganisation = "Tarnwick";
constexpr const char* kApplication = "TheQuendrel";

std::string withoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    return dir;
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Sets errno on failure; a write that makes no progress counts as a full disk.
bool writeAll(int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself durable. Best effort: some file systems refuse to sync a folder.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

constexpr std::string_view kTemporaryMark = ".tmp-";

// Random, drawn once per process: with it a temporary name cannot repeat one that an earlier
// process of the same id (ids are reused) left behind.
const std::string& processToken() {
    static const std::string token = [] {
        std::random_device device;
        std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
        return std::string(text);
    }();
    return token;
}

std::string temporaryPathFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + processToken() + "-" +
           std::to_string(counter++);
}

// The step that failed and the system's reason; errno is read before anything can change it.
std::string failure(std::string_view step) {
    int code = errno;
    return std::string(step) + ": " + std::strerror(code);
}

// Whether a file name is one of writeFileAtomic's temporary files whose writer is gone.
bool isLeftoverTemporaryName(std::string_view name) {
    std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    std::string_view rest = name.substr(mark + kTemporaryMark.size());
    std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == rest.size()) return false;
    long pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9') return false;
        pid = pid * 10 + (c - '0');
    }
    if (pid <= 0) return false;
    std::string_view suffix = rest.substr(dash + 1);
    if (pid == ::getpid()) return suffix.substr(0, processToken().size() + 1) != processToken() + "-";
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string storageDirectory() {
    if (const char* chosen = std::getenv("QUENDREL_STORAGE_DIR"); chosen && *chosen) {
        std::string dir = withoutTrailingSlashes(chosen);
        std::error_code ignored;
        std::filesystem::create_directories(dir, ignored);
        return dir;
    }
    char* pref = SDL_GetPrefPath(kOrganisation, kApplication);  // creates the folder
    if (!pref) {
        TRACE(std::string("No application storage directory, using the working directory: ") +
              SDL_GetError());
        return ".";
    }
    std::string dir = withoutTrailingSlashes(pref);
    SDL_free(pref);
    return dir;
}

bool writeFileAtomic(const std::string& path, std::string_view content, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (path.empty()) return fail("no file name");
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        temporary = temporaryPathFor(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(failure("cannot create the temporary file beside it"));
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    std::string why;
    if (!writeAll(fd, content))
        why = failure("cannot write the temporary file");
    else if (::fsync(fd) != 0)
        why = failure("cannot flush the temporary file");
    if (::close(fd) != 0 && why.empty()) why = failure("cannot close the temporary file");
    if (why.empty() && ::rename(temporary.c_str(), path.c_str()) != 0)
        why = failure("cannot rename the temporary file over it");
    if (!why.empty()) {
        ::unlink(temporary.c_str());
        return fail(std::move(why));
    }
    syncFolder(folderOf(path));
    return true;
}

// ---- the background writer ---------------------------------------------------------------

struct FileWriter::State {
    struct Job {
        std::string path;
        std::string content;
        Done done;
    };
    struct Finished {
        Done done;
        std::string error;
    };

    std::mutex mutex;
    std::condition_variable wake;  // a write was queued, or the writer ends
    std::condition_variable idle;  // the last queued write finished
    std::deque<Job> queue;
    std::vector<Finished> finished;
    std::unique_ptr<std::thread> thread;  // made by the first write
    bool writing = false;
    bool stopping = false;
    std::atomic<bool> anyFinished{false};  // `finished` holds something: a hint read without the lock

    bool isIdle() const { return queue.empty() && !writing; }

    void run() {
        // The signals sent to the process (the terminal's, the window system's quit, timers)
        // go to the main thread as they did before this thread was there.
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGCHLD, SIGUSR1, SIGUSR2, SIGPIPE})
            sigaddset(&blocked, signal);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty()) return;  // ending, and every queued write is done
            Job job = std::move(queue.front());
            queue.pop_front();
            writing = true;
            lock.unlock();
            std::string error;
            if (!writeFileAtomic(job.path, job.content, &error) && error.empty())
                error = "the file was not written";
            lock.lock();
            writing = false;
            if (job.done) {
                finished.push_back({std::move(job.done), std::move(error)});
                anyFinished.store(true, std::memory_order_release);
            }
            if (queue.empty()) idle.notify_all();
        }
    }
};

// The process writer's state while it stands, for the fork handlers (main thread only).
FileWriter::State*& FileWriter::processState() {
    static State* state = nullptr;
    return state;
}

FileWriter::FileWriter() : state_(std::make_unique<State>()) {
    // Made before the writer's first write, so that it outlives the writer's last one (static
    // objects end in the reverse order of their making).
    (void)processToken();
}

FileWriter::~FileWriter() {
    if (processState() == state_.get()) processState() = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->thread) return;
        state_->stopping = true;
    }
    state_->wake.notify_one();
    state_->thread->join();  // it writes what is queued before it ends
}

void FileWriter::write(std::string path, std::string content, Done done) {
    State& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        // A write of the same file that has not started would only be written over.
        std::erase_if(s.queue, [&path](const State::Job& job) { return job.path == path; });
        s.queue.push_back({std::move(path), std::move(content), std::move(done)});
        if (!s.thread) s.thread = std::make_unique<std::thread>([&s] { s.run(); });
    }
    s.wake.notify_one();
}

void FileWriter::finish() {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    s.idle.wait(lock, [&s] { return s.isIdle(); });
}

void FileWriter::reportFinished() {
    State& s = *state_;
    if (!s.anyFinished.load(std::memory_order_acquire)) return;
    std::vector<State::Finished> finished;
    {
        std::lock_guard lock(s.mutex);
        finished.swap(s.finished);
        s.anyFinished.store(false, std::memory_order_relaxed);
    }
    for (State::Finished& f : finished) f.done(f.error);
}

FileWriter& fileWriter() {
    static FileWriter writer;
    static const bool forkHandled = [] {
        FileWriter::processState() = writer.state_.get();
        // Before a fork the writer finishes its queue and holds its lock over the fork, so the
        // child's copy is idle and consistent; the child, which has no copy of the thread, then
        // starts from a new state (the old one is left as it is: its lock and signals belong
        // to the parent's thread) and makes its own thread when it writes.
        ::pthread_atfork(
            [] {
                if (FileWriter::State* s = FileWriter::processState()) {
                    std::unique_lock lock(s->mutex);
                    s->idle.wait(lock, [s] { return s->isIdle(); });
                    (void)lock.release();  // held over the fork
                }
            },
            [] {
                if (FileWriter::State* s = FileWriter::processState()) s->mutex.unlock();
            },
            [] {
                if (!FileWriter::processState()) return;
                [[maybe_unused]] static FileWriter::State* leftByTheFork = nullptr;  // reachable, never freed
                leftByTheFork = writer.state_.release();
                writer.state_ = std::make_unique<FileWriter::State>();
                FileWriter::processState() = writer.state_.get();
            });
        return true;
    }();
    (void)forkHandled;
    return writer;
}

int removeLeftoverTemporaryFiles(const std::string& folder) {
    std::optional<std::vector<std::string>> names = listDirectory(folder);
    if (!names) return 0;
    int removed = 0;
    for (const std::string& name : *names) {
        if (!isLeftoverTemporaryName(name)) continue;
        std::string file = folder + "/" + name;
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(file.c_str()) == 0) ++removed;
    }
    if (removed > 0)
        TRACE("Removed " + std::to_string(removed) + " temporary files of interrupted writes from: " + folder);
    return removed;
}

std::optional<std::vector<std::string>> listDirectory(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string joinPath(std::initializer_list<std::string_view> parts) {
    std::string joined;
    for (std::string_view part : parts) {
        if (part.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    return normalizePath(joined);
}

std::string fileNameOf(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace platform
