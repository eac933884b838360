// The audio decoder: a sound file in, its PCM samples out.
//
// Reads WAV (RIFF PCM; SDL's reader) and Ogg Vorbis (stb_vorbis, always 16 bit). The result
// is 8-bit (unsigned) or 16-bit (signed, native byte order) samples, mono or stereo, channels
// interleaved. Anything else (another format or sample size, more channels, a damaged file)
// gives nothing, with a trace line naming the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DecodedAudio {
    int bitsPerSample = 0;  // 8 or 16
    int channels = 0;       // 1 or 2
    int sampleRate = 0;     // frames per second
    std::vector<std::uint8_t> data;
};

// `name` says in trace lines where the bytes came from.
std::optional<DecodedAudio> decodeAudio(std::string_view bytes, std::string_view name);
// The asset at `path` (confined to the asset root, runtime/Assets.h), decoded.
std::optional<DecodedAudio> decodeAudioFile(std::string_view path);

}  // namespace platform
