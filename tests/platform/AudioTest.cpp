// The audio decoder and the OpenAL device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/AudioDecoder.h"
#include "platform/OpenAL.h"
#include "runtime/Assets.h"
#include "runtime/Trace.h"
#include "support/Wav.h"

namespace platform {
namespace {

using test_support::wavFile;

// Upward zero crossings per second of 16-bit mono samples: the frequency of a sine.
double crossingsPerSecond(const DecodedAudio& a) {
    std::vector<std::int16_t> s(a.data.size() / 2);
    std::memcpy(s.data(), a.data.data(), s.size() * 2);
    int crossings = 0;
    for (std::size_t i = 1; i < s.size(); ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
    return crossings * static_cast<double>(a.sampleRate) / static_cast<double>(s.size());
}

TEST(AudioDecoder, ReadsEightAndSixteenBitMonoAndStereoWav) {
    struct Case {
        int bits, channels;
        std::vector<int> samples;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {8, 1, {0, 128, 255}, {0, 128, 255}},
        {8, 2, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {16, 1, {-2, 1000}, {0xfe, 0xff, 0xe8, 0x03}},
        {16, 2, {1, -1, 32767, -32768}, {1, 0, 0xff, 0xff, 0xff, 0x7f, 0x00, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        const auto a = decodeAudio(wavFile(c.bits, c.channels, 22050, c.samples), "made.wav");
        ASSERT_TRUE(a) << c.bits << " " << c.channels;
        EXPECT_EQ(a->bitsPerSample, c.bits);
        EXPECT_EQ(a->channels, c.channels);
        EXPECT_EQ(a->sampleRate, 22050);
        EXPECT_EQ(a->data, c.bytes) << c.bits << " " << c.channels;
    }
}

TEST(AudioDecoder, ReadsOggVorbisFromTheAssetStore) {
    const auto oldRoot = runtime::assets::root();
    runtime::assets::setRoot(QUENDREL_TEST_DIR);
    const auto a = decodeAudioFile("assets/fixtures/tone.ogg");
    runtime::assets::setRoot(oldRoot);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bitsPerSample, 16);
    EXPECT_EQ(a->channels, 1);
    EXPECT_EQ(a->sampleRate, 44100);
    EXPECT_NEAR(static_cast<double>(a->data.size()), 44100 / 4 * 2, 2 * 2048);  // a quarter second
    EXPECT_NEAR(crossingsPerSecond(*a), 440, 10);
}

TEST(AudioDecoder, RefusesWhatItCannotPlayNamingTheFile) {
    std::string threeChannels = wavFile(16, 3, 8000, {1, 2, 3});
    std::string truncated = wavFile(16, 1, 8000, {1, 2, 3, 4});
    truncated.resize(30);
    std::string cutSamples = wavFile(16, 1, 8000, std::vector<int>(100, 7));
    cutSamples.resize(cutSamples.size() - 50);  // the header says 200 bytes of samples
    const std::string cases[] = {
        "plain text, not a sound",
        wavFile(16, 1, 8000, {}).replace(20, 2, "\x55\x00", 2),  // MPEG layer 3 in a WAV
        threeChannels,
        truncated,
        cutSamples,
        wavFile(16, 1, 1, {1, 2}),        // one sample a second
        wavFile(8, 2, 1000000, {1, 2}),  // a million
        "OggS but nothing of Vorbis after it",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&bytes - &cases[0]));
        runtime::trace::Capture trace;
        EXPECT_FALSE(decodeAudio(bytes, "bad.wav")) << bytes.substr(0, 8);
        ASSERT_EQ(trace.lines().size(), 1u) << trace.text();
        EXPECT_NE(trace.text().find("Could not decode sound bad.wav: "), std::string::npos) << trace.text();
    }
    runtime::trace::Capture trace;
    EXPECT_FALSE(decodeAudioFile("assets/audio/none.ogg"));
    EXPECT_FALSE(decodeAudioFile("../outside.wav"));
    EXPECT_TRUE(trace.contains("Could not read sound assets/audio/none.ogg: "));
    EXPECT_TRUE(trace.contains("Refused asset path outside the asset folder: ../outside.wav"));
}

// Damaged Ogg files (scripts/make-bad-sounds.py makes them from tone.ogg) are refused with one
// line naming the file and the reason, before the decoder spends memory on what they claim.
TEST(AudioDecoder, RefusesDamagedOrBoundlessOggBeforeDecodingIt) {
    const struct {
        const char* file;
        const char* why;
    } cases[] = {
        {"cut-512.ogg", "not a readable Ogg Vorbis stream"},
        {"six-channels.ogg", "neither mono nor stereo"},
        {"fast-rate.ogg", "sample rate 3000000 is outside 8000 to 192000"},
        {"vendor-4g.ogg", "not a readable Ogg Vorbis stream (a damaged header)"},
        {"comments-4g.ogg", "not a readable Ogg Vorbis stream (a damaged header)"},
        {"long-claim.ogg", "it would decode to 4398046511104 bytes, more than the 67108864 a clip may take"},
        // The decoder would play what comes before the cut.
        {"cut-mid-page.ogg", "the file is cut off (the stream's last page is missing)"},
        {"cut-at-page.ogg", "the file is cut off (the stream's last page is missing)"},
    };
    const auto oldRoot = runtime::assets::root();
    runtime::assets::setRoot(QUENDREL_TEST_DIR);
    for (const auto& c : cases) {
        const std::string path = std::string("assets/fixtures/bad/") + c.file;
        runtime::trace::Capture trace;
        EXPECT_FALSE(decodeAudioFile(path)) << c.file;
        ASSERT_EQ(trace.lines().size(), 1u) << c.file << ": " << trace.text();
        EXPECT_TRUE(trace.contains("Could not decode sound " + path + ": " + c.why)) << c.file << ": " << trace.text();
    }
    runtime::assets::setRoot(oldRoot);
}

// A file of headers alone (an Ogg stream whose last page is its second header page, a WAV whose
// samples are 0 bytes) would play as silence with nothing said; it is refused with a line.
TEST(AudioDecoder, RefusesAFileWithoutSamples) {
    const auto oldRoot = runtime::assets::root();
    runtime::assets::setRoot(QUENDREL_TEST_DIR);
    for (const char* file : {"no-samples.ogg", "no-samples.wav"}) {
        const std::string path = std::string("assets/fixtures/bad/") + file;
        runtime::trace::Capture trace;
        EXPECT_FALSE(decodeAudioFile(path)) << file;
        ASSERT_EQ(trace.lines().size(), 1u) << file << ": " << trace.text();
        EXPECT_TRUE(trace.contains("Could not decode sound " + path + ": the file holds no samples"))
            << trace.text();
    }
    runtime::assets::setRoot(oldRoot);
}

// A mono WAV of `blocks` ADPCM blocks of 256 bytes, each holding 505 samples (IMA) or 500
// (MS): the header and the rest zeros, except the MS blocks' first bytes, `coefficient` (the
// index of the block's predictor; the format chunk lists seven).
std::string adpcmWav(std::uint16_t tag, std::size_t blocks, char coefficient = 0) {
    std::string out;
    const auto u16 = [&](std::uint32_t v) {
        out += {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
    };
    const auto u32 = [&](std::size_t v) {
        u16(static_cast<std::uint32_t>(v & 0xffff));
        u16(static_cast<std::uint32_t>(v >> 16));
    };
    const bool ms = tag == 2;
    const int coefficients[] = {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};
    const std::size_t fmtSize = ms ? 50 : 20;
    const std::size_t dataSize = blocks * 256;
    out += "RIFF";
    u32(4 + 8 + fmtSize + 8 + dataSize);
    out += "WAVEfmt ";
    u32(fmtSize);
    u16(tag);
    u16(1);
    u32(22050);
    u32(11100);
    u16(256);             // bytes a block
    u16(4);               // bits a sample
    u16(ms ? 32 : 2);     // the extension's bytes
    u16(ms ? 500 : 505);  // samples a block
    if (ms) {
        u16(7);
        for (int c : coefficients) u16(static_cast<std::uint32_t>(c) & 0xffff);
    }
    out += "data";
    u32(dataSize);
    out.resize(out.size() + dataSize, '\0');
    if (ms)
        for (std::size_t at = out.size() - dataSize; at < out.size(); at += 256) {
            out[at] = coefficient;
            out[at + 1] = 16;  // the first step
        }
    return out;
}

TEST(AudioDecoder, ReadsAdpcmWav) {
    const auto oldRoot = runtime::assets::root();
    runtime::assets::setRoot(QUENDREL_TEST_DIR);
    const auto file = decodeAudioFile("assets/fixtures/ima-adpcm.wav");
    runtime::assets::setRoot(oldRoot);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->bitsPerSample, 16);
    EXPECT_EQ(file->channels, 1);
    EXPECT_EQ(file->sampleRate, 22050);
    EXPECT_EQ(file->data, std::vector<std::uint8_t>(4 * 505 * 2, 0)) << "four blocks of silence";
    const auto ms = decodeAudio(adpcmWav(2, 3), "ms.wav");
    ASSERT_TRUE(ms);
    EXPECT_EQ(ms->data.size(), 3u * 500 * 2);
}

// A compressed WAV is bounded by what its header says it decodes to, before a block is
// decoded: 17 MB of blocks would become 64 MB and more of samples. The MS blocks are of a
// predictor the format does not list: the header refuses them before the decoder meets that.
TEST(AudioDecoder, RefusesACompressedWavFromItsHeaderWhenItWouldDecodePastTheBound) {
    const struct {
        std::string bytes;
        const char* bytesDecoded;
    } cases[] = {
        {adpcmWav(0x11, 66445), "67109450"},
        {adpcmWav(2, 67109, 100), "67109000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytesDecoded);
        runtime::trace::Capture trace;
        EXPECT_FALSE(decodeAudio(c.bytes, "adpcm.wav"));
        ASSERT_EQ(trace.lines().size(), 1u) << trace.text();
        EXPECT_TRUE(trace.contains("Could not decode sound adpcm.wav: it would decode to " +
                                   std::string(c.bytesDecoded) +
                                   " bytes, more than the 67108864 a clip may take"))
            << trace.text();
    }
}

TEST(AudioDecoder, RefusesAFileLargerThanAClipMayBeUnread) {
    const std::string big(kMaxFileBytes + 1, 'x');
    runtime::trace::Capture trace;
    EXPECT_FALSE(decodeAudio(big, "big.ogg"));
    EXPECT_TRUE(trace.contains("Could not decode sound big.ogg: the file has 33554433 bytes, more than the 33554432"))
        << trace.text();
}

// Run in a process of its own (the library picks its output driver once per process).
TEST(AudioDeviceDeathTest, WithoutAnOutputTheGameRunsSilent) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            runtime::trace::Capture trace;
            AudioDevice device;
            const bool silent = !device.isOpen() && al::context() == 0 && trace.lines().size() == 1 &&
                                trace.contains("No audio output could be opened (no device)");
            std::_Exit(silent ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(AudioDevice, OpensOneContextAtATime) {
    const std::uint64_t before = al::context();
    EXPECT_EQ(before, 0u);
    std::uint64_t first = 0;
    {
        AudioDevice device(AudioDevice::Kind::Loopback);
        ASSERT_TRUE(device.isOpen());
        first = al::context();
        EXPECT_NE(first, 0u);
    }
    EXPECT_EQ(al::context(), 0u);
    AudioDevice again(AudioDevice::Kind::Loopback);
    EXPECT_NE(al::context(), first);  // names of the first context mean nothing in this one
}

}  // namespace
}  // namespace platform
