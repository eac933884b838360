// Buffers and sources: lengths, passes and their timer, and the OpenAL calls they make.
#include <AL/al.h>

#include <cmath>

#include "AudioFixture.h"

namespace audiotest {
namespace {

using platform::AudioDevice;
namespace al = platform::al;

// A source counting its completions.
struct Voice {
    explicit Voice(Ref<AudioBuffer> b, int offset = 0, int loops = 0)
        : source(runtime::make<AudioSource>(std::move(b), offset, std::nullopt, loops)) {
        source->onComplete = Value(runtime::make<runtime::NativeFunction>([this](runtime::Args) {
            ++completions;
            return Value();
        }));
    }
    Ref<AudioSource> source;
    int completions = 0;
};

TEST(AudioSource, LengthComesFromTheBufferLessTheOffset) {
    const Ref<AudioBuffer> second = silence(1000);
    ASSERT_EQ(second->data.size(), 176400u);
    EXPECT_EQ(runtime::make<AudioSource>(second)->get_length(), 1000);
    EXPECT_EQ(runtime::make<AudioSource>(second, 200)->get_length(), 800);
    EXPECT_EQ(runtime::make<AudioSource>(second, 0, 250)->get_length(), 250);
    EXPECT_EQ(runtime::make<AudioSource>(second, 0, 0)->get_length(), 1000);  // 0 is no length
    second->dispose();
    EXPECT_EQ(runtime::make<AudioSource>(second)->get_length(), 1000);  // a source still playing keeps it
    EXPECT_EQ(runtime::make<AudioSource>(nullptr)->get_length(), 0);
}

TEST(AudioSource, PassesFollowTheirLoopsAndPitch) {
    struct Case {
        double pitch;
        int loops;
        int updates;  // of 0.1 s
        bool playing;
        int completions;
    } cases[] = {
        {1.0, 0, 9, true, 0},  {1.0, 0, 10, false, 1}, {1.0, 0, 30, false, 1}, {0.5, 0, 19, true, 0},
        {0.5, 0, 20, false, 1}, {1.0, 1, 10, false, 1}, {1.0, 3, 29, true, 0},  {1.0, 3, 30, false, 1},
        {1.0, -1, 1000, true, 0},
    };
    for (const Case& c : cases) {
        Voice v(silence(1000), 0, c.loops);
        v.source->set_pitch(c.pitch);
        v.source->play();
        for (int i = 0; i < c.updates; ++i) v.source->updateTimer(0.1);
        EXPECT_EQ(v.source->playing, c.playing) << c.pitch << " " << c.loops << " " << c.updates;
        EXPECT_EQ(v.completions, c.completions) << c.pitch << " " << c.loops << " " << c.updates;
    }
    // Three passes: the looping flag goes at the start of the third.
    Voice v(silence(1000), 0, 3);
    v.source->play();
    EXPECT_TRUE(v.source->_looping);
    for (int i = 0; i < 10; ++i) v.source->updateTimer(0.1);
    EXPECT_TRUE(v.source->_looping);
    for (int i = 0; i < 10; ++i) v.source->updateTimer(0.1);
    EXPECT_FALSE(v.source->_looping);
    EXPECT_TRUE(v.source->playing);
}

// The timer counts the fractions of a millisecond a frame leaves, so a pass ends when the
// device has played it, whatever the frame time and the pitch; taking whole milliseconds
// off per update, frames of 16.7 ms would end a 1000 ms pass on the 63rd update, 50 ms after
// the device, and cut an endless sound back by as much at every pass end.
TEST(AudioSource, APassEndsWhenItsTimeAtThePitchHasPassed) {
    struct Case {
        double dt;
        double pitch;
        int lastUpdatePlaying;  // of a one-pass 1000 ms sound; the next update ends it
    } cases[] = {
        {0.0167, 1.0, 59},    // 60 × 16.7 = 1002
        {0.016, 1.0, 62},     // whole milliseconds: 63 × 16 = 1008
        {0.017, 0.5, 117},    // 118 × 8.5 = 1003, as under the tactical pause
        {0.0005, 1.0, 1999},  // below a millisecond a frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dt << " s at pitch " << c.pitch);
        Voice v(silence(1000));
        v.source->set_pitch(c.pitch);
        v.source->play();
        for (int i = 0; i < c.lastUpdatePlaying; ++i) v.source->updateTimer(c.dt);
        EXPECT_TRUE(v.source->playing);
        v.source->updateTimer(c.dt);
        EXPECT_FALSE(v.source->playing);
        EXPECT_EQ(v.completions, 1);
    }
}

class OpenALSourceTest : public testing::Test {
protected:
    AudioDevice device{AudioDevice::Kind::Loopback};
    Ref<AudioBuffer> buffer = silence(1000);
};

TEST_F(OpenALSourceTest, PropertiesGoToOpenALOnlyWhenTheyChange) {
    ASSERT_TRUE(device.isOpen());
    auto s = runtime::make<AudioSource>(buffer);
    ASSERT_NE(s->id, 0u);
    ASSERT_NE(buffer->id, 0u);
    struct Case {
        const char* what;
        std::function<void()> write;
        std::uint64_t calls;
    } cases[] = {
        {"gain 1 on a new source", [&] { s->set_gain(1.0); }, 0},
        {"gain 0.5 twice", [&] { s->set_gain(0.5), s->set_gain(0.5); }, 1},
        {"pitch 0.5 twice", [&] { s->set_pitch(0.5), s->set_pitch(0.5); }, 1},
        {"pan 0 on a new source", [&] { s->set_pan(0); }, 0},
        {"pan 1 twice", [&] { s->set_pan(1), s->set_pan(1); }, 1},
        {"looping twice", [&] { s->set_looping(true), s->set_looping(true); }, 1},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = al::calls();
        c.write();
        EXPECT_EQ(al::calls() - before, c.calls) << c.what;
    }
    alSourcef(s->id, AL_GAIN, 0.25f);
    EXPECT_DOUBLE_EQ(s->get_gain(), 0.25);  // read back from OpenAL
    EXPECT_TRUE(s->get_looping());
}

TEST_F(OpenALSourceTest, ThePanIsAPlaceOnAHalfCircle) {
    auto s = runtime::make<AudioSource>(buffer);
    struct Case {
        double pan;
        float x, z;
    } cases[] = {{1, 1, 0}, {0, 0, 1}, {-1, -1, 0}, {0.5f, std::cos(-0.5f * 1.5707f), std::sin(1.5f * 1.5707f)}};
    for (const Case& c : cases) {
        s->set_pan(c.pan);
        ALfloat x = 9, y = 9, z = 9;
        alGetSource3f(s->id, AL_POSITION, &x, &y, &z);
        EXPECT_NEAR(x, c.x, 1e-3) << c.pan;
        EXPECT_NEAR(y, 0, 1e-6) << c.pan;
        EXPECT_NEAR(z, c.z, 1e-3) << c.pan;
    }
}

TEST_F(OpenALSourceTest, TheOffsetIsWherePlayingStarts) {
    auto s = runtime::make<AudioSource>(buffer, 200);
    s->play();
    ALfloat seconds = 0;
    alGetSourcef(s->id, AL_SEC_OFFSET, &seconds);
    EXPECT_NEAR(seconds, 0.2, 1e-3);
    EXPECT_EQ(s->get_currentTime(), 0);
    std::vector<std::int16_t> mix(2 * 4410);
    device.render(mix.data(), 4410);
    EXPECT_NEAR(s->get_currentTime(), 100, 2);
}

// A pass that ends part of a frame late starts the next one at the part already played, and
// the next pass is timed for the whole length.
TEST_F(OpenALSourceTest, ANewPassStartsAtTheOvershootAndIsTimedForTheWholeLength) {
    for (int loops : {-1, 2}) {
        SCOPED_TRACE("loops " + std::to_string(loops));
        auto s = runtime::make<AudioSource>(buffer, 0, std::nullopt, loops);
        s->play();
        for (int i = 0; i < 4; ++i) s->updateTimer(0.3);  // 1200 ms of a 1000 ms sound
        EXPECT_TRUE(s->playing);
        EXPECT_EQ(s->timer, 1000);
        EXPECT_NEAR(s->get_currentTime(), 200, 2);
        s->updateTimer(0.5);
        EXPECT_EQ(s->timer, 500);
        s->stop();
    }
}

TEST_F(OpenALSourceTest, BuffersAreSharedAndDeletedOnceUnusedAfterDispose) {
    auto a = runtime::make<AudioSource>(buffer);
    auto b = runtime::make<AudioSource>(buffer);
    const unsigned name = buffer->id;
    ALint attached = 0;
    alGetSourcei(b->id, AL_BUFFER, &attached);
    EXPECT_EQ(static_cast<unsigned>(attached), name);  // one OpenAL buffer for both
    buffer->dispose();
    EXPECT_TRUE(alIsBuffer(name));
    a->dispose();
    EXPECT_TRUE(alIsBuffer(name));
    b = nullptr;  // a source let go of disposes itself
    EXPECT_FALSE(alIsBuffer(name));
    EXPECT_EQ(buffer->id, 0u);
    EXPECT_FALSE(alIsSource(a->id));
}

// Once OpenAL holds the samples the buffer lets go of its own copy; the length stays, and a
// second source plays from the same OpenAL buffer all the same.
TEST_F(OpenALSourceTest, TheSamplesLiveInOpenALAloneOnceUploaded) {
    const std::size_t bytes = buffer->byteLength();
    ASSERT_GT(bytes, 0u);
    auto a = runtime::make<AudioSource>(buffer);
    EXPECT_NE(buffer->id, 0u);
    EXPECT_EQ(buffer->data.capacity(), 0u) << "the samples' memory is freed";
    EXPECT_EQ(buffer->byteLength(), bytes);
    auto b = runtime::make<AudioSource>(buffer, 200);
    EXPECT_EQ(b->get_length(), 800);
    ALint size = 0;
    alGetBufferi(buffer->id, AL_SIZE, &size);
    EXPECT_EQ(static_cast<std::size_t>(size), bytes) << "OpenAL has every sample";
    buffer->dispose();
    EXPECT_EQ(buffer->byteLength(), bytes) << "disposed after the upload: the count stays";
}

TEST(AudioSourceWithoutContext, MakesNoOpenALObjectsAndStillTimes) {
    ASSERT_EQ(al::context(), 0u);
    const std::uint64_t before = al::calls();
    Voice v(silence(500));
    v.source->set_gain(0.3);
    v.source->set_pan(1);
    v.source->play();
    for (int i = 0; i < 5; ++i) v.source->updateTimer(0.1);
    v.source->dispose();
    EXPECT_EQ(v.source->id, 0u);
    EXPECT_EQ(v.source->buffer->id, 0u);
    EXPECT_EQ(v.completions, 1);
    EXPECT_DOUBLE_EQ(v.source->get_gain(), 0.3);
    EXPECT_EQ(al::calls(), before);
}

}  // namespace
}  // namespace audiotest
