// The clip manager: the game's one table from clip names to playable sound.
//
// Sounds are always asked for by clip name. A clip manifest (a JSON object) maps each clip
// name to a list of clip definitions, the clip's variants: objects with a sound "file" and
// its playback settings. Registering a manifest writes the defaults into each definition
// itself, so every later reader (the audio system, the AI's hearing) sees complete values:
//
//   "minDistance"  missing, not a number or below 0: 0
//   "maxDistance"  missing, not a number or 0 or less: 10
//   "volume"       missing, not a number or below 0: 1 (not 0); above 1: 1
//   "loops"        missing or not a number: 0 (0 and 1 play once, N > 1 N times, negative
//                  without end)
//   "ambient"      missing: false (an ambient clip is not panned)
//   "stream"       missing: false (kept; nothing reads it)
//
// Other keys stay as given. Distances are in world units. A later manifest replaces the list
// of a name it repeats. `loadSounds` decodes the files of named clips, one buffer per variant
// at the variant's index (an empty slot for a file that did not decode), once per load:
// scenes load the clips they play and unload them when they go. The shell registers the
// mission sounds and decodes them all at start-up, then registers the music, whose clips it
// keeps once decoded (`keepOnceLoaded`): every level plays the same few pieces, so each is
// decoded once a run rather than at every level.
//
// Bad content is traced with the file and the clip and left out; the rest registers.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio/AudioBuffer.h"
#include "runtime/Objects.h"

namespace tarnwick::engine {
class Game;
}

namespace tarnwick::engine::audio {

class AudioAssetManager {
public:
    // Clip name to its variants (clip definition records), in manifest order.
    using ClipTable = std::unordered_map<std::string, runtime::Ref<runtime::Array>>;
    // Clip name to one buffer per variant, null where a file did not decode.
    using SoundTable = std::unordered_map<std::string, std::vector<runtime::Ref<AudioBuffer>>>;

    explicit AudioAssetManager(Game* game = nullptr) : game(game) {}
    AudioAssetManager(const AudioAssetManager&) = delete;
    AudioAssetManager& operator=(const AudioAssetManager&) = delete;

    // Reads the manifest at the asset path and registers it.
    void loadDefinitions(std::string_view path);
    // Registers every clip of a parsed manifest, in its key order; `source` names it in trace
    // lines.
    void setClips(const runtime::Value& definitions, std::string_view source = "(clip table)");
    // Decodes the clips named that are registered and not loaded yet.
    void loadSounds(const std::vector<std::string>& names);
    // Decodes the "file" of one definition into buffers[index] (the list grows as needed);
    // null, storing nothing, when it does not decode.
    runtime::Ref<AudioBuffer> loadSound(const runtime::Value& definition,
                                        std::vector<runtime::Ref<AudioBuffer>>& buffers, int index);
    // Disposes the buffers of the named clips and forgets them; the definitions stay. A kept
    // clip stays loaded.
    void unloadSounds(const std::vector<std::string>& names);
    // Clips that, once loaded, stay loaded until destroy.
    void keepOnceLoaded(const std::vector<std::string>& names);
    // At shutdown: drops everything.
    void destroy();

    ClipTable clips;
    std::vector<std::string> clipNames;  // in order of first registration, each once
    SoundTable sounds;
    std::unordered_set<std::string> keptClips;
    Game* game;  // the owner; not owned
};

}  // namespace tarnwick::engine::audio
