/*
 * Holds an entity's request for a clip and, once the clip has started, the source that plays it.
 * `play` only notes the name and raises `playMe`; the audio system later picks a variant, hands it
 * to `clipStarted` and fills in `sound`. From then on restarting, muting and enabling act directly
 * on that source.
 */
#include "engine/audio/AudioSourceComponent.h"

#include "engine/audio/Package.h"

namespace tarnwick::engine::audio {

using runtime::Value;

QUENDREL_DEFINE_CLASS(AudioSourceComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<AudioSourceComponent>& b) {
                          QUENDREL_FIELDS(b, autoPlay, _muted, manualVolumeControl, clipDefinition, clip, sound, playMe, shouldTriggerAIEvent, loopsLeft);
                          QUENDREL_METHODS(b, play, restart, stop);
                          QUENDREL_PROPERTY(b, muted);
                          QUENDREL_METHOD(b, set_enabled);
                          b.constructor(componentConstructor<AudioSourceComponent>());
                      })

QUENDREL_DEFINE_CLASS(AudioListenerComponent, &Component::staticClass(), [](runtime::ClassBuilder<AudioListenerComponent>& b) {
                          QUENDREL_FIELD(b, volume);
                          b.constructor(componentConstructor<AudioListenerComponent>());
                      })

void AudioSourceComponent::constructed() {
    Component::constructed();
    if (!autoPlay.empty()) play(autoPlay);
}

bool AudioSourceComponent::play(const std::string& clipName) {
    // Must come first, since `stop` clears `clip` and `playMe` and would wipe out the new request.
    // A request still waiting is simply overwritten, so the last name asked for wins.
    stop();
    clip = Value(clipName);
    playMe = true;
    return true;
}

void AudioSourceComponent::restart() {
    if (!sound) return;
    // `AudioSource::play` ignores a source that is already playing, so that one is sought back
    // instead.
    if (sound->playing)
        sound->set_currentTime(0);
    else
        sound->play();
}

void AudioSourceComponent::stop() {
    if (!sound) return;
    sound->stop();
    sound->dispose();
    sound = nullptr;
    playMe = false;
    clipDefinition = Value();
    clip = Value("");
}

bool AudioSourceComponent::get_muted() { return _muted; }

bool AudioSourceComponent::set_muted(bool value) {
    if (value == _muted) return value;
    _muted = value;
    // The audio system passes over muted components, so the silence has to be written here.
    // Unmuting writes nothing: the system's next update sets the gain again.
    if (value && sound) sound->set_gain(0);
    return value;
}

bool AudioSourceComponent::set_enabled(bool value) {
    if (value == _enabled) return value;
    _enabled = value;
    if (!sound) return value;
    if (!value && sound->playing) sound->stop();
    // This also replays a sound that had ended by itself before the component was disabled.
    if (value && !sound->playing) sound->play();
    return value;
}

std::string AudioSourceComponent::toString() const { return "Audio Source (c: " + runtime::toString(clip) + ")"; }

void AudioSourceComponent::clipStarted(const Value& definition) {
    clipDefinition = definition;
    const auto number = [&](std::string_view key) { return runtime::toNumber(runtime::getField(definition, key)); };
    // The values are copied, so a change to the definition shows only at the clip's next start.
    // Only a boolean true makes a clip ambient.
    settings_ = {number("minDistance"), number("maxDistance"), number("volume"),
                 runtime::getField(definition, "ambient") == Value(true)};
}

}  // namespace tarnwick::engine::audio
