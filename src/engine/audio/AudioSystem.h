// Plays the entities' sounds (priority 15, after movement and physics of the frame).
//
// Each frame, with a listener in the scene (only the first listener entity counts; without
// one nothing happens at all, and requests wait):
// - the pitch of every sound eases toward the game's slow motion: 5 % of the gap a frame
//   toward 1 when the game is stopped in time (time factor below 0.02), 0.5 under any slow
//   motion, and the factor itself from 1 up;
// - each requested clip starts: one of its variants at random (the game's seedable random
//   source), after which `soundPlayed` announces it (the AI's hearing listens);
// - each playing sound that is neither muted nor disabled gets its gain from its distance to
//   the listener (full up to the variant's "minDistance", falling in a straight line to 0 at
//   "maxDistance", silent beyond, where its timer also waits), times the variant's "volume"
//   and the listener's; its pan is its x offset from the listener over "maxDistance" (0 for
//   an ambient variant); its timer advances by the real frame time, since the device plays
//   in real time whatever the slow motion.
// A clip that is known but not loaded yet keeps its request (one trace line per clip name)
// and starts on the first frame it is loaded. A variant whose file did not decode is not
// started. A source whose entity leaves the engine, or loses a component, stops at once.
//
// The clip tables and the time factors come from the game's services every frame, so tables
// a scene loads or unloads count at once.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>

#include "ecs/core/Node.h"
#include "ecs/signals/Signal.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/audio/AudioAssetManager.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/TransformComponent.h"

namespace tarnwick::engine::audio {

struct AudioSourceNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    AudioSourceComponent* source = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct AudioListenerNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    AudioListenerComponent* listener = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

// The sounding entity and its source, after every start of a clip.
using SoundPlayedSignal = ecs::signals::Signal<ecs::core::Entity*, AudioSourceComponent*>;

class AudioSystem final : public ecs::tools::ListIteratingSystemOf<AudioSourceNode, AudioSystem> {
    QUENDREL_CLASS(AudioSystem)
public:
    AudioSystem();

    void init() override;
    // The base's work, then the listener list, the signal (with its listeners) and the tables
    // go. Sounds play on.
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    int getSystemPriority() override { return 15; }
    void updateNode(AudioSourceNode* node, double time) override;
    void nodeRemoved(AudioSourceNode* node) override;

    std::unique_ptr<SoundPlayedSignal> soundPlayed;  // null once the system has left its engine
    std::shared_ptr<ecs::core::NodeList> audioListenerNodes;  // from `init`
    AudioListenerNode* currentListener = nullptr;             // this frame's
    const AudioAssetManager::ClipTable* clips = nullptr;     // this frame's, from the clip manager
    const AudioAssetManager::SoundTable* sounds = nullptr;
    double targetTimeAdjustmentFactor = 1.0;  // the pitch the sounds move toward
    double actualTimeAdjustmentFactor = 1.0;  // the pitch of every sound now

private:
    void easePitch();
    // The variants of a clip name, null when the name is not a known clip with variants.
    const runtime::Array* variantsOf(const runtime::Value& clip) const;
    // The loaded buffers of a clip, null (traced once per name) while it is not loaded.
    const std::vector<runtime::Ref<AudioBuffer>>* buffersOf(const std::string& clip);
    // Serves the request of the node's source (when it can start now).
    void start(AudioSourceNode& node);
    // Gain, pan and pitch from the listener, and the timer.
    void place(AudioSourceNode& node);

    double realFrameTime_ = 0;  // seconds, before slow motion
    geom::Vec2 listenerPosition_;
    double listenerVolume_ = 1;
    std::unordered_set<std::string> waitingClipsTraced_;
};

void registerAudioClasses();

}  // namespace tarnwick::engine::audio
