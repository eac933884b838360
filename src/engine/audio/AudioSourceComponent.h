// Makes an entity sound: gameplay asks it to `play` a clip by name, and the audio system
// starts the clip on its next update, placed by the entity's distance and side from the
// listener (AudioSystem.h).
//
// States: idle (no `sound`, no request), requested (`playMe`: the clip waits for the audio
// system; a clip not known or not loaded yet stays requested), playing (`sound` started), and
// back to idle through `stop`. A sound that ends by itself stays in `sound`, not playing,
// until the next `stop` or `play`; `restart` plays it again.
#pragma once

#include <string>

#include "ecs/Component.h"
#include "engine/audio/AudioSource.h"

namespace tarnwick::engine::audio {

class AudioSourceComponent : public Component {
    QUENDREL_CLASS(AudioSourceComponent)
public:
    // The settings of `clipDefinition` a frame needs, read once when the clip starts.
    struct ClipSettings {
        double minDistance = 0;
        double maxDistance = 10;
        double volume = 1;
        bool ambient = false;
    };

    AudioSourceComponent() = default;

    // Stops what plays, then asks for `clipName` on the audio system's next update. True.
    virtual bool play(const std::string& clipName);
    // A playing sound goes back to its start (its timer runs on over the interrupted pass);
    // one that ended plays again from the start.
    virtual void restart();
    // Stops and releases the sound and clears the request; without a sound nothing happens,
    // so a request not yet served stays.
    virtual void stop();
    virtual bool get_muted();
    // Muting silences the sound at once; a muted source is not updated.
    virtual bool set_muted(bool value);
    // Disabling stops a playing sound; enabling plays a sound that is not playing, from its start.
    bool set_enabled(bool value) override;
    std::string toString() const override;  // "Audio Source (c: " clip ")"

    // For the audio system: the clip starts with `definition` (a variant of the clip).
    void clipStarted(const runtime::Value& definition);
    const ClipSettings& settings() const { return settings_; }

    std::string autoPlay;  // a clip to play as soon as the component is built; "" plays nothing
    bool _muted = false;
    // -1: the volume follows the distance to the listener; any other value replaces the
    // distance factor (and there is no cut-off), so music can be faded by tweening it.
    double manualVolumeControl = -1.0;
    runtime::Value clipDefinition;  // the variant now playing, or null
    runtime::Value clip;            // the clip asked for or playing: null at first, "" after stop
    runtime::Ref<AudioSource> sound;
    bool playMe = false;  // a request the audio system has not served yet
    // Set by the audio system at every start; the AI's hearing handles the sound while it is
    // true and clears it.
    bool shouldTriggerAIEvent = false;
    int loopsLeft = 0;  // data may set it; nothing reads it

protected:
    void constructed() override;

private:
    ClipSettings settings_;
};

// The ears of the scene: the audio system measures distance and side from the first entity
// that has one. `volume` is the master gain of everything it hears.
class AudioListenerComponent : public Component {
    QUENDREL_CLASS(AudioListenerComponent)
public:
    AudioListenerComponent() = default;
    std::string toString() const override { return "Audio Listener"; }

    double volume = 1.0;
};

}  // namespace tarnwick::engine::audio
