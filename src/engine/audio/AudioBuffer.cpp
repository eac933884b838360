/*
 * Wraps decoded samples in shared buffers and hands them to OpenAL when the first source attaches.
 * Both factories funnel the decoder's result through one helper, which passes a failure on as
 * null. Sources are counted on attach and detach, and the OpenAL buffer is deleted only once the
 * buffer is disposed and that count is zero, so disposal and the last detach may come in either
 * order.
 */
#include "engine/audio/AudioBuffer.h"

#include "engine/audio/Package.h"
#include "platform/AudioDecoder.h"
#include "platform/OpenAL.h"

namespace tarnwick::engine::audio {

namespace al = platform::al;

QUENDREL_DEFINE_CLASS(AudioBuffer, nullptr,
                      [](runtime::ClassBuilder<AudioBuffer>& b) {
                          QUENDREL_FIELDS(b, bitsPerSample, channels);
                          b.field("id", [](AudioBuffer& a) { return runtime::Value(static_cast<int>(a.id)); });
                          QUENDREL_FIELD(b, sampleRate);
                          QUENDREL_METHOD(b, dispose);
                          b.constructor([](runtime::Args) { return runtime::make<AudioBuffer>(); });
                      })

namespace {

runtime::Ref<AudioBuffer> bufferOf(std::optional<platform::DecodedAudio> decoded) {
    if (!decoded) return nullptr;
    auto buffer = runtime::make<AudioBuffer>();
    buffer->bitsPerSample = decoded->bitsPerSample;
    buffer->channels = decoded->channels;
    buffer->sampleRate = decoded->sampleRate;
    buffer->data = std::move(decoded->data);
    return buffer;
}

}  // namespace

AudioBuffer::~AudioBuffer() {
    QUENDREL_ASSERT(sources_ == 0, "attached sources hold their buffer");
    disposed_ = true;
    deleteIfUnused();
}

runtime::Ref<AudioBuffer> AudioBuffer::fromFile(std::string_view path) {
    return bufferOf(platform::decodeAudioFile(path));
}

runtime::Ref<AudioBuffer> AudioBuffer::fromBytes(std::string_view bytes) {
    return bufferOf(platform::decodeAudio(bytes, "(sound bytes)"));
}

void AudioBuffer::dispose() {
    // Only while the samples are still here: after an upload or an earlier dispose `data` is
    // empty, and its size would overwrite the kept length with 0.
    if (!disposed_ && id == 0) keptLength_ = data.size();
    disposed_ = true;
    std::vector<std::uint8_t>().swap(data);  // `= {}` would keep the capacity
    deleteIfUnused();
}

unsigned AudioBuffer::attachSource() {
    if (al::context() == 0) return 0;
    if (id == 0) {
        id = al::genBuffer();
        context_ = al::context();
        al::bufferData(id, al::bufferFormat(channels, bitsPerSample), data.data(), static_cast<int>(data.size()),
                       sampleRate);
        // Without a name the samples stay, so the next attach can try again.
        if (id != 0) {
            keptLength_ = data.size();
            std::vector<std::uint8_t>().swap(data);
        }
    }
    ++sources_;
    return id;
}

void AudioBuffer::detachSource() {
    if (sources_ > 0) --sources_;
    deleteIfUnused();
}

void AudioBuffer::deleteIfUnused() {
    if (!disposed_ || sources_ > 0 || id == 0) return;
    // A name from another context is only forgotten: in the current one the same number may belong
    // to a different buffer.
    if (context_ == al::context()) al::deleteBuffer(id);
    id = 0;
}

}  // namespace tarnwick::engine::audio
