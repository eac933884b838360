// One playing voice: an OpenAL source on one AudioBuffer, with gain, pitch, a one-number
// stereo pan, looping, a play position in milliseconds and a software timer that knows when
// the sound has ended or must repeat.
//
// OpenAL is never polled for the end of a sound: `timer` counts the milliseconds left in the
// current pass, and `updateTimer` takes off the real time that passed, times the pitch (the
// device plays in real time at the source's pitch, whatever the game's slow motion). The
// part of a millisecond left over is kept for the next call, so the timer stays in step
// with the device over any number of passes. A source made with `loops` not 0 has OpenAL's
// looping flag set, so the device runs on into the next pass while the timer catches up (the
// pass end sets the position the device already has); the flag is cleared before the last
// pass.
//
// Gain, pitch, pan and looping are written to OpenAL only when they change, so the audio
// system may set them every frame for nothing. Without an OpenAL context (or without a
// buffer) no OpenAL source is made (`id` 0) and no OpenAL call is made; the timer still runs.
// Times are milliseconds, counted from `offset` into the buffer.
#pragma once

#include <optional>

#include "engine/audio/AudioBuffer.h"

namespace tarnwick::engine::audio {

class AudioSource : public runtime::Object {
    QUENDREL_CLASS(AudioSource)
public:
    // Attaches to `buffer` when it is not null. A `length` neither null nor 0 fixes the length;
    // a `loops` not 0 sets looping: 0 plays once, N > 0 N passes, a negative count for ever.
    explicit AudioSource(runtime::Ref<AudioBuffer> buffer, int offset = 0, std::optional<int> length = {},
                         int loops = 0);
    ~AudioSource() override;  // disposes

    // Deletes the OpenAL source and lets go of the buffer's OpenAL buffer; not played again.
    virtual void dispose();
    // Makes the OpenAL source (and the buffer's OpenAL buffer on first need).
    virtual void init();
    // From the beginning, with a fresh timer; nothing while playing.
    virtual void play();
    virtual void pause();  // the timer keeps its value
    virtual void stop();
    // `dt`: real seconds since the last call.
    virtual void updateTimer(double dt);
    // The end of a pass: the next pass, or the end of the sound (then `onComplete`).
    virtual void timer_onRun();

    virtual int get_currentTime();
    // Seeks (from a rewind); the source plays on when it was playing.
    virtual int set_currentTime(int ms);
    // Reads OpenAL's value back.
    virtual double get_gain();
    virtual double set_gain(double value);
    virtual double get_pan();
    // -1 full left, 0 centre, +1 full right: a position on a half circle around the listener.
    virtual double set_pan(double value);
    virtual double get_pitch();
    virtual double set_pitch(double value);
    // Reads OpenAL's flag back.
    virtual bool get_looping();
    virtual bool set_looping(bool value);
    // A fixed length, else the buffer's duration less `offset`.
    virtual int get_length();
    virtual int set_length(int value);

    runtime::Value onComplete;  // a function without arguments, or null
    runtime::Ref<AudioBuffer> buffer;
    double _gain = 1.0;
    std::optional<int> _length;  // nothing: computed from the buffer
    double _pan = 0.0;
    double _pitch = 1.0;
    bool playing = false;  // started and not stopped, paused or ended
    bool _looping = false;
    int loops = 0;   // passes still to begin after this one; negative: without end
    int offset = 0;  // ms into the buffer where the playable part starts
    unsigned id = 0;  // the OpenAL source, 0 when none was made
    int timer = 0;    // ms of sound left in this pass

private:
    // An OpenAL source of the context now current: OpenAL calls go to it.
    bool live() const;

    double timerFraction_ = 0;  // ms not yet taken off `timer`, below 1
    std::uint64_t context_ = 0;  // the context `id` belongs to
    bool attached_ = false;      // to `buffer`
};

}  // namespace tarnwick::engine::audio
