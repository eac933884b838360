// Clips registered and loaded in a clip manager without any file. Links quendrel_audio.
#pragma once

#include <string>

#include "engine/audio/AudioAssetManager.h"
#include "runtime/Json.h"

namespace test_support {

// A buffer of `ms` milliseconds of 16-bit stereo silence at 44100 (176400 bytes a second).
inline runtime::Ref<tarnwick::engine::audio::AudioBuffer> silence(int ms) {
    auto b = runtime::make<tarnwick::engine::audio::AudioBuffer>();
    b->bitsPerSample = 16;
    b->channels = 2;
    b->sampleRate = 44100;
    b->data.assign(static_cast<std::size_t>(176400) * static_cast<std::size_t>(ms) / 1000, 0);
    return b;
}

// Registers the clips of a manifest text (as `setClips` takes it) and gives each of its variants
// a buffer of `ms` milliseconds of 16-bit stereo silence at 44100, as if loaded.
inline void loadedClips(tarnwick::engine::audio::AudioAssetManager& manager, const std::string& manifest,
                        int ms = 1000) {
    manager.setClips(*runtime::json::parse(manifest));
    for (const std::string& name : manager.clipNames) {
        auto& buffers = manager.sounds[name];
        buffers.clear();
        for (std::size_t i = 0; i < manager.clips.at(name)->items.size(); ++i) buffers.push_back(silence(ms));
    }
}

}  // namespace test_support
