/*
 * Plays one buffer through an OpenAL source and keeps its own count of the time left, so the end
 * of a pass is found without asking the device. Construction attaches the buffer and makes the
 * source; `play` seeks to the start, fills the timer and uses up one pass. After that
 * `updateTimer` must be called regularly: when the timer runs out it calls `timer_onRun`, which
 * begins another pass or ends the sound. Setters keep their value in a field as well, so they work
 * with no OpenAL source.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Package.h"
#include "platform/OpenAL.h"
#include "runtime/SafeCall.h"

namespace tarnwick::engine::audio {

namespace al = platform::al;
using runtime::Value;

QUENDREL_DEFINE_CLASS(AudioSource, nullptr,
                      [](runtime::ClassBuilder<AudioSource>& b) {
                          using T = AudioSource;
                          QUENDREL_FIELDS(b, onComplete, buffer, _gain);
                          b.field(
                              "_length", [](T& s) { return s._length ? Value(*s._length) : Value(); },
                              [](T& s, const Value& v) {
                                  s._length = v.isNull() ? std::nullopt : std::optional<int>(runtime::fromValue<int>(v));
                              });
                          QUENDREL_FIELDS(b, _pan, _pitch, playing, _looping, loops, offset);
                          b.field("id", [](T& s) { return Value(static_cast<int>(s.id)); });
                          QUENDREL_FIELD(b, timer);
                          QUENDREL_METHODS(b, dispose, init, play, pause, stop, updateTimer, timer_onRun);
                          QUENDREL_PROPERTY(b, currentTime);
                          QUENDREL_PROPERTY(b, gain);
                          QUENDREL_PROPERTY(b, pan);
                          QUENDREL_PROPERTY(b, pitch);
                          QUENDREL_PROPERTY(b, looping);
                          QUENDREL_PROPERTY(b, length);
                          b.constructor([](runtime::Args a) {
                              const Value length = runtime::argAt(a, 2);
                              return runtime::make<AudioSource>(
                                  runtime::fromValue<runtime::Ref<AudioBuffer>>(runtime::argAt(a, 0)),
                                  runtime::fromValue<int>(runtime::argAt(a, 1)),
                                  length.isNull() ? std::nullopt : std::optional<int>(runtime::fromValue<int>(length)),
                                  runtime::fromValue<int>(runtime::argAt(a, 3)));
                          });
                      })

namespace {
// The quarter turn of the pan's half circle, as the pan has always used it.
constexpr double kQuarterTurn = 1.5707;
}  // namespace

AudioSource::AudioSource(runtime::Ref<AudioBuffer> b, int off, std::optional<int> length, int loopCount)
    : buffer(std::move(b)), offset(off) {
    if (length && *length != 0) _length = length;
    loops = loopCount;
    // The source must exist before the looping flag is set: `set_looping` writes to OpenAL only
    // when there is a live source, and a repeated call with the same value does nothing.
    if (buffer) init();
    if (loops != 0) set_looping(true);
}

AudioSource::~AudioSource() { dispose(); }

// Source names mean something only in the context that made them. After a change of context the
// OpenAL calls are skipped, while the fields and the timer go on working.
bool AudioSource::live() const { return id != 0 && context_ == al::context(); }

void AudioSource::init() {
    // The `attached_` check keeps a second call from counting this source twice in the buffer,
    // which would then never see its last detach.
    if (al::context() == 0 || !buffer || attached_) return;
    const unsigned bufferId = buffer->attachSource();
    attached_ = true;
    id = al::genSource();
    context_ = al::context();
    al::setBuffer(id, bufferId);
}

void AudioSource::dispose() {
    // The source goes before the detach, because the detach may delete the OpenAL buffer and
    // OpenAL refuses to delete one that a source still holds. A second dispose finds `id` 0 and
    // `attached_` false and does nothing.
    if (live()) al::deleteSource(id);
    id = 0;
    if (attached_) buffer->detachSource();
    attached_ = false;
}

void AudioSource::play() {
    if (playing) return;
    set_currentTime(0);  // before `playing` is set, so the source is started once, below
    playing = true;
    timer = get_length();
    timerFraction_ = 0;
    if (live()) al::play(id);
    // The count includes the pass that starts here. With `loops` 3, this leaves 2, the end of the
    // first pass leaves 1, the end of the second leaves 0, and the end of the third finds 0 and
    // finishes the sound.
    if (loops > 0) --loops;
}

// There is no resume: a later `play` seeks to 0 and refills the timer, so the sound begins again.
void AudioSource::pause() {
    playing = false;
    if (live()) al::pause(id);
}

void AudioSource::stop() {
    playing = false;
    if (live()) al::stop(id);
}

void AudioSource::updateTimer(double dt) {
    if (!playing) return;
    // A frame of 0.016 s at pitch 0.5 takes 8 ms off the timer, plus whatever fraction the last
    // call left.
    const double ms = dt * 1000.0 * _pitch + timerFraction_;
    // Written as a negation so that a NaN is turned away too.
    if (!(ms > 0)) return;
    // A sum of frame times that is a whole number of ms up to rounding counts as that number.
    const double whole = std::min(std::floor(ms + 1e-9), 1e9);
    // Rounding up may make `whole` slightly larger than `ms`, hence the floor at 0. The 1e9 cap
    // above keeps the cast below within the range of int.
    timerFraction_ = std::max(0.0, ms - whole);
    timer -= static_cast<int>(whole);
    if (timer <= 0) timer_onRun();
}

void AudioSource::timer_onRun() {
    const int overshoot = -timer;  // ms already played into the next pass
    if (loops == 0) {
        if (live()) al::stop(id);
        // Cleared before the callback, so that an `onComplete` which calls `play` on this source
        // is not turned away. Nothing here touches the source's state after the callback.
        playing = false;
        if (!onComplete.isNull()) runtime::callSafely(onComplete, {}, "AudioSource.onComplete");
        return;
    }
    // A negative count is never lowered, so it repeats without end.
    if (loops > 0 && --loops == 0) set_looping(false);
    set_currentTime(overshoot);
    timer = get_length();
}

int AudioSource::get_currentTime() {
    if (!live()) return 0;
    // The device counts from the start of the buffer, callers from `offset`. A rewound source with
    // an offset of 200 would give -200, which is raised to 0.
    return std::max(0, static_cast<int>(al::secOffset(id) * 1000.0f) - offset);
}

int AudioSource::set_currentTime(int ms) {
    if (!buffer || !live()) return ms;
    // The timer is not touched here; callers that start a new pass refill it themselves.
    al::rewind(id);
    al::setSecOffset(id, static_cast<float>((ms + offset) / 1000.0));
    if (playing) al::play(id);
    return ms;
}

double AudioSource::get_gain() {
    if (live()) _gain = al::gain(id);
    return _gain;
}

double AudioSource::set_gain(double value) {
    if (value == _gain) return value;
    if (live()) al::setGain(id, static_cast<float>(value));
    _gain = value;
    return value;
}

double AudioSource::get_pan() { return _pan; }

double AudioSource::set_pan(double p) {
    if (p == _pan) return p;
    // The position lies on a unit circle, so the pan changes the direction and hardly the
    // distance: -1 gives about (-1, 0, 0), 0 gives (0, 0, 1) and 1 gives (1, 0, 0).
    if (live())
        al::setPosition(id, static_cast<float>(std::cos((p - 1) * kQuarterTurn)), 0.0f,
                        static_cast<float>(std::sin((p + 1) * kQuarterTurn)));
    _pan = p;
    return p;
}

double AudioSource::get_pitch() { return _pitch; }

double AudioSource::set_pitch(double value) {
    if (value == _pitch) return value;
    if (live()) al::setPitch(id, static_cast<float>(value));
    _pitch = value;
    return value;
}

bool AudioSource::get_looping() {
    if (live()) _looping = al::looping(id);
    return _looping;
}

bool AudioSource::set_looping(bool value) {
    if (value == _looping) return value;
    if (live()) al::setLooping(id, value);
    _looping = value;
    return value;
}

int AudioSource::get_length() {
    // A fixed length is returned as it stands; `offset` is not taken off it.
    if (_length) return *_length;
    if (!buffer) return 0;
    const double frameBits = static_cast<double>(buffer->channels) * buffer->bitsPerSample;
    if (frameBits <= 0 || buffer->sampleRate <= 0) return -offset;
    // 176400 bytes of 16-bit stereo at 44100 Hz are 1411200 bits, at 32 bits a frame 44100 frames,
    // so 1 second: 1000 ms less `offset`. `byteLength` still answers after the samples have moved
    // to OpenAL.
    const double seconds = static_cast<double>(buffer->byteLength()) * 8.0 / frameBits / buffer->sampleRate;
    return static_cast<int>(seconds * 1000.0) - offset;
}

int AudioSource::set_length(int value) {
    // The running timer keeps its value; the new length counts from the next pass or `play`.
    _length = value;
    return value;
}

}  // namespace tarnwick::engine::audio
