// Hearing: turns the sounds the audio system starts into the AI event "sound".
//
// Each time a clip starts on an entity's audio source, every listener that hears it (in range
// by the clip's `maxDistance`, loud enough for its threshold, and not the sounding entity
// itself) is announced on `heardSomething` at once, and one "sound" event carries all of them
// to the planner, with the sounding entity as triggering entity. The system registers the
// trigger handler of "sound", which lets reactions wait for sounds of given categories.
//
// Hearing subscribes to the sound-started signal of the engine's AudioSystem in `init` (an
// engine without one hears nothing) and reads the sounding entity's AudioSourceComponent.
#pragma once

#include <memory>

#include "ecs/core/Node.h"
#include "ecs/signals/Signal.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AudioAIListenerComponent.h"
#include "engine/ai/PlannerLink.h"
#include "engine/ai/fwd.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/TransformComponent.h"

namespace tarnwick::engine::ai {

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

    void soundPlayed(ecs::core::Entity* entity, audio::AudioSourceComponent* source);
    bool canHear(AudioAIListenerNode& node, ecs::core::Entity* entity, audio::AudioSourceComponent* source);
    bool soundTriggerHandler(const runtime::Value& params, ecs::core::Entity* entity,
                             ecs::core::Entity* triggering, const runtime::Value& payload);

    AISystem* aiSystem = nullptr;
    std::unique_ptr<ecs::signals::Signal<ecs::core::Entity*, ecs::core::Entity*>> heardSomething;
    static double minDistance;  // 0.3: closer sounds fire no "sound" reaction

private:
    std::vector<runtime::Ref<ecs::core::Entity>> hearers_;
    PlannerLink planner;  // the "sound" trigger handler
};

}  // namespace tarnwick::engine::ai
