// Lets an entity hear: sounds within a clip's range whose loudness reaches `threshold`.
#pragma once

#include "ecs/Component.h"

namespace tarnwick::engine::ai {

class AudioAIListenerComponent : public Component {
    QUENDREL_CLASS(AudioAIListenerComponent)
public:
    AudioAIListenerComponent() = default;
    std::string toString() const override;  // "Audio AI listener (t: threshold)"

    double threshold = 0.0;  // least loudness (0..1) heard; 0 or less: every sound in range
};

}  // namespace tarnwick::engine::ai
