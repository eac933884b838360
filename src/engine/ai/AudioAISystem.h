// Hearing: turns the sounds the audio system starts into the AI event "sound".
//
// Each time a clip starts on an entity's audio source, every listener that hears it (in range
// by the clip's `maxDistance`, loud enough for its threshold, and not the sounding entity
// itself) is announced on `heardSomething` at once, and one "sound" event carries all of them
// to the planner, with the sounding entity as triggering entity. The system registers the
// trigger handler of "sound", which lets reactions wait for sounds of given categories.
//
// The audio side is reached through AudioHooks: the audio system's sound-started signal and
// its look-up of an entity's source. The audio system provides them; until it exists, a test
// or a scene hands in its own (`audio`, set before the system is added to the engine).
#pragma once

#include <functional>
#include <memory>

#include "ecs/core/Node.h"
#include "ecs/signals/Signal.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AudioAIListenerComponent.h"
#include "engine/ai/PlannerLink.h"
#include "engine/core/TransformComponent.h"

namespace tarnwick::engine::ai {

class AISystem;

// What hearing reads of an audio source.
class AudioSourceView {
public:
    virtual ~AudioSourceView() = default;
    // A clip is set (its name is not null).
    virtual bool hasClip() const = 0;
    // The clip's definition from the sound manifest (fields `maxDistance`, `category`), or null.
    virtual runtime::Value clipDefinition() const = 0;
    // Set by the audio system when it starts a clip; hearing clears it when it handles it.
    bool shouldTriggerAIEvent = false;
};

struct AudioHooks {
    // Dispatched each time a clip starts on a source, after its shouldTriggerAIEvent was set.
    ecs::signals::Signal<ecs::core::Entity*, AudioSourceView*> soundPlayed;
    // The audio source of an entity, or null.
    std::function<AudioSourceView*(ecs::core::Entity*)> sourceOf;
};

struct AudioAIListenerNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    AudioAIListenerComponent* aiListener = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class AudioAISystem : public ecs::tools::ListIteratingSystemOf<AudioAIListenerNode> {
    QUENDREL_CLASS(AudioAISystem)
public:
    AudioAISystem();
    ~AudioAISystem() override;

    void removeFromEngine(ecs::core::Engine& engine) override;
    void init() override;
    int getSystemPriority() override { return 5; }

    void soundPlayed(ecs::core::Entity* entity, AudioSourceView* source);
    bool canHear(AudioAIListenerNode& node, ecs::core::Entity* entity, AudioSourceView* source);
    bool soundTriggerHandler(const runtime::Value& params, ecs::core::Entity* entity,
                             ecs::core::Entity* triggering, const runtime::Value& payload);

    AudioHooks* audio = nullptr;  // the audio side; not owned, outlives the system's time in the engine
    AISystem* aiSystem = nullptr;
    std::unique_ptr<ecs::signals::Signal<ecs::core::Entity*, ecs::core::Entity*>> heardSomething;
    static double minDistance;  // 0.3: closer sounds fire no "sound" reaction

private:
    std::vector<runtime::Ref<ecs::core::Entity>> hearers_;
    PlannerLink planner;  // the "sound" trigger handler
};

}  // namespace tarnwick::engine::ai
