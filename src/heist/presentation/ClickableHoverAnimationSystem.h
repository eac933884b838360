// The hover animation of clickable things (default priority 6): a clickable that asks for it
// (`animateOnHover`) and carries a tween of exactly two values plays the tween one way when
// the pointer enters and back when it leaves, from wherever it has got to, at real-time speed
// (also under the tactical pause). The direction lives in the order of the tween's values.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/control/fwd.h"
#include "engine/core/fwd.h"

namespace vesker::systems {

struct ClickableAnimNode : ecs::core::Node {
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    tarnwick::engine::control::ClickableComponent* clickable = nullptr;
    tarnwick::engine::core::TweenerComponent* tweener = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class ClickableHoverAnimationSystem final
    : public ecs::tools::ListIteratingSystemOf<ClickableAnimNode, ClickableHoverAnimationSystem> {
    QUENDREL_CLASS(ClickableHoverAnimationSystem)
public:
    // Both pointer callbacks become `hover` (the definition's own are replaced) and the tween
    // waits, disabled, for the first of them. The wiring stays on the components.
    void nodeAdded(ClickableAnimNode* node) override;
    // Reverses the entity's two-value tween from where it stands.
    void hover(ecs::core::Entity* entity);
};

}  // namespace vesker::systems
