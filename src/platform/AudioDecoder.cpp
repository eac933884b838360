#include "platform/AudioDecoder.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "runtime/Assets.h"
#include "runtime/Trace.h"

namespace platform {
namespace {

std::optional<DecodedAudio> refuse(std::string_view name, const std::string& why) {
    TRACE("Could not decode sound " + std::string(name) + ": " + why);
    return std::nullopt;
}

bool startsWith(std::string_view bytes, std::size_t at, std::string_view tag) {
    return bytes.size() >= at + tag.size() && bytes.substr(at, tag.size()) == tag;
}

std::optional<DecodedAudio> decodeWav(std::string_view bytes, std::string_view name) {
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!SDL_LoadWAV_RW(in, 1, &spec, &samples, &length)) return refuse(name, SDL_GetError());
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(samples, SDL_FreeWAV);
    const int bits = spec.format == AUDIO_U8 ? 8 : spec.format == AUDIO_S16SYS ? 16 : 0;
    if (bits == 0) return refuse(name, "samples are not 8- or 16-bit PCM");
    if (spec.channels != 1 && spec.channels != 2) return refuse(name, "neither mono nor stereo");
    return DecodedAudio{bits, spec.channels, spec.freq, std::vector<std::uint8_t>(samples, samples + length)};
}

std::optional<DecodedAudio> decodeVorbis(std::string_view bytes, std::string_view name) {
    int channels = 0;
    int rate = 0;
    short* samples = nullptr;
    const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &channels, &rate, &samples);
    std::unique_ptr<short, void (*)(void*)> owned(samples, std::free);
    if (frames < 0 || !samples) return refuse(name, "not a readable Ogg Vorbis stream");
    if (channels != 1 && channels != 2) return refuse(name, "neither mono nor stereo");
    const auto* first = reinterpret_cast<const std::uint8_t*>(samples);
    const std::size_t size = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels) * sizeof(short);
    return DecodedAudio{16, channels, rate, std::vector<std::uint8_t>(first, first + size)};
}

}  // namespace

std::optional<DecodedAudio> decodeAudio(std::string_view bytes, std::string_view name) {
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return refuse(name, "too large");
    if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WAVE")) return decodeWav(bytes, name);
    if (startsWith(bytes, 0, "OggS")) return decodeVorbis(bytes, name);
    return refuse(name, "neither a WAV nor an Ogg Vorbis file");
}

std::optional<DecodedAudio> decodeAudioFile(std::string_view path) {
    const std::optional<std::filesystem::path> file = runtime::assets::resolve(path);
    if (!file) return std::nullopt;  // refused, with its own trace line
    runtime::ReadError error;
    const std::optional<std::string> bytes = runtime::readFile(file->string(), &error);
    if (!bytes) {
        TRACE("Could not read sound " + std::string(path) + ": " + error.reason);
        return std::nullopt;
    }
    return decodeAudio(*bytes, path);
}

}  // namespace platform
