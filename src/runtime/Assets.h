// Read-only access to the game's content by asset path ("assets/definitions/Imports.hx").
// Paths are normalised (backslashes become slashes, "." segments dropped, ".." removes the
// segment before it, runs of slashes become one); a leading "assets/" names the asset root.
// A path that would leave the root is refused with a trace line and nothing is read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// Backslashes become slashes, "." segments are dropped, a ".." segment removes the segment
// before it (at the root of an absolute path it is dropped; at the start of a relative one it
// stays), runs of slashes become one and a trailing slash goes. "/" stays "/"; a path that
// reduces to nothing gives "".
std::string normalizePath(std::string_view path);

// Why readFile gave nothing.
struct ReadError {
    enum class Kind { Missing, NotARegularFile, Unreadable };
    Kind kind = Kind::Missing;
    std::string reason;  // the system's words ("Permission denied"), or what kind of file it is
};

// The whole content of a regular file, or nullopt when it is missing, not a regular file or
// unreadable; `error`, when given, then says which and why. The kind of file is checked
// before anything is read, so a named pipe or a device never blocks the caller.
std::optional<std::string> readFile(const std::string& path, ReadError* error = nullptr);

}  // namespace runtime

namespace runtime::assets {

// The normalised path, or nullopt when it leaves the root (a ".." with nothing before it,
// or an absolute path).
std::optional<std::string> normalize(std::string_view path);
// The folder holding the content. Defaults to $QUENDREL_ASSETS, else "assets" under the
// working directory.
const std::filesystem::path& root();
void setRoot(std::filesystem::path dir);
// The file an asset path names, or nullopt (with a trace line) when refused.
std::optional<std::filesystem::path> resolve(std::string_view path);
// The whole text of an asset, or nullopt when it is missing or refused.
std::optional<std::string> readText(std::string_view path);
bool exists(std::string_view path);
// Entries of an asset folder (names only, sorted), empty when missing or refused.
std::vector<std::string> list(std::string_view folder);
// What keeps the root from holding any content ("does not exist", "is not a folder", "is
// empty", "cannot be read (<reason>)"), or nothing when it is a folder with entries.
std::optional<std::string> rootProblem();

}  // namespace runtime::assets
