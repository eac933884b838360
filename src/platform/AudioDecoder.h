// The audio decoder: a sound file in, its PCM samples out.
//
// Reads WAV (RIFF PCM; SDL's reader) and Ogg Vorbis (libvorbisfile over libogg, always 16
// bit). The result is 8-bit (unsigned) or 16-bit (signed, native byte order) samples, mono or
// stereo, channels interleaved. Anything else (another format or sample size, more channels, a
// damaged or cut-off file) gives nothing, with a trace line naming the file.
//
// What a clip may cost is bounded before it is decoded: the file's size, then the header's
// channels and sample rate, then the decoded size the stream claims (and, while decoding, the
// size it reaches). A clip past a bound is refused the same way; its sound stays silent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The bounds: a file of at most 32 MB, 8,000 to 192,000 samples a second, and at most 64 MB of
// samples (six minutes of stereo at 44,100 a second).
inline constexpr std::size_t kMaxFileBytes = std::size_t{32} << 20;
inline constexpr long kMinSampleRate = 8000;
inline constexpr long kMaxSampleRate = 192000;
inline constexpr std::size_t kMaxDecodedBytes = std::size_t{64} << 20;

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
