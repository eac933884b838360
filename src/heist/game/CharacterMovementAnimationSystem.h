// Walk animation and footsteps (package vesker.game), priority 14, paused frames too (their
// time is 0): while a character's steering walks it (an enabled path-following, seek, arrive
// or wander behaviour of exactly that class, or a direct input moving forward or backward),
// the movement animation named after the steering mode is requested and the footstep clip of
// that name sounds in the first frame of the walk and then whenever more than the mode's
// "stepInterval" seconds have passed since the last one. A mode without a numeric interval
// gives one footstep per walk. Standing still resets the footstep time. Walking is told by
// the exact class: a subclass of a walking behaviour does not count.
#pragma once

#include <string>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/spriter/SpriterComponent.h"
#include "engine/steering/SteeringComponent.h"

namespace vesker::game {

struct CharacterMovementAnimationNode : ecs::core::Node {
    tarnwick::engine::spriter::SpriterComponent* spriter = nullptr;
    tarnwick::engine::audio::AudioSourceComponent* audio = nullptr;
    tarnwick::engine::steering::SteeringComponent* steering = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class CharacterMovementAnimationSystem final
    : public ecs::tools::ListIteratingSystemOf<CharacterMovementAnimationNode, CharacterMovementAnimationSystem> {
    QUENDREL_CLASS(CharacterMovementAnimationSystem)
public:
    int getSystemPriority() override { return 14; }
    void updateNode(CharacterMovementAnimationNode* node, double time) override;
    virtual bool isCharacterWalking(CharacterMovementAnimationNode* node);
    // By name it takes the character's entity in place of its node.
    virtual void playFootstep(CharacterMovementAnimationNode* node, const std::string& clip, double time);
};

}  // namespace vesker::game
