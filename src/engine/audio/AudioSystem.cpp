/*
 * Serves the clip requests of sound components and keeps each playing sound placed around the
 * listener. An update first gathers what the nodes share: the listener, the clip tables, the eased
 * pitch and the real frame time. Each node then goes through `updateNode`, which starts a waiting
 * request and, in the same pass, sets the sound's gain and pan and advances its timer. A request
 * whose clip is unknown or not loaded stays raised and is tried again on the next update.
 */
#include "engine/audio/AudioSystem.h"

#include <cmath>

#include "ecs/core/Engine.h"
#include "ecs/core/NodeList.h"
#include "engine/audio/Package.h"
#include "engine/core/CoreClasses.h"
#include "engine/services/GameServices.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::audio {

using runtime::Value;

QUENDREL_DEFINE_NODE(AudioSourceNode, transform, source)

QUENDREL_DEFINE_NODE(AudioListenerNode, transform, listener)

QUENDREL_DEFINE_CLASS(AudioSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<AudioSystem>& b) {
                          QUENDREL_FIELDS(b, targetTimeAdjustmentFactor, actualTimeAdjustmentFactor);
                          b.constructor([](runtime::Args) { return runtime::make<AudioSystem>(); });
                      })

AudioSystem::AudioSystem() : soundPlayed(std::make_unique<SoundPlayedSignal>()) {}

void AudioSystem::init() {
    ListIteratingSystemOf::init();
    audioListenerNodes = engine->getNodeList(AudioListenerNode::nodeClass());
}

void AudioSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    audioListenerNodes.reset();
    if (soundPlayed) soundPlayed->removeAll();
    soundPlayed.reset();
    // These point into the node list and the clip manager, neither of which this system owns.
    currentListener = nullptr;
    clips = nullptr;
    sounds = nullptr;
}

void AudioSystem::update(double time) {
    currentListener = audioListenerNodes ? static_cast<AudioListenerNode*>(audioListenerNodes->head) : nullptr;
    // Without a listener nothing is started or placed; requests keep waiting.
    if (!currentListener) return;
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    const AudioAssetManager* manager = game ? game->get_audioAssetManager() : nullptr;
    // Without a manager both tables are null, so `variantsOf` finds nothing and requests wait.
    clips = manager ? &manager->clips : nullptr;
    sounds = manager ? &manager->sounds : nullptr;
    easePitch();
    realFrameTime_ = game ? game->getUnadjustedFrameTime() : time;
    listenerPosition_ = currentListener->transform->get_position();
    listenerVolume_ = currentListener->listener->volume;
    ListIteratingSystemOf::update(time);
}

void AudioSystem::easePitch() {
    const double a = game ? game->getTimeAdjustmentFactor() : 1.0;
    // Slow motion is heard at half pitch however slow it is, and a near standstill at normal
    // pitch: 0.3 gives 0.5, 0.01 gives 1, and 2 stays 2.
    targetTimeAdjustmentFactor = a < 0.02 ? 1.0 : a < 1 ? 0.5 : a;
    const double gap = targetTimeAdjustmentFactor - actualTimeAdjustmentFactor;
    if (gap == 0) return;
    // Each update closes a twentieth of the gap: from 1 towards 0.5 the factor goes to 0.975, then
    // 0.95125. Such steps alone would take very long to arrive, so a tiny gap is closed outright,
    // after which the pitch stops changing.
    if (std::abs(gap) <= 0.0001)
        actualTimeAdjustmentFactor = targetTimeAdjustmentFactor;
    else
        actualTimeAdjustmentFactor += gap * 0.05;
}

void AudioSystem::updateNode(AudioSourceNode* node, double) {
    AudioSourceComponent& s = *node->source;
    // Muting does not hold a start back: the sound begins at gain 0, and the check below leaves it
    // there.
    if (s._enabled && s.playMe) start(*node);
    if (!s.sound || s.clipDefinition.isNull() || !s._enabled || s._muted) return;
    place(*node);
}

namespace {

// Unlike the component's `stop`, this keeps `clip` and `playMe`, so a request still waiting is not
// lost.
void releaseSound(AudioSourceComponent& s) {
    if (!s.sound) return;
    s.sound->stop();
    s.sound->dispose();
    s.sound = nullptr;
}

}  // namespace

const runtime::Array* AudioSystem::variantsOf(const Value& clip) const {
    if (!clips || !clip.isString()) return nullptr;
    const auto found = clips->find(clip.asString());
    return found == clips->end() || found->second->items.empty() ? nullptr : found->second.get();
}

const std::vector<runtime::Ref<AudioBuffer>>* AudioSystem::buffersOf(const std::string& clip) {
    // With no table the iterator is only a placeholder; the test of `sounds` comes first, so it is
    // never compared.
    const auto found = sounds ? sounds->find(clip) : AudioAssetManager::SoundTable::const_iterator();
    if (sounds && found != sounds->end()) return &found->second;
    // The insertion succeeds only the first time, so a clip that waits for many frames is traced
    // once.
    if (waitingClipsTraced_.insert(clip).second)
        TRACE("Clip \"" + clip + "\" is not loaded yet: its sounds start once it is");
    return nullptr;
}

void AudioSystem::start(AudioSourceNode& node) {
    AudioSourceComponent& s = *node.source;
    const runtime::Array* variants = variantsOf(s.clip);
    // The variant is drawn on every try, also while the clip is still loading, so the random
    // sequence does not depend on when the clip's sounds arrive.
    const std::size_t n = variants ? variants->items.size() : 0;
    // With 3 variants a draw of 0.7 gives 2.1 and so index 2; the upper bound guards the end of
    // the list. A single variant takes no random number.
    const std::size_t pick = n < 2 ? 0 : std::min(n - 1, static_cast<std::size_t>(runtime::random() * n));
    const std::vector<runtime::Ref<AudioBuffer>>* buffers = variants ? buffersOf(s.clip.asString()) : nullptr;
    if (!buffers) {  // the request waits for the clip to be known and loaded
        releaseSound(s);
        s.clipDefinition = Value();
        return;
    }
    // Cleared before the buffer is checked, so a variant that did not decode uses up the request
    // instead of being tried every frame.
    s.playMe = false;
    // The buffer list can be shorter than the variant list, so the index is checked first.
    AudioBuffer* buffer = pick < buffers->size() ? (*buffers)[pick].get() : nullptr;
    if (!buffer) {  // the variant's file did not decode: nothing starts
        s.clipDefinition = Value();
        return;
    }
    const Value& definition = variants->items[pick];
    s.clipStarted(definition);
    s.shouldTriggerAIEvent = true;
    const int loops = runtime::fromValue<int>(runtime::getField(definition, "loops"));
    // A voice stays tied to the buffer it was made on, so another variant needs a new one. The
    // component's `play` has already released its sound; a voice is still here when `playMe` was
    // raised again without it.
    if (s.sound && s.sound->buffer.get() != buffer) releaseSound(s);
    if (s.sound) {
        // The same voice again, from its start and with the variant's passes: the count it
        // has left is what its earlier passes did not use up.
        s.sound->stop();
        s.sound->set_currentTime(0);
        s.sound->loops = loops;
        // An earlier run may have cleared the flag before its last pass, so it is set again to
        // match the new count.
        s.sound->set_looping(loops != 0);
    } else {
        s.sound = runtime::make<AudioSource>(runtime::Ref<AudioBuffer>(buffer), 0, std::nullopt, loops);
    }
    // Silent until `place` has worked out the distance, so a far sound does not start with a burst
    // at full volume.
    s.sound->set_gain(0);
    s.sound->set_pitch(actualTimeAdjustmentFactor);
    s.sound->play();
    // Sent last, so receivers find the sound already playing and its definition set.
    if (soundPlayed) soundPlayed->dispatch(node.entity, &s);
}

void AudioSystem::place(AudioSourceNode& node) {
    AudioSourceComponent& s = *node.source;
    AudioSource& sound = *s.sound;
    const AudioSourceComponent::ClipSettings& c = s.settings();
    // Comes before `updateTimer`, which multiplies the time by this pitch.
    sound.set_pitch(actualTimeAdjustmentFactor);
    const geom::Vec2& at = node.transform->get_position();
    double f = s.manualVolumeControl;
    if (f == -1.0) {
        const double d = geom::Vec2::distance(at, listenerPosition_);
        if (d > c.maxDistance) {
            sound.set_gain(0);
            sound.set_pan(0);
            return;
        }
        // Equal distances leave no slope: the sound is then within reach at full volume.
        f = d < c.minDistance || c.maxDistance <= c.minDistance
                ? 1.0
                : 1.0 - (d - c.minDistance) / (c.maxDistance - c.minDistance);
    }
    // With distances 2 and 10, a sound 6 units away gets 1 - 4/8 = 0.5; a clip volume of 0.8 and a
    // listener volume of 1 make that a gain of 0.4.
    sound.set_gain(c.volume * (listenerVolume_ * f));
    // A sound 5 units to the right with a `maxDistance` of 10 is panned 0.5. Within that distance
    // the sideways part cannot exceed it, so the pan stays between -1 and 1.
    sound.set_pan(c.ambient ? 0.0 : (at.x - listenerPosition_.x) / c.maxDistance);
    sound.updateTimer(realFrameTime_);
}

// A component without a sound keeps its waiting request, as its `stop` then does nothing.
void AudioSystem::nodeRemoved(AudioSourceNode* node) { node->source->stop(); }

void registerAudioClasses() {
    // The calls below are made for their effect; the class records they return are dropped.
    core::registerCoreClasses();
    (void)AudioBuffer::staticClass();
    (void)AudioSource::staticClass();
    (void)AudioSourceComponent::staticClass();
    (void)AudioListenerComponent::staticClass();
    (void)AudioSystem::staticClass();
}

}  // namespace tarnwick::engine::audio
