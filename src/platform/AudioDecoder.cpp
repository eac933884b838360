#include "platform/AudioDecoder.h"

#include <SDL.h>
// The library's header would define callback tables this file does not use.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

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

std::uint32_t u32At(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

std::uint16_t u16At(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// What a clip's header says, checked against the limits before anything is decoded.
std::optional<std::string> outOfBounds(int channels, long rate) {
    if (channels != 1 && channels != 2) return "neither mono nor stereo";
    if (rate < kMinSampleRate || rate > kMaxSampleRate)
        return "sample rate " + std::to_string(rate) + " is outside " + std::to_string(kMinSampleRate) + " to " +
               std::to_string(kMaxSampleRate);
    return std::nullopt;
}

// A file of headers alone would play as nothing, with nothing to say why.
constexpr const char* kNoSamples = "the file holds no samples";

std::string tooBig(std::uint64_t bytes) {
    return "the file has " + std::to_string(bytes) + " bytes, more than the " + std::to_string(kMaxFileBytes) +
           " a clip may have";
}

std::string tooLong(std::uint64_t bytes) {
    return "it would decode to " + std::to_string(bytes) + " bytes, more than the " +
           std::to_string(kMaxDecodedBytes) + " a clip may take";
}

// The WAV format tags whose samples SDL's reader hands out as stored (integer PCM, IEEE
// float, and the extensible header, which names one of the two), and the two ADPCM formats.
constexpr std::uint16_t kWavePcm = 0x0001, kWaveFloat = 0x0003, kWaveExtensible = 0xFFFE;
constexpr std::uint16_t kWaveMsAdpcm = 0x0002, kWaveImaAdpcm = 0x0011;

// The most bytes a "data" chunk of `size` bytes decodes to, from its format chunk (at
// `format`) alone. An ADPCM block of "blockAlign" bytes holds a header per channel (IMA: 4
// bytes with the first sample, MS: 7 bytes with the first two) and then samples of
// "bitsPerSample" bits; SDL's reader refuses a header that claims more samples a block than
// that. Every other format SDL's reader converts turns each stored sample into 16 bits.
std::uint64_t decodedSize(std::string_view bytes, std::size_t format, std::uint64_t size) {
    const std::uint16_t tag = u16At(bytes, format);
    if (tag == kWavePcm || tag == kWaveFloat || tag == kWaveExtensible) return size;
    const std::uint64_t channels = u16At(bytes, format + 2);  // 1 or 2: checked before
    const std::uint64_t align = u16At(bytes, format + 12);
    const std::uint64_t bits = std::max<std::uint64_t>(u16At(bytes, format + 14), 1);
    const std::uint64_t header = tag == kWaveImaAdpcm ? 4 : tag == kWaveMsAdpcm ? 7 : 0;
    if (header > 0 && align > header * channels) {
        const std::uint64_t perBlock =
            (align - header * channels) * 8 / (bits * channels) + (header == 4 ? 1 : 2);
        return (size + align - 1) / align * perBlock * channels * 2;
    }
    return bits < 16 ? (size * 16 + bits - 1) / bits : size;
}

// The RIFF chunks up to the samples: the format chunk's channels and rate, whether the "data"
// chunk holds as many bytes as it says, and how many bytes they decode to. SDL's reader
// takes a cut-off file and plays what is there; a cut-off sound is a damaged file, refused
// like one. A compressed clip is bounded by what its header says it decodes to, before SDL's
// reader decodes it.
std::optional<std::string> checkWavChunks(std::string_view bytes) {
    std::size_t at = 12;
    std::optional<std::size_t> format;  // the format chunk's first byte
    while (at + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint64_t size = u32At(bytes, at + 4);
        const std::uint64_t left = bytes.size() - at - 8;
        if (id == "fmt ") {
            if (size < 16 || left < 16) return "the format chunk is cut off";
            if (auto why = outOfBounds(u16At(bytes, at + 10), static_cast<long>(u32At(bytes, at + 12)))) return why;
            format = at + 8;
        } else if (id == "data") {
            if (!format) return std::nullopt;  // SDL's reader says what is wrong
            if (size > left)
                return "the file is cut off (the samples say " + std::to_string(size) + " bytes, " +
                       std::to_string(left) + " are there)";
            if (const std::uint64_t decoded = decodedSize(bytes, *format, size); decoded > kMaxDecodedBytes)
                return tooLong(decoded);
            return std::nullopt;
        }
        at += 8 + size + (size & 1);  // chunks are padded to an even length
    }
    if (format) return "the file is cut off (no samples)";
    return std::nullopt;
}

std::optional<DecodedAudio> decodeWav(std::string_view bytes, std::string_view name) {
    if (auto why = checkWavChunks(bytes)) return refuse(name, *why);
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!SDL_LoadWAV_RW(in, 1, &spec, &samples, &length)) return refuse(name, SDL_GetError());
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(samples, SDL_FreeWAV);
    const int bits = spec.format == AUDIO_U8 ? 8 : spec.format == AUDIO_S16SYS ? 16 : 0;
    if (bits == 0) return refuse(name, "samples are not 8- or 16-bit PCM");
    if (auto why = outOfBounds(spec.channels, spec.freq)) return refuse(name, *why);
    if (length > kMaxDecodedBytes) return refuse(name, tooLong(length));
    if (length == 0) return refuse(name, kNoSamples);
    return DecodedAudio{bits, spec.channels, spec.freq, std::vector<std::uint8_t>(samples, samples + length)};
}

// ---- Ogg Vorbis ------------------------------------------------------------------------------

// The first page of a Vorbis stream holds the identification header alone: its channels and
// rate are checked before the decoder reads further.
std::optional<std::string> checkVorbisIdentification(std::string_view bytes) {
    if (bytes.size() < 27) return "not a readable Ogg Vorbis stream (cut off)";
    const std::size_t segments = static_cast<unsigned char>(bytes[26]);
    const std::size_t packet = 27 + segments;
    if (!startsWith(bytes, packet, "\x01vorbis") || bytes.size() < packet + 30)
        return "not a readable Ogg Vorbis stream (no identification header)";
    return outOfBounds(static_cast<unsigned char>(bytes[packet + 11]), static_cast<long>(u32At(bytes, packet + 12)));
}

// Whether the bytes end with a whole Ogg page that is the last of its stream. libvorbisfile
// plays a file cut off anywhere after its headers up to its last whole page; a cut-off sound is
// a damaged file, refused like a cut-off WAV. The last page is sought back from the end (a
// page is at most 65,307 bytes): a capture pattern whose page ends exactly at the end.
bool endsWithLastPage(std::string_view bytes) {
    constexpr std::size_t kMaxPage = 27 + 255 + 255 * 255;
    const std::size_t from = bytes.size() > kMaxPage ? bytes.size() - kMaxPage : 0;
    for (std::size_t at = bytes.rfind("OggS"); at != std::string_view::npos && at >= from;
         at = at == 0 ? std::string_view::npos : bytes.rfind("OggS", at - 1)) {
        if (bytes.size() - at < 27) continue;
        const std::size_t segments = static_cast<unsigned char>(bytes[at + 26]);
        if (bytes.size() - at < 27 + segments) continue;
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i) size += static_cast<unsigned char>(bytes[at + 27 + i]);
        if (bytes.size() - at == size) return (static_cast<unsigned char>(bytes[at + 5]) & 0x04) != 0;
    }
    return false;
}

struct MemoryStream {
    std::string_view bytes;
    std::size_t at = 0;
};

std::size_t readMemory(void* out, std::size_t size, std::size_t count, void* source) {
    auto& s = *static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    const std::size_t n = std::min(count, (s.bytes.size() - s.at) / size);
    std::memcpy(out, s.bytes.data() + s.at, n * size);
    s.at += n * size;
    return n;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto& s = *static_cast<MemoryStream*>(source);
    const auto end = static_cast<ogg_int64_t>(s.bytes.size());
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s.at) : end;
    if (offset > end - base || offset < -base) return -1;
    s.at = static_cast<std::size_t>(base + offset);
    return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->at); }

std::string vorbisError(long code) {
    switch (code) {
        case OV_ENOTVORBIS: return "not a readable Ogg Vorbis stream (no Vorbis data)";
        case OV_EBADHEADER: return "not a readable Ogg Vorbis stream (a damaged header)";
        case OV_EVERSION: return "not a readable Ogg Vorbis stream (an unknown Vorbis version)";
        case OV_HOLE: return "the stream is damaged (a page is missing or broken)";
        case OV_EBADLINK: return "the stream is damaged (a broken link)";
        default: return "not a readable Ogg Vorbis stream (error " + std::to_string(code) + ")";
    }
}

std::optional<DecodedAudio> decodeVorbis(std::string_view bytes, std::string_view name) {
    if (auto why = checkVorbisIdentification(bytes)) return refuse(name, *why);
    MemoryStream stream{bytes};
    OggVorbis_File file;
    const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
    if (const int opened = ov_open_callbacks(&stream, &file, nullptr, 0, callbacks); opened < 0)
        return refuse(name, vorbisError(opened));
    std::unique_ptr<OggVorbis_File, int (*)(OggVorbis_File*)> owned(&file, ov_clear);
    if (!endsWithLastPage(bytes))
        return refuse(name, "the file is cut off (the stream's last page is missing)");
    const vorbis_info* info = ov_info(&file, -1);
    if (!info) return refuse(name, "not a readable Ogg Vorbis stream (no stream information)");
    if (auto why = outOfBounds(info->channels, info->rate)) return refuse(name, *why);
    const int channels = info->channels;
    const long rate = info->rate;
    const ogg_int64_t frames = ov_pcm_total(&file, -1);
    if (frames < 0) return refuse(name, vorbisError(frames));
    const std::uint64_t claimed = static_cast<std::uint64_t>(frames) * static_cast<std::uint64_t>(channels) * 2;
    if (claimed > kMaxDecodedBytes) return refuse(name, tooLong(claimed));

    DecodedAudio out{16, channels, static_cast<int>(rate), {}};
    out.data.reserve(static_cast<std::size_t>(claimed));
    constexpr int kBigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    char buffer[8192];
    for (;;) {
        int link = 0;
        const long got = ov_read(&file, buffer, sizeof buffer, kBigEndian, 2, 1, &link);
        if (got == 0) break;
        if (got < 0) return refuse(name, vorbisError(got));
        // A chained stream may change its format from one link to the next; the clip is one
        // buffer of one format.
        const vorbis_info* now = ov_info(&file, link);
        if (!now || now->channels != channels || now->rate != rate)
            return refuse(name, "the stream changes its channels or sample rate part-way");
        if (out.data.size() + static_cast<std::size_t>(got) > kMaxDecodedBytes)
            return refuse(name, tooLong(out.data.size() + static_cast<std::size_t>(got)));
        out.data.insert(out.data.end(), buffer, buffer + got);
    }
    if (out.data.empty()) return refuse(name, kNoSamples);
    return out;
}

}  // namespace

std::optional<DecodedAudio> decodeAudio(std::string_view bytes, std::string_view name) {
    if (bytes.size() > kMaxFileBytes)
        return refuse(name, tooBig(bytes.size()));
    if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WAVE")) return decodeWav(bytes, name);
    if (startsWith(bytes, 0, "OggS")) return decodeVorbis(bytes, name);
    return refuse(name, "neither a WAV nor an Ogg Vorbis file");
}

std::optional<DecodedAudio> decodeAudioFile(std::string_view path) {
    const std::optional<std::filesystem::path> file = runtime::assets::resolve(path);
    if (!file) return std::nullopt;  // refused, with its own trace line
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(*file, error);
    if (!error && size > kMaxFileBytes) return refuse(path, tooBig(size));  // not read at all
    runtime::ReadError readError;
    const std::optional<std::string> bytes = runtime::readFile(file->string(), &readError);
    if (!bytes) {
        TRACE("Could not read sound " + std::string(path) + ": " + readError.reason);
        return std::nullopt;
    }
    return decodeAudio(*bytes, path);
}

}  // namespace platform
