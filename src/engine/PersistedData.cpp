/*
 * Keeps a store's entries in a map in memory and carries them to and from one JSON file. A load
 * drains the shared write queue, empties the map, then checks name, size, readability and content
 * in that order, and fills the map only when all pass. What the load finds out, such as a refused
 * name or an unreadable file, stays in member flags that textToSave consults before any write.
 * Both ways of writing go through textToSave: set queues the text it returns, while save writes it
 * at once. The listing runs the same load for each file name it recognises as a save.
 */
#include "engine/PersistedData.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>

#include "platform/Files.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace tarnwick::engine {
namespace {

// The word in every store's file name; fixed, whatever the game's data name.
constexpr std::string_view kFilePrefix = "vesker_";
// saveNameOfFile tests for these two endings piece by piece, so a change here needs the same
// change there.
constexpr std::string_view kFileSuffix = ".dat.json";
// Past this many entries the storage folder's listing traces their count alone, not one line
// per entry (a folder of junk would flood the log).
constexpr std::size_t kTracedEntries = 64;
// The listing traces the loads of this many damaged saves line by line; the others it counts,
// in one line at its end.
constexpr std::size_t kTracedDamagedSaves = 8;

// A local static is built on first use, so a source can be set even during static initialisation.
// All stores share it.
PersistedData::DateSource& dateSource() {
    static PersistedData::DateSource source;
    return source;
}

std::tm localNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Gives at least one part, even for empty text, and keeps empty parts: "a..b" split at '.' gives
// "a", "" and "b". The parts are views into the text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Reads `count` digits at `at`, or -1 when any is not a digit.
int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    // There is no bounds check: the caller makes sure that at + count lies within the text. The
    // cast below is needed because isdigit is undefined for negative char values.
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

// ---- names and paths -----------------------------------------------------------------------

bool PersistedData::isAcceptedDataName(std::string_view name) {
    // The explicit length 3 keeps the NUL in the searched set; as a plain literal the set would
    // end before it. An empty name passes, which loadMembers relies on.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

// The name "vesker" gives the file vesker_vesker.dat.json. Callers take an empty path as the sign
// of a refused name.
std::string PersistedData::getDataPath(std::string_view name) {
    if (!isAcceptedDataName(name)) return "";
    std::string file = std::string(kFilePrefix) + std::string(name) + std::string(kFileSuffix);
    return platform::normalizePath(platform::storageDirectory() + "/" + file);
}

// ---- entries -------------------------------------------------------------------------------

void PersistedData::set(const std::string& key, runtime::Value value, bool writeNow) {
    reportFinishedWrites();
    if (!data) data = runtime::make<runtime::StringMap>();
    data->map.set(key, std::move(value));
    if (!writeNow) return;
    // textToSave calls set again for "date", but with writeNow false, so that call returns above
    // and does not recurse.
    std::string path;
    std::optional<std::string> text = textToSave(path);
    if (!text) return;
    keepUnreadableFile_ = false;  // an unreadable file in the way was refused above: this write makes it ours
    // The text is handed over as it is now, so entries set later do not change this write. The
    // callback captures no pointer to the store.
    platform::fileWriter().write(
        path, std::move(*text),
        [path, last = std::weak_ptr<std::string>(lastSaveFailure_)](const std::string& error) {
            // Null when the store was destroyed before its write was reported; the failure is then
            // still traced, but not compared with an earlier one.
            const std::shared_ptr<std::string> store = last.lock();
            if (error.empty()) {
                if (store) store->clear();
            } else {
                reportSaveFailure(store.get(), "ERROR! Could not write file: " + path + " (" + error + ")");
            }
        });
}

// A missing key, a store without a map and a stored null all look the same to the caller.
runtime::Value PersistedData::get(std::string_view key) const {
    if (!data) return {};
    const runtime::Value* v = data->map.find(key);
    return v ? *v : runtime::Value();
}

bool PersistedData::remove(std::string_view key) { return data && data->map.remove(key); }

// ---- file ----------------------------------------------------------------------------------

bool PersistedData::load(std::string_view name) { return loadMembers(name, {}); }

bool PersistedData::loadMembers(std::string_view name, const runtime::json::MemberFilter& keep) {
    finishWrites();
    // Replaced before any check, so each false return below leaves an empty map, not null and not
    // the earlier entries.
    data = runtime::make<runtime::StringMap>();
    keepUnreadableFile_ = false;
    loadNoted_ = false;
    if (!isAcceptedDataName(name)) {
        note("Refused data name (it must not hold a path): " + std::string(name));
        // Saving stays blocked while dataName equals this. Giving the store another name, or a
        // later load with an accepted name, lifts the block.
        refusedNameKept_ = dataName;
        return false;
    }
    refusedNameKept_.reset();
    // An empty argument reads the file of the current name again.
    if (!name.empty()) dataName = std::string(name);
    std::string path = getDataPath(dataName);
    // dataName is a public field and may have been set directly to a refused name, so the check of
    // the argument alone is not enough.
    if (path.empty()) {
        note("Refused data name (it must not hold a path): " + dataName);
        return false;
    }
    std::error_code sizeError;
    // A failed size query falls through to readFile, which tells a missing file from an unreadable
    // one. A file of exactly 4194304 bytes is still loaded; one byte more and it is moved aside.
    if (const std::uintmax_t size = std::filesystem::file_size(path, sizeError); !sizeError && size > kMaxFileBytes) {
        // Reading it would take many times its size in memory; no game of ours writes one.
        note("WARNING: The file " + path + " has " + std::to_string(size) +
             " bytes, more than a store may have (" + std::to_string(kMaxFileBytes) + "); it is not loaded");
        moveAside(path);
        return false;
    }
    platform::ReadError readError;
    std::optional<std::string> text = platform::readFile(path, &readError);
    if (!text) {
        // Missing is the normal case of a new store. A file that is there but cannot be read
        // may be whole (a permission can be mended): it stays, and is not saved over.
        if (readError.kind == platform::ReadError::Kind::Missing) return false;
        note("WARNING: Could not read file: " + path + " (" + readError.reason + "); it is left in place");
        keepUnreadableFile_ = true;
        return false;
    }
    // Empty text is not valid JSON and would be moved aside as broken; here it counts as a store
    // without entries.
    if (text->empty()) return true;
    std::string parseError;
    // An empty filter means the whole file is built. After a filtered load the map holds only part
    // of the file, and a save writes only what the map holds.
    std::optional<runtime::Value> parsed =
        keep ? runtime::json::parseMembers(*text, keep, &parseError) : runtime::json::parse(*text, &parseError);
    const runtime::Record* record = parsed ? parsed->as<runtime::Record>() : nullptr;
    if (!record) {
        // The parse itself succeeded, for example on an array, so the parser left no reason to
        // trace.
        if (parsed) parseError = "the top-level value is not an object";
        note("WARNING: Could not parse file: " + path + " (" + parseError + ")");
        moveAside(path);
        return false;
    }
    for (const auto& [key, value] : record->fields.entries()) data->map.set(key, value);
    return true;
}

std::string PersistedData::brokenName(const std::string& path) {
    std::string target = path + ".broken";
    std::error_code error;
    // symlink_status does not follow links, so a dangling link also counts as a taken name. With
    // .broken and .broken-2 present, the result ends in .broken-3.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(target, error)); ++n)
        target = path + ".broken-" + std::to_string(n);
    return target;
}

bool PersistedData::keepCopyAside() {
    finishWrites();
    const std::string path = getDataPath(dataName);
    const std::optional<std::string> text = path.empty() ? std::nullopt : platform::readFile(path);
    const std::string target = brokenName(path);
    // Stands for a refused name or a failed read; writeFileAtomic runs only when there is text,
    // and then supplies its own reason.
    std::string error = "the file cannot be read";
    if (!text || !platform::writeFileAtomic(target, *text, &error)) {
        TRACE("WARNING: Could not keep a copy of " + path + " (" + error + ")");
        return false;
    }
    TRACE("Kept a copy of the save aside as: " + target);
    return true;
}

// The target lies in the same folder, so this is a plain rename and even an oversized file is not
// read. loadMembers ignores the result: after a failed rename it is keepUnreadableFile_ that stops
// later saves.
bool PersistedData::moveAside(const std::string& path) {
    const std::string target = brokenName(path);
    std::error_code error;
    std::filesystem::rename(path, target, error);
    if (error) {
        note("Could not move the broken file " + path + " aside (" + error.message() +
             "); it will not be overwritten");
        keepUnreadableFile_ = true;
        return false;
    }
    note("Moved the broken file aside to: " + target);
    return true;
}

void PersistedData::note(const std::string& line, const runtime::SourceLocation& where) {
    // Set even when muted, because the listing counts damaged saves by this flag.
    loadNoted_ = true;
    if (!muteNotes_) runtime::trace::write(line, where);
}

// A disk that stays full gives one line for many saves. A different message, or the same one after
// a successful write has cleared the record, is traced again.
void PersistedData::reportSaveFailure(std::string* last, const std::string& message) {
    if (last && message == *last) return;
    TRACE(message);
    if (last) *last = message;
}

void PersistedData::finishWrites() {
    // Waiting comes first, so that the report covers the writes waited for.
    platform::fileWriter().finish();
    reportFinishedWrites();
}

void PersistedData::reportFinishedWrites() { platform::fileWriter().reportFinished(); }

// The path is set even when no text is returned. Stamping "date" goes through set, which also
// creates a missing map, so there is an object to write. The stamp stays in memory even if a later
// step refuses the write.
std::optional<std::string> PersistedData::textToSave(std::string& path) {
    path = getDataPath(dataName);
    if (path.empty()) {
        reportSaveFailure(lastSaveFailure_.get(), "Refused data name (it must not hold a path): " + dataName);
        return std::nullopt;
    }
    if (refusedNameKept_ && *refusedNameKept_ == dataName) {
        reportSaveFailure(lastSaveFailure_.get(), "Not saving the store: the data name it was loaded with was refused");
        return std::nullopt;
    }
    set("date", runtime::Value(currentDateText()), false);
    std::error_code ignored;
    // The flag blocks only while something lies at the path; once the unreadable file has been
    // removed, saving works again. A link counts as present whatever it points to.
    if (keepUnreadableFile_ && std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
        reportSaveFailure(lastSaveFailure_.get(), "ERROR! Could not write file: " + path +
                                                          " (the file there could not be read; it is not saved over)");
        return std::nullopt;
    }
    try {
        return runtime::json::stringify(runtime::Value(data));
    } catch (const std::exception& error) {
        // A value JSON cannot hold (runtime::json::Error): nothing is written.
        reportSaveFailure(lastSaveFailure_.get(), "ERROR! Could not write file: " + path + " (" + error.what() + ")");
        return std::nullopt;
    }
}

bool PersistedData::save() {
    finishWrites();  // an older queued write must not land over this one
    std::string path;
    std::optional<std::string> text = textToSave(path);
    if (!text) return false;
    std::string writeError;
    if (!platform::writeFileAtomic(path, *text, &writeError)) {
        reportSaveFailure(lastSaveFailure_.get(), "ERROR! Could not write file: " + path + " (" + writeError + ")");
        return false;
    }
    // The file now holds this store's own text, so later saves may replace it.
    keepUnreadableFile_ = false;
    lastSaveFailure_->clear();
    return true;
}

// ---- dates ---------------------------------------------------------------------------------

void PersistedData::setDateSource(DateSource source) { dateSource() = std::move(source); }

std::string PersistedData::currentDateText() {
    // The first call fetches the source, the second asks it for the time. tm_year counts from 1900
    // and tm_mon from 0, so 124 and 0 are printed as 2024 and 01.
    std::tm now = dateSource() ? dateSource()() : localNow();
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    return text;
}

std::int64_t PersistedData::parseDateText(std::string_view text) {
    // The length is tested first, which keeps the fixed positions here and in digitsAt inside the
    // text.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return 0;
    std::tm local{};
    int fields[] = {digitsAt(text, 0, 4),  digitsAt(text, 5, 2),  digitsAt(text, 8, 2),
                    digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2)};
    for (int f : fields)
        if (f < 0) return 0;
    local.tm_year = fields[0] - 1900;
    local.tm_mon = fields[1] - 1;
    local.tm_mday = fields[2];
    local.tm_hour = fields[3];
    local.tm_min = fields[4];
    local.tm_sec = fields[5];
    // Lets mktime work out whether daylight saving time applies on that date; a fixed 0 could
    // shift summer dates by an hour.
    local.tm_isdst = -1;
    // mktime carries over values out of range instead of refusing them: "2024-02-31" counts as 2
    // March 2024.
    std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1)) return 0;
    // Widened before the multiplication, so a 32-bit time_t cannot overflow.
    return static_cast<std::int64_t>(seconds) * 1000;
}

// ---- save files ----------------------------------------------------------------------------

std::string PersistedData::saveNameOfFile(std::string_view fileName, std::string_view gameDataName) {
    std::vector<std::string_view> dotted = split(fileName, '.');
    std::size_t n = dotted.size();
    // "vesker_A.dat.json" splits into "vesker_A", "dat" and "json", and only the first piece is
    // looked at further.
    if (n < 3 || dotted[n - 1] != "json" || dotted[n - 2] != "dat") return "";
    std::vector<std::string_view> parts = split(dotted[0], '_');
    std::size_t m = parts.size();
    // The size test must come first, as it guards parts[m - 2]. Since the split is at '_', a game
    // data name that itself holds one never matches.
    if (m < 2 || parts[0] == "DEBUG" || parts[m - 2] != gameDataName || parts[m - 1] == parts[m - 2])
        return "";
    return std::string(parts[m - 1]);
}

std::vector<std::shared_ptr<PersistedData>> PersistedData::listSaves(std::string_view gameDataName,
                                                                     const runtime::json::MemberFilter& keep) {
    finishWrites();
    std::string folder = platform::storageDirectory();
    TRACE("Reading save-files from: " + folder);
    std::optional<std::vector<std::string>> entries = platform::listDirectory(folder);
    std::vector<std::shared_ptr<PersistedData>> saves;
    // An unreadable folder gives the caller the same empty list as a folder without saves.
    if (!entries) {
        TRACE("FileSystem can't read the directory!");
        return saves;
    }
    TRACE("Found total of " + std::to_string(entries->size()) + " files.");
    if (entries->size() > kTracedEntries)
        TRACE("The " + std::to_string(entries->size()) + " files are more than " + std::to_string(kTracedEntries) +
              "; they are not traced one by one");
    else
        for (const std::string& entry : *entries) {
            // Any entry that is there counts, folders too (the crash reports' folder lies here);
            // only a dangling link is missing.
            std::string entryPath = platform::joinPath({folder, entry});
            bool exists = platform::fileExists(entryPath) || platform::isDirectory(entryPath);
            TRACE("File " + entry + (exists ? ", exists in FileSystem." : ", does NOT exist in FileSystem."));
        }
    std::size_t damaged = 0;
    for (const std::string& entry : *entries) {
        std::string name = saveNameOfFile(entry, gameDataName);
        if (name.empty()) continue;
        auto save = std::make_shared<PersistedData>();
        // Counts damaged saves, not files: the first eight are traced in full, and from then on
        // every load is muted.
        save->muteNotes_ = damaged >= kTracedDamagedSaves;
        save->loadMembers(name, keep);
        // Unmuted again, so that a later load of this store by its new holder is traced.
        save->muteNotes_ = false;
        if (save->loadNoted_) ++damaged;
        // Damaged saves are listed too, as empty stores that carry their name.
        saves.push_back(std::move(save));
    }
    // With 11 damaged saves, 8 were traced above and this line reports 3 more.
    if (damaged > kTracedDamagedSaves)
        TRACE("WARNING: " + std::to_string(damaged - kTracedDamagedSaves) +
              " more save files could not be loaded (" + std::to_string(damaged) +
              " in all); they are not traced one by one: each was moved aside as the ones "
              "above, or left in place when it could not be read or moved");
    return saves;
}

}  // namespace tarnwick::engine
