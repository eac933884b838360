/*
 * Reads whole files and maps asset paths to places under one root folder. A path given to resolve
 * is first normalised as plain text, refused if it would climb out, stripped of a leading
 * "assets/" and then joined to the root; readText, exists and list all go through that step. The
 * root is a single process-wide value, set up on first use and replaceable through setRoot, so a
 * later lookup uses whatever root is current then. readFile stands apart from it: it takes the
 * path as given and can report why it failed.
 */
#include "runtime/Assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/Trace.h"

namespace runtime {

// Works on the text alone and never looks at the disk. Kept segments form a stack that ".." pops:
// "a/./b//../c" pushes a and b, pops b, pushes c and gives "a/c".
std::string normalizePath(std::string_view path) {
    if (path.empty()) return "";
    const bool absolute = path.front() == '/' || path.front() == '\\';
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    // The bound includes size() itself: after a trailing slash the last pass sees an empty
    // segment, which is skipped, and start then moves past the end.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            // A ".." already kept can't be cancelled by another, so "a/../../b" becomes "../b" and
            // "../.." stays whole.
            if (!segments.empty() && segments.back() != "..")
                segments.pop_back();
            else if (!absolute)
                segments.push_back(segment);
            continue;
        }
        segments.push_back(segment);
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) result += '/';
        result += segments[i];
    }
    return result;
}

namespace {

const char* kindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder, not a regular file";
    if (S_ISFIFO(mode)) return "a named pipe, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
    return "not a regular file";
}

// Writes the error only on failure; a successful read leaves the caller's struct as it was.
std::nullopt_t failed(ReadError* error, ReadError::Kind kind, std::string reason) {
    if (error) *error = {kind, std::move(reason)};
    return std::nullopt;
}

}  // namespace

std::optional<std::string> readFile(const std::string& path, ReadError* error) {
    // Non-blocking, so opening a named pipe returns at once; regular files ignore the flag.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        int code = errno;
        bool missing = code == ENOENT || code == ENOTDIR;
        return failed(error, missing ? ReadError::Kind::Missing : ReadError::Kind::Unreadable, std::strerror(code));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, because close may overwrite errno.
        int code = errno;
        ::close(fd);
        return failed(error, ReadError::Kind::Unreadable, std::strerror(code));
    }
    // The check uses the open descriptor, so it describes the very file that is read even if the
    // path is replaced meanwhile.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(error, ReadError::Kind::NotARegularFile, kindOfFile(st.st_mode));
    }
    std::string content;
    // The size is only a hint for the allocation; the loop below reads until end of file, whatever
    // the length turns out to be.
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int code = errno;
            ::close(fd);
            return failed(error, ReadError::Kind::Unreadable, std::strerror(code));
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

}  // namespace runtime

namespace runtime::assets {
namespace {
std::filesystem::path& rootPath() {
    // Runs once, so later changes to the environment variable or working directory don't move the
    // root.
    static std::filesystem::path p = [] {
        const char* env = std::getenv("QUENDREL_ASSETS");
        return env && *env ? std::filesystem::path(env) : std::filesystem::current_path() / "assets";
    }();
    return p;
}
}  // namespace

std::optional<std::string> normalize(std::string_view path) {
    if (!path.empty() && (path.front() == '/' || path.front() == '\\')) return std::nullopt;
    std::string out = normalizePath(path);
    // After normalising, ".." can only stand at the front, so this test is enough; a name such as
    // "..a" still passes.
    if (out == ".." || out.starts_with("../")) return std::nullopt;  // leaves the root
    return out;
}

const std::filesystem::path& root() { return rootPath(); }
void setRoot(std::filesystem::path dir) { rootPath() = std::move(dir); }

std::optional<std::filesystem::path> resolve(std::string_view path) {
    auto norm = normalize(path);
    if (!norm) {
        TRACE("Refused asset path outside the asset folder: " + std::string(path));
        return std::nullopt;
    }
    std::string_view rel = *norm;
    // "assets/x" and "x" name the same file, and "assets" or "" the root itself. rel is a view
    // into norm.
    if (rel == "assets")
        rel = "";
    else if (rel.starts_with("assets/"))
        rel.remove_prefix(7);
    return root() / std::filesystem::path(rel);
}

std::optional<std::string> readText(std::string_view path) {
    auto file = resolve(path);
    if (!file) return std::nullopt;
    return readFile(file->string());
}

bool exists(std::string_view path) {
    auto file = resolve(path);
    std::error_code ec;
    return file && std::filesystem::exists(*file, ec);
}

std::vector<std::string> list(std::string_view folder) {
    std::vector<std::string> out;
    auto dir = resolve(folder);
    std::error_code ec;
    if (!dir || !std::filesystem::is_directory(*dir, ec)) return out;
    for (const auto& e : std::filesystem::directory_iterator(*dir, ec)) out.push_back(e.path().filename().string());
    // Directory iteration has no specified order.
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> rootProblem() {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(root(), ec);
    if (!std::filesystem::exists(status)) return std::string("does not exist");
    if (!std::filesystem::is_directory(status)) return std::string("is not a folder");
    const std::filesystem::directory_iterator entries(root(), ec);
    // Must precede the emptiness test: an iterator that failed to open also equals the end
    // iterator.
    if (ec) return "cannot be read (" + ec.message() + ")";
    if (entries == std::filesystem::directory_iterator()) return std::string("is empty");
    return std::nullopt;
}

}  // namespace runtime::assets
