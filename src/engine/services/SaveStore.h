// The current save as the systems see it: a map of named values kept in one file by the
// shell (`PersistedData`, src/engine), which writes atomically and moves a broken file aside.
// The systems reach it through `GameServices::get_currentSave` and never touch the file.
#pragma once

#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace tarnwick::engine {

class SaveStore {
public:
    // The stored value, or null.
    virtual runtime::Value get(std::string_view key) const = 0;
    // Stores the value; with writeNow, the whole store as it is now is written to the file
    // without waiting for the disk (every later read or save of the file comes after it).
    virtual void set(const std::string& key, runtime::Value value, bool writeNow = true) = 0;
    // Writes the whole file; false (traced) when it was not written, the old file then stands.
    virtual bool save() = 0;
    // Copies the file as it is now beside itself under the broken-file naming (<file>.broken,
    // .broken-2, ...), so a save that is about to replace values it could not read keeps them
    // for the player. False (traced) when there is no file or it could not be copied.
    virtual bool keepCopyAside() = 0;

protected:
    ~SaveStore() = default;  // the shell owns the store
};

}  // namespace tarnwick::engine
