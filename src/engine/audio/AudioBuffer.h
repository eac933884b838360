// One decoded sound file: its PCM samples and the OpenAL buffer made from them.
//
// The clip manager makes one per clip variant; every AudioSource that plays the variant
// shares it. The OpenAL buffer is made by the first source that plays it and lives while any
// source still uses it: `dispose` lets go of the samples, and the OpenAL buffer goes as soon
// as no source is attached (at once when none is), so unloading a clip frees both.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Bind.h"

namespace tarnwick::engine::audio {

class AudioBuffer : public runtime::Object {
    QUENDREL_CLASS(AudioBuffer)
public:
    AudioBuffer() = default;
    ~AudioBuffer() override;

    // The decoded asset at `path`, or null (the decoder traced why).
    static runtime::Ref<AudioBuffer> fromFile(std::string_view path);
    // The decoded file contents, or null (traced).
    static runtime::Ref<AudioBuffer> fromBytes(std::string_view bytes);

    // Drops the samples; the OpenAL buffer goes once no source uses it.
    virtual void dispose();

    // The bytes of sample data as decoded (dispose and the upload keep the count, so a source
    // still playing keeps its length).
    std::size_t byteLength() const { return disposed_ || id != 0 ? keptLength_ : data.size(); }
    // For AudioSource: attaches a source, making the OpenAL buffer on first need (only while a
    // context is current), and detaches it again. The name to attach, 0 without a context.
    // OpenAL keeps its own copy of the samples: once it has them, `data` lets go of its own.
    unsigned attachSource();
    void detachSource();

    int bitsPerSample = 0;  // 8 or 16
    int channels = 0;       // 1 or 2
    std::vector<std::uint8_t> data;  // interleaved PCM; empty after dispose and once in OpenAL
    unsigned id = 0;                 // the OpenAL buffer, 0 until a source first plays this
    int sampleRate = 0;

private:
    void deleteIfUnused();

    std::size_t keptLength_ = 0;  // of `data`, once it was let go
    std::uint64_t context_ = 0;  // the context `id` belongs to
    int sources_ = 0;            // attached sources
    bool disposed_ = false;
};

}  // namespace tarnwick::engine::audio
