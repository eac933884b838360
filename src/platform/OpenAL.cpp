/*
 * Opens an OpenAL device with one context on it and passes the engine's sound calls through to the
 * library, counting each. The AudioDevice constructor takes the default output or a loopback
 * device, makes a context current and gives it a number; the destructor undoes this in reverse.
 * The buffer and source functions take no device: they act on whichever context is current, so
 * they rely on an AudioDevice being open. The device state they share is kept in file-level
 * variables, which is why a second device can't be open beside the first.
 */
#include "platform/OpenAL.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "runtime/Assert.h"
#include "runtime/Trace.h"

namespace platform {
namespace {

std::uint64_t gCalls = 0;
std::uint64_t gContext = 0;  // of the open device, 0 when none
// Grows by one for each context opened and is not reset on close. The first device gets 1, closing
// it puts gContext back to 0, and the next device gets 2, so a number kept from the first never
// matches the second.
std::uint64_t gLastContext = 0;
bool gDeviceOpen = false;

LPALCLOOPBACKOPENDEVICESOFT gLoopbackOpen = nullptr;
LPALCRENDERSAMPLESSOFT gRender = nullptr;

// The loopback entry points, looked up once; false when the library lacks the extension.
bool findLoopback() {
    if (gLoopbackOpen && gRender) return true;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    gLoopbackOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    gRender = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    return gLoopbackOpen && gRender;
}

}  // namespace

AudioDevice::AudioDevice(Kind kind, int sampleRate) : kind_(kind), sampleRate_(sampleRate) {
    QUENDREL_ASSERT(!gDeviceOpen, "one audio device at a time");
    if (kind == Kind::Loopback && !findLoopback()) {
        fail("the OpenAL library has no loopback device");
        return;
    }
    device_ = kind == Kind::Loopback ? gLoopbackOpen(nullptr) : alcOpenDevice(nullptr);
    if (!device_) {
        fail("no device");
        return;
    }
    // Key and value pairs ended by 0. A loopback device has no hardware format to follow, so
    // channels, sample type and rate are all given; the default output gets null instead and
    // leaves the format to the library.
    const ALCint loopback[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                               ALC_FREQUENCY, sampleRate, 0};
    context_ = alcCreateContext(device_, kind == Kind::Loopback ? loopback : nullptr);
    // A context that was made but can't become current is destroyed before the device closes,
    // since alcCloseDevice refuses a device that still has contexts. Both pointers end null, so
    // isOpen() is false and the destructor has nothing to undo.
    if (!context_ || !alcMakeContextCurrent(context_)) {
        if (context_) alcDestroyContext(context_);
        context_ = nullptr;
        alcCloseDevice(device_);
        device_ = nullptr;
        fail("no context");
        return;
    }
    gDeviceOpen = true;
    gContext = ++gLastContext;
}

AudioDevice::~AudioDevice() {
    if (!context_) return;
    // The context stops being current first, because a current context must not be destroyed; the
    // device goes last.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
    gDeviceOpen = false;
    gContext = 0;
}

void AudioDevice::fail(const std::string& why) {
    TRACE("No audio output could be opened (" + why + "): the game runs without sound");
}

void AudioDevice::render(std::int16_t* out, int frames) {
    QUENDREL_ASSERT(kind_ == Kind::Loopback && context_, "rendering needs an open loopback device");
    // gRender is set by now: a loopback context exists only after findLoopback succeeded.
    gRender(device_, out, frames);
}

namespace al {

std::uint64_t calls() { return gCalls; }
std::uint64_t context() { return gContext; }

int bufferFormat(int channels, int bitsPerSample) {
    if (channels == 1 && bitsPerSample == 8) return AL_FORMAT_MONO8;
    if (channels == 1 && bitsPerSample == 16) return AL_FORMAT_MONO16;
    if (channels == 2 && bitsPerSample == 8) return AL_FORMAT_STEREO8;
    if (channels == 2 && bitsPerSample == 16) return AL_FORMAT_STEREO16;
    return 0;
}

unsigned genBuffer() {
    // Starts at 0, so that a failed alGenBuffers returns the number that stands for no buffer.
    ALuint name = 0;
    ++gCalls;
    alGenBuffers(1, &name);
    return name;
}
void bufferData(unsigned buffer, int format, const void* data, int bytes, int sampleRate) {
    ++gCalls;
    alBufferData(buffer, format, data, bytes, sampleRate);
}
void deleteBuffer(unsigned buffer) {
    ++gCalls;
    alDeleteBuffers(1, &buffer);
}

unsigned genSource() {
    ALuint name = 0;
    ++gCalls;
    alGenSources(1, &name);
    return name;
}
void deleteSource(unsigned source) {
    ++gCalls;
    alDeleteSources(1, &source);
}
void setBuffer(unsigned source, unsigned buffer) {
    ++gCalls;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
}
void setGain(unsigned source, float gain) {
    ++gCalls;
    alSourcef(source, AL_GAIN, gain);
}
float gain(unsigned source) {
    ALfloat g = 0;
    ++gCalls;
    alGetSourcef(source, AL_GAIN, &g);
    return g;
}
void setPitch(unsigned source, float pitch) {
    ++gCalls;
    alSourcef(source, AL_PITCH, pitch);
}
void setPosition(unsigned source, float x, float y, float z) {
    ++gCalls;
    alSource3f(source, AL_POSITION, x, y, z);
}
void setLooping(unsigned source, bool looping) {
    ++gCalls;
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}
bool looping(unsigned source) {
    ALint v = 0;
    ++gCalls;
    alGetSourcei(source, AL_LOOPING, &v);
    return v == 1;
}
float secOffset(unsigned source) {
    ALfloat s = 0;
    ++gCalls;
    alGetSourcef(source, AL_SEC_OFFSET, &s);
    return s;
}
void setSecOffset(unsigned source, float seconds) {
    ++gCalls;
    alSourcef(source, AL_SEC_OFFSET, seconds);
}
void play(unsigned source) {
    ++gCalls;
    alSourcePlay(source);
}
void pause(unsigned source) {
    ++gCalls;
    alSourcePause(source);
}
void stop(unsigned source) {
    ++gCalls;
    alSourceStop(source);
}
void rewind(unsigned source) {
    ++gCalls;
    alSourceRewind(source);
}

}  // namespace al
}  // namespace platform
