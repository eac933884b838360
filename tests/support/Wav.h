// Sounds made in the tests: WAV files of generated samples.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// A RIFF WAV file of PCM frames (each `channels` samples, interleaved; 8-bit samples are
// unsigned, 16-bit signed little-endian).
inline std::string wavFile(int bits, int channels, int rate, const std::vector<int>& samples) {
    std::string out;
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>((v >> 8) & 0xff));
    };
    const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * static_cast<std::size_t>(bits / 8));
    out += "RIFF";
    u32(36 + bytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(static_cast<std::uint32_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * bits / 8));
    u16(static_cast<std::uint32_t>(channels * bits / 8));
    u16(static_cast<std::uint32_t>(bits));
    out += "data";
    u32(bytes);
    for (int s : samples) {
        if (bits == 8)
            out.push_back(static_cast<char>(s & 0xff));
        else
            u16(static_cast<std::uint32_t>(s) & 0xffff);
    }
    return out;
}

// `seconds` of a mono 16-bit sine of `hz` at `rate`, at 0.8 of full scale.
inline std::vector<int> sine(double hz, double seconds, int rate = 44100) {
    std::vector<int> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int>(std::lround(26214 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate)));
    return samples;
}

}  // namespace test_support
