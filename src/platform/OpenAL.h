// The OpenAL binding: the one output device with its context, and the calls the engine's
// sound classes make on buffers and sources.
//
// The program opens its device at start-up (platform::Application holds one `AudioDevice`).
// When no device opens (no sound card, no driver) one trace line says so and there is no
// context: the sound classes then make no OpenAL objects and the game runs silent. Headless
// runs select the library's null output (ALSOFT_DRIVERS=null); tests that listen to what was
// mixed open a loopback device, which mixes into memory only when asked (`render`).
//
// Every OpenAL call of the engine goes through the functions of `al`, and each counts itself
// in `al::calls()`, so a test or benchmark can see how many a frame makes. Object names are
// plain integers, 0 for none. Names belong to the context they were made in: `al::context()`
// tells contexts apart, so an object is never deleted in a context that did not make it.
#pragma once

#include <AL/alc.h>

#include <cstdint>
#include <string>

namespace platform {

class AudioDevice {
public:
    enum class Kind {
        Output,    // the system's default output
        Loopback,  // mixes 16-bit stereo into memory on `render`
    };
    // Opens the device and makes a new context on it current. At most one device is open at a
    // time. A device that does not open leaves `isOpen()` false, after one trace line.
    explicit AudioDevice(Kind kind = Kind::Output, int sampleRate = 44100);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool isOpen() const { return context_ != nullptr; }
    int sampleRate() const { return sampleRate_; }
    // Loopback only: mixes the next `frames` stereo frames (2 × frames samples) into `out`.
    void render(std::int16_t* out, int frames);

private:
    void fail(const std::string& why);

    Kind kind_;
    int sampleRate_;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
};

namespace al {

// Calls made through this binding so far.
std::uint64_t calls();
// The current context: a number unique to each context opened in this run, 0 when none is.
std::uint64_t context();

// The buffer format for PCM of `channels` (1 or 2) and `bitsPerSample` (8 or 16); 0 for any
// other combination.
int bufferFormat(int channels, int bitsPerSample);
unsigned genBuffer();
void bufferData(unsigned buffer, int format, const void* data, int bytes, int sampleRate);
void deleteBuffer(unsigned buffer);

unsigned genSource();
void deleteSource(unsigned source);
void setBuffer(unsigned source, unsigned buffer);
void setGain(unsigned source, float gain);
float gain(unsigned source);
void setPitch(unsigned source, float pitch);
void setPosition(unsigned source, float x, float y, float z);
void setLooping(unsigned source, bool looping);
bool looping(unsigned source);
// The play position in seconds.
float secOffset(unsigned source);
void setSecOffset(unsigned source, float seconds);
void play(unsigned source);
void pause(unsigned source);
void stop(unsigned source);
void rewind(unsigned source);

}  // namespace al
}  // namespace platform
