/*
 * Turns clip manifests into audio buffers in two stages. First each clip name's list of variant
 * definitions is checked, completed with defaults and stored; later, loading a name makes a buffer
 * for each variant, at the variant's own index. Definitions must be set before their names are
 * loaded, because an unknown name is skipped without a trace. Names marked as kept are passed over
 * by unloading.
 */
#include "engine/audio/AudioAssetManager.h"

#include "runtime/Assets.h"
#include "runtime/Json.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::audio {

using runtime::Value;

namespace {

// Writes `fallback` under `key` unless the record holds a number that `valid` accepts.
template <class Valid>
void defaultNumber(runtime::Record& d, std::string_view key, Value fallback, Valid valid) {
    // A value of the wrong type or out of range is replaced, not converted or clamped.
    const Value* v = d.find(key);
    if (!v || !v->isNumber() || !valid(v->asNumber())) d.set(key, std::move(fallback));
}

// Only a missing key is filled; a value already there stays, whatever its type.
void defaultFlag(runtime::Record& d, std::string_view key) {
    if (!d.has(key)) d.set(key, Value(false));
}

// Edits the definition in place. A volume of 1.5 or -0.2 becomes 1, since each of the two volume
// checks resets to the default. A maxDistance of 0 becomes 10, while a minDistance of 0 stands.
void applyDefaults(runtime::Record& d) {
    defaultNumber(d, "minDistance", Value(0.0), [](double x) { return !(x < 0); });
    defaultNumber(d, "maxDistance", Value(10.0), [](double x) { return !(x <= 0); });
    defaultNumber(d, "volume", Value(1.0), [](double x) { return !(x < 0); });
    defaultNumber(d, "volume", Value(1.0), [](double x) { return !(x > 1); });
    defaultNumber(d, "loops", Value(0), [](double) { return true; });
    defaultFlag(d, "ambient");
    defaultFlag(d, "stream");
}

}  // namespace

void AudioAssetManager::loadDefinitions(std::string_view path) {
    const std::optional<std::string> text = runtime::assets::readText(path);
    if (!text) {
        TRACE("Could not read clip manifest " + std::string(path));
        return;
    }
    std::string error;
    const std::optional<Value> manifest = runtime::json::parse(*text, &error);
    if (!manifest) {
        TRACE("Could not parse clip manifest " + std::string(path) + ": " + error);
        return;
    }
    setClips(*manifest, path);
}

// Adds to the clips already held, and a repeated name takes the newer list. Buffers loaded under
// that name stay until it is unloaded and loaded again.
void AudioAssetManager::setClips(const Value& definitions, std::string_view source) {
    auto* manifest = definitions.as<runtime::Record>();
    if (!manifest) {
        TRACE("Clip manifest " + std::string(source) + " is not a JSON object");
        return;
    }
    for (const auto& [name, value] : manifest->fields.entries()) {
        auto* variants = value.as<runtime::Array>();
        if (!variants) {
            TRACE("Clip manifest " + std::string(source) + ": clip \"" + name + "\" is not a list of definitions");
            continue;
        }
        // Removes entries from the manifest's own array, so later variants move down: of [a, 5,
        // b], b ends at index 1. The defaults loop below can then dereference each entry
        // unchecked.
        std::erase_if(variants->items, [&, &clip = name](const Value& d) {  // clang < 16 captures no binding
            if (d.as<runtime::Record>()) return false;
            TRACE("Clip manifest " + std::string(source) + ": clip \"" + clip + "\" has an entry that is not an object");
            return true;
        });
        for (const Value& d : variants->items) applyDefaults(*d.as<runtime::Record>());
        // Must precede the assignment, which inserts the name; otherwise `clipNames` would never
        // receive it.
        if (!clips.contains(name)) clipNames.push_back(name);
        clips[name] = runtime::Ref<runtime::Array>(variants);
    }
}

void AudioAssetManager::loadSounds(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (sounds.contains(name)) continue;
        auto clip = clips.find(name);
        if (clip == clips.end()) continue;
        std::vector<runtime::Ref<AudioBuffer>> buffers;
        const std::vector<Value>& variants = clip->second->items;
        for (int i = 0; i < static_cast<int>(variants.size()); ++i) loadSound(variants[i], buffers, i);
        // Recorded even when files failed to load, so a later call does not try them again until
        // the name is unloaded.
        sounds.emplace(name, std::move(buffers));
    }
}

runtime::Ref<AudioBuffer> AudioAssetManager::loadSound(const Value& definition,
                                                       std::vector<runtime::Ref<AudioBuffer>>& buffers, int index) {
    const Value file = runtime::getField(definition, "file");
    runtime::Ref<AudioBuffer> buffer = AudioBuffer::fromFile(file.isString() ? file.asString() : runtime::toString(file));
    // A negative index returns the buffer without storing it. A failed variant leaves a null gap
    // if a later one loads: with the second of three failing, the list is buffer, null, buffer.
    if (!buffer || index < 0) return buffer;
    if (buffers.size() <= static_cast<std::size_t>(index)) buffers.resize(static_cast<std::size_t>(index) + 1);
    buffers[static_cast<std::size_t>(index)] = buffer;
    return buffer;
}

void AudioAssetManager::unloadSounds(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        auto loaded = sounds.find(name);
        // Kept names stay loaded, and names that were not loaded are ignored.
        if (loaded == sounds.end() || keptClips.contains(name)) continue;
        for (const auto& buffer : loaded->second)
            if (buffer) buffer->dispose();
        sounds.erase(loaded);
    }
}

// Loads nothing itself; names add up over calls and may be given before or after their loading.
void AudioAssetManager::keepOnceLoaded(const std::vector<std::string>& names) {
    keptClips.insert(names.begin(), names.end());
}

void AudioAssetManager::destroy() {
    clips.clear();
    clipNames.clear();
    sounds.clear();
    keptClips.clear();
    game = nullptr;
}

}  // namespace tarnwick::engine::audio
