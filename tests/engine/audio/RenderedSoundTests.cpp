// What the game's sound mixes into: a loopback device renders the frames' output into memory,
// which the test measures and saves as a WAV under the build folder.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "AudioFixture.h"
#include "support/Wav.h"

namespace audiotest {
namespace {

using platform::AudioDevice;

struct Loudness {
    double left = 0, right = 0;  // RMS of each channel
    int maxAbs = 0;
    double hz = 0;  // upward zero crossings of the louder channel per second
};

Loudness measure(const std::vector<std::int16_t>& stereo, std::size_t from, std::size_t to, int rate) {
    Loudness l;
    double sumL = 0, sumR = 0;
    int crossL = 0, crossR = 0;
    for (std::size_t f = from; f < to; ++f) {
        const int a = stereo[2 * f], b = stereo[2 * f + 1];
        sumL += double(a) * a;
        sumR += double(b) * b;
        l.maxAbs = std::max({l.maxAbs, std::abs(a), std::abs(b)});
        if (f > from) {
            crossL += stereo[2 * (f - 1)] < 0 && a >= 0;
            crossR += stereo[2 * (f - 1) + 1] < 0 && b >= 0;
        }
    }
    const double n = static_cast<double>(to - from);
    l.left = std::sqrt(sumL / n);
    l.right = std::sqrt(sumR / n);
    l.hz = (l.right > l.left ? crossR : crossL) * rate / n;
    return l;
}

class RenderedSoundTest : public AudioTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.isOpen());
        AudioTest::SetUp();
        const std::vector<int> tone = test_support::sine(440, 1.0);
        clips.setClips(*runtime::json::parse(R"({"tone": [{"file": "tone.wav", "loops": -1}]})"));
        clips.sounds["tone"] = {AudioBuffer::fromBytes(test_support::wavFile(16, 1, 44100, tone))};
        ASSERT_TRUE(clips.sounds["tone"][0]);
    }
    // Runs `n` frames, mixing each frame's share of output after it.
    void play(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
            const std::size_t at = mixed.size();
            mixed.resize(at + 2 * 735);
            device.render(mixed.data() + at, 735);  // 44100 / 60
        }
    }
    std::size_t framesMixed() const { return mixed.size() / 2; }

    AudioDevice device{AudioDevice::Kind::Loopback, 44100};
    std::vector<std::int16_t> mixed;  // interleaved stereo
};

TEST_F(RenderedSoundTest, PanPitchAndMuteAreHeard) {
    Entity* e = entity(10, 0);  // at the clip's maxDistance: full right
    const auto s = Component::create<AudioSourceComponent>(test_support::record({{"manualVolumeControl", 1.0}}));
    e->add(s.get());
    s->play("tone");
    play(30);
    const Loudness right = measure(mixed, 2048, framesMixed(), 44100);

    e->get<TransformComponent>()->localPositionFromValues(-10, 0);
    std::size_t from = framesMixed();
    play(40);  // over the end of the first pass, at 1 s
    const Loudness left = measure(mixed, from + 2048, framesMixed(), 44100);
    int quietest = 32767;  // the loudest sample of the quietest hundredth of a second
    for (std::size_t f = from + 2048; f + 441 <= framesMixed(); f += 441)
        quietest = std::min(quietest, measure(mixed, f, f + 441, 44100).maxAbs);

    s->set_muted(true);
    from = framesMixed();
    play(20);
    const Loudness muted = measure(mixed, from + 2048, framesMixed(), 44100);

    game.timeAdjustment = 0.3;  // slow motion: half the pitch
    s->set_muted(false);
    play(200);  // the pitch eases down over 168 frames
    from = framesMixed();
    play(30);
    const Loudness slow = measure(mixed, from, framesMixed(), 44100);

    const std::filesystem::path out = std::filesystem::path(AUDIO_OUTPUT_DIR) / "rendered.wav";
    std::filesystem::create_directories(out.parent_path());
    std::ofstream(out, std::ios::binary) << test_support::wavFile(16, 2, 44100, {mixed.begin(), mixed.end()});

    EXPECT_GT(right.right, 4 * right.left) << right.left << " " << right.right;
    EXPECT_GT(right.right, 5000);
    EXPECT_GT(left.left, 4 * left.right) << left.left << " " << left.right;
    EXPECT_NEAR(right.hz, 440, 5);
    EXPECT_NEAR(left.hz, 440, 5);
    EXPECT_GT(quietest, 20000);  // the repeating clip runs on into its next pass without a break
    EXPECT_LE(muted.maxAbs, 1);  // the mixer's dither, no more
    EXPECT_NEAR(slow.hz, 220, 5);
}

}  // namespace
}  // namespace audiotest
