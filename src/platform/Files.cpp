#include "platform/Files.h"

#include <SDL_error.h>
#include <SDL_filesystem.h>
#include <SDL_stdinc.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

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
