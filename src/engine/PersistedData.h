// A small key/value store kept as one JSON file in the application storage directory: the
// settings store and each save file are one of these.
//
// The file of a store named N is <storage directory>/vesker_N.dat.json, one compact JSON
// object whose members are the entries. Every `save` stamps "date" with the local time
// ("YYYY-MM-DD HH:MM:SS").
//
// Durability: a save is written to a temporary file beside the real one, flushed and renamed
// over it, so a crash or a full disk mid-write leaves the previous file whole; a failed write
// (the disk, or a value JSON cannot hold: nested too deep or containing itself) is traced with
// its reason, once while it repeats, and `save` returns false.
//
// `set` with writeNow, whose caller gets no answer, does not wait for the disk (a level's
// start sets "latestLevel"): it stamps "date" and makes the file's text at once, then the
// process's file writer (platform/Files.h) writes it on its own thread, in order. Everything
// that answers or reads (`save`, `load`, the listing, `keepCopyAside`) first waits until every
// queued write is done, so it never meets an older file than the one last set. A failed
// queued write is traced as a failed save, on the main thread: at the store's next operation or
// the game's next frame (reportFinishedWrites). The game's exit waits for the queue, and so
// does the end of the process. No file is lost to a load:
// - content that does not parse, nests too deep or is no JSON object is moved aside (to
//   <file>.broken, or .broken-2 and so on) with a trace line, and the store starts empty;
// - a file that cannot be read (permissions) or is no regular file (a pipe, a folder) is
//   traced with the reason and left where it is; the store starts empty and does not save
//   over it until a later load succeeds.
//
// - a file larger than kMaxFileBytes (far past any save a game reaches) is moved aside like a
//   broken one, with a trace line, unread.
//
// Names: a data name is part of a file name. One holding a path separator, a NUL or ".." is
// refused (traced; nothing is read), so no name reaches outside the storage folder; the store
// then saves nothing (traced, `save` false) until it gets another name.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/SaveStore.h"
#include "runtime/Json.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"
#include "runtime/Value.h"

namespace tarnwick::engine {

class PersistedData : public SaveStore {
public:
    // The largest file a store loads: 4 MB.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{4} << 20;

    PersistedData() = default;
    virtual ~PersistedData() = default;
    PersistedData(const PersistedData&) = delete;
    PersistedData& operator=(const PersistedData&) = delete;

    // The normalised path of the file of the store `name`, or "" when the name is refused.
    static std::string getDataPath(std::string_view name);
    static bool isAcceptedDataName(std::string_view name);

    // Stores the value (replacing an earlier one); with writeNow, stamps "date" and queues the
    // write of the whole store as it is now. A failure is traced (a refusal or a value JSON
    // cannot hold at once, the disk's once the write ran).
    void set(const std::string& key, runtime::Value value, bool writeNow = true) override;
    // The stored value, or null.
    runtime::Value get(std::string_view key) const override;
    // Whether the key was present. Does not write the file.
    virtual bool remove(std::string_view key);
    // Empties the store, takes `name` as its name unless it is empty, and reads its file.
    // True when the store now holds the file's entries or the file is empty; false when the
    // file is missing, unreadable or unparsable, or the name is refused (the name is then not
    // taken).
    virtual bool load(std::string_view name = {});
    // The same, keeping only the top-level members `keep` accepts; the others are read over
    // and not built (a list of saves needs a few members of each).
    bool loadMembers(std::string_view name, const runtime::json::MemberFilter& keep);
    // Stamps "date" and writes the whole store, after the queued writes. False (and traced)
    // when it was not written; the previous file is then unchanged.
    bool save() override;
    // Copies the file aside under the broken-file naming; the file itself stays.
    bool keepCopyAside() override;

    // Waits until every queued write of every store is on the disk (or failed), and traces
    // the failures. The game's exit calls it; so does whatever reads a store's file.
    static void finishWrites();
    // Traces the failures of the queued writes finished so far, without waiting (the game
    // calls it every frame).
    static void reportFinishedWrites();

    std::string dataName;                   // selects the file
    runtime::Ref<runtime::StringMap> data;  // null until the first load or set

    // --- Dates ------------------------------------------------------------------------------
    // Where "now" comes from: local time by default; tests set a fixed time. An empty source
    // restores the default.
    using DateSource = std::function<std::tm()>;
    static void setDateSource(DateSource source);
    // "YYYY-MM-DD HH:MM:SS" of now.
    static std::string currentDateText();
    // Milliseconds since 1 January 1970 of a local date in that form; 0 when the text is not in
    // that form.
    static std::int64_t parseDateText(std::string_view text);

    // --- Save files -------------------------------------------------------------------------
    // The save name a file name stands for with this game data name, or "" when the file is
    // no save: "vesker_20240131120000.dat.json" is the save "20240131120000" for "vesker";
    // the settings file "vesker_vesker.dat.json", "DEBUG_..." files and other names are none.
    static std::string saveNameOfFile(std::string_view fileName, std::string_view gameDataName);
    // Every save file of the storage directory, each loaded, in listing order (traced as the
    // listing goes); with `keep`, each holds only the members it accepts (loadMembers). The
    // loads of the first 8 saves that cannot be loaded are traced as a load traces them; the
    // others are handled alike and counted in one line at the end.
    static std::vector<std::shared_ptr<PersistedData>> listSaves(std::string_view gameDataName,
                                                                 const runtime::json::MemberFilter& keep = {});

private:
    bool moveAside(const std::string& path);
    // <path>.broken, or the first free .broken-N.
    static std::string brokenName(const std::string& path);
    // Stamps "date" and gives the file's path and text; nullopt (traced) when nothing may be
    // written.
    std::optional<std::string> textToSave(std::string& path);
    // Traces a failed save, unless it is the same failure as the last one (`last`, which
    // becomes it; null when the store is gone).
    static void reportSaveFailure(std::string* last, const std::string& message);
    // Traces what a load found wrong with the file (unless muted), from where the load found
    // it, and marks the load.
    void note(const std::string& line, const runtime::SourceLocation& where = runtime::SourceLocation::current());

    // Set when the file could not be read, or was broken and could not be moved aside:
    // saving would destroy it.
    bool keepUnreadableFile_ = false;
    // Set by a load whose name was refused: the store's `dataName` it kept is not the file
    // the caller asked for, so nothing is saved while `dataName` stays this.
    std::optional<std::string> refusedNameKept_;
    // The last failure traced, cleared by a write that went through; shared with the queued
    // writes, which may finish after the store is gone.
    std::shared_ptr<std::string> lastSaveFailure_ = std::make_shared<std::string>();
    bool loadNoted_ = false;  // the last load traced a problem with its file (or would have)
    bool muteNotes_ = false;  // set by the listing once it has traced enough damaged saves
};

}  // namespace tarnwick::engine
