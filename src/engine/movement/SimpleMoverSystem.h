// Moves every entity with a SimpleMoverComponent by its velocity each frame (priority 12).
//
// One update: L, the velocity's length at the start, drives the whole update. With an
// acceleration the velocity grows by acceleration × time; otherwise damping takes its
// fraction (or zeroes a velocity shorter than 0.5). The entity turns by angularVelocity ×
// time, then moves by L × time along its facing (or by the velocity × time with
// ignoreRotation), and a velocity longer than maxSpeed at the start is cut back to it
// afterwards: a speed-up past the cap shows one update late.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/movement/SimpleMoverComponent.h"

namespace tarnwick::engine::movement {

struct SimpleMoverNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    SimpleMoverComponent* mover = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class SimpleMoverSystem : public ecs::tools::ListIteratingSystemOf<SimpleMoverNode> {
    QUENDREL_CLASS(SimpleMoverSystem)
public:
    int getSystemPriority() override { return 12; }
    void updateNode(SimpleMoverNode* node, double time) override;
    // Into [−π, π]: 2π added while below −π, then taken while above π; an infinite or NaN
    // angle comes back unchanged.
    virtual double wrapAngle(double angle);
};

}  // namespace tarnwick::engine::movement
