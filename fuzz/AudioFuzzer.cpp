// Sounds: any bytes through the audio decoder (seeded with the game's WAV and Ogg Vorbis
// files). Every clip comes through it, so its bounds must hold for whatever it returns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/AudioDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    const auto decoded = platform::decodeAudio(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    if (decoded) {
        const bool inBounds = (decoded->channels == 1 || decoded->channels == 2) &&
                              (decoded->bitsPerSample == 8 || decoded->bitsPerSample == 16) &&
                              decoded->sampleRate >= platform::kMinSampleRate &&
                              decoded->sampleRate <= platform::kMaxSampleRate &&
                              decoded->data.size() <= platform::kMaxDecodedBytes;
        if (!inBounds) std::abort();
    }
    return 0;
}
