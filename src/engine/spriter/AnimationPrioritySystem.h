// Picks, once per frame, the one animation a character shows from its animation requests
// (priority 14, added after the Spriter system, so what it starts is first sampled in the
// next frame): an action (played without the equipment prefix), else the movement (its
// aiming form "<movement>Aim" while the weapon handling is "aim"), else the weapon handling,
// else the idle action, else "idle". Then the delays count down and the slots whose delay
// ran out are cleared. Only characters with a transform, a SpriterComponent and an
// AnimationPriorityComponent take part.
#pragma once

#include <string>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/spriter/AnimationPriorityComponent.h"
#include "engine/spriter/SpriterComponent.h"

namespace tarnwick::engine::rendering {

struct AnimatingSpriterNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    spriter::SpriterComponent* spriter = nullptr;
    AnimationPriorityComponent* animPriority = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class AnimationPrioritySystem final
    : public ecs::tools::ListIteratingSystemOf<AnimatingSpriterNode, AnimationPrioritySystem> {
    QUENDREL_CLASS(AnimationPrioritySystem)
public:
    int getSystemPriority() override { return 14; }
    void updateNode(AnimatingSpriterNode* node, double time) override;
    // Every request is dropped.
    void nodeRemoved(AnimatingSpriterNode* node) override;

private:
    std::string aimName_;  // kept between frames: building the aiming name allocates once
};

}  // namespace tarnwick::engine::rendering
