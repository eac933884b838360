// Files of the local file system (not the read-only game content, which runtime/Assets.h
// serves) and the application storage directory where settings, saves and reports live.
// Paths are UTF-8 strings with "/" separators.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Assets.h"

namespace platform {

// The per-user folder of the application's data, without a trailing "/", created when
// missing. $QUENDREL_STORAGE_DIR, when set and not empty, replaces it (tests point it at a
// scratch folder). Read anew at every call.
std::string storageDirectory();

// The whole content of a regular file, or nullopt and why (runtime/Assets.h). Never blocks on
// a named pipe or device.
using runtime::ReadError;
using runtime::readFile;

// Replaces the file's content as one step: the data goes to a temporary file beside it
// (named path + ".tmp-" + the process id + "-" + a suffix unique to this process, so no
// reader takes it for the real file and no other process meets the name), is flushed to the
// disk, and is then renamed over the file. Returns false on any failure, with the step and
// the system's reason in `error` when given ("cannot write the temporary file: No space left
// on device"); the old file is then untouched and the temporary
// file removed. The file keeps its permissions; a new file gets the process's default ones.
bool writeFileAtomic(const std::string& path, std::string_view content, std::string* error = nullptr);

// Removes from `folder` the temporary files that writeFileAtomic of a process that no longer
// runs left behind (killed mid-write), with one trace line when there were any. Returns how
// many were removed. Call it at start, before this process writes there.
int removeLeftoverTemporaryFiles(const std::string& folder);

// Names of the entries of a folder ("." and ".." left out) in the order the file system lists
// them, or nullopt when it cannot be read.
std::optional<std::vector<std::string>> listDirectory(const std::string& path);

bool fileExists(const std::string& path);  // a regular file (or a link to one)
bool isDirectory(const std::string& path);

// The path rules are the runtime's (runtime/Assets.h), shared with the asset store.
using runtime::normalizePath;
// Joins the non-empty parts with "/" and normalises the result. A later absolute part does not
// restart the path: joinPath({"a", "/b"}) is "a/b".
std::string joinPath(std::initializer_list<std::string_view> parts);
// The last segment: "maps/a/b.png" gives "b.png".
std::string fileNameOf(std::string_view path);

}  // namespace platform
