// Files of the local file system (not the read-only game content, which runtime/Assets.h
// serves) and the application storage directory where settings, saves and reports live.
// Paths are UTF-8 strings with "/" separators.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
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

// Writes files through writeFileAtomic on a thread of its own, one after another in the order
// they were queued, so that a caller who needs no answer at once does not wait for the disk
// (its flush can take a tenth of a second while other programs write). Whoever reads, lists or
// moves such a file first calls finish(), and so never meets an older file than the one last
// queued. A queued write that has not started when a newer one to the same path comes is
// dropped: the newer one holds it all. The outcomes come back on the thread that asks for them
// (reportFinished), so the trace log is only ever written from the main thread.
class FileWriter {
public:
    // Called with "" when the file was written, else with what writeFileAtomic said.
    using Done = std::function<void(const std::string& error)>;

    FileWriter();
    // Finishes every queued write (their outcomes are dropped), then ends the thread.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Queues the write; `done` (when given) runs in a later reportFinished.
    void write(std::string path, std::string content, Done done = {});
    // Returns once every write queued so far is on the disk or has failed.
    void finish();
    // Runs the `done` of every write finished since the last call, in the order they ran (a
    // dropped write's does not run). Cheap when none finished: the frame loop calls it.
    void reportFinished();

private:
    struct State;
    static State*& processState();
    std::unique_ptr<State> state_;

    friend FileWriter& fileWriter();
};

// The process's writer: made at first use; before the process ends (its static objects' end)
// it finishes every queued write. A fork waits until it is idle, and the child starts with an
// empty queue and makes its own thread when it writes.
FileWriter& fileWriter();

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
