// Runs camera tours (CameraPannerComponent): glides the camera to each target in turn through
// the entity's TweenerComponent, holds it there for `timePerTarget`, and goes on, looping or
// ending after the last target. The tweener (priority 1) applies a leg from the next frame
// on; the camera system rebuilds the view from the moved transform. Priority 14.
//
// During a glide nothing happens (the hold time does not run). A panner without a tour keeps
// the camera's tweener switched off with its values cleared. A target of a kind that has no
// position makes the camera skip that leg: the index advances and the tour goes on with the
// following target once the hold has run out.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/fwd.h"
#include "engine/rendering/cameras/CameraPannerComponent.h"

namespace tarnwick::engine::rendering {

struct CameraPannerNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    CameraPannerComponent* panner = nullptr;
    core::TweenerComponent* tweener = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class CameraPannerSystem : public ecs::tools::ListIteratingSystemOf<CameraPannerNode> {
    QUENDREL_CLASS(CameraPannerSystem)
public:
    int getSystemPriority() override { return 14; }
    void updateNode(CameraPannerNode* node, double time) override;
    // Moves the tour on to its next target and sets the tweener up for the glide there;
    // false when there is no next target (the tour is over, or has none) or the target has
    // no position.
    virtual bool pickNewTarget(CameraPannerNode* node);
};

}  // namespace tarnwick::engine::rendering
