// Turns every steering entity's behaviours into motion (priority 12, after AI planning,
// path following and physics, so its impulses are integrated by the next physics step).
//
// Each frame with a non-zero time: one broadphase sync of the world space (the steering ray
// casts skip it), then per entity with a body: the component's input, calculated and
// filtered output, applied as a linear impulse output.linear × dt and an angular impulse
// output.angular × dt. A force or torque that is not finite is never handed to the body.
//
// Wiring: an entity that enters gets the physics system on its component and behaviours,
// the component gets its rigid body and transform, and the collision avoidance makes its
// sensor, a child entity; one that leaves has them cleared and its sensor marked for removal
// at the end of the frame. The AI
// step "setMovementMode" {mode} switches the entity's movement mode and finishes at once.
#pragma once

#include <optional>
#include <string>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AINode.h"
#include "engine/ai/PlannerLink.h"
#include "engine/ai/StepResult.h"
#include "engine/ai/fwd.h"
#include "engine/core/fwd.h"
#include "engine/physics/fwd.h"
#include "engine/steering/fwd.h"

namespace tarnwick::engine::steering {

struct SteeringNode : ecs::core::Node {
    SteeringComponent* steering = nullptr;
    physics::RigidBodyComponent* rigidBody = nullptr;
    core::TransformComponent* transform = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct SetMovementModeStep {
    static constexpr const char* stepName = "setMovementMode";
    std::string mode;  // a movement mode's name
    QUENDREL_PARAMS(mode)
};

// The plan step of "setMovementMode": no entity, no position; the next step runs in the
// same frame.
class SetMovementModeAINode : public ai::AINode {
    QUENDREL_CLASS(SetMovementModeAINode)
public:
    explicit SetMovementModeAINode(std::string mode = "");
    // {name: "setMovementMode", params: {mode}}
    runtime::Value toStep() override;
    std::string mode;
};

class SteeringSystem : public ecs::tools::ListIteratingSystemOf<SteeringNode> {
    QUENDREL_CLASS(SteeringSystem)
public:
    // Forgets the physics system and lets go of the node list's hooks.
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double dt) override;
    // Finds the physics and AI systems; with an AI system, binds "setMovementMode".
    void init() override;
    int getSystemPriority() override { return 12; }
    void updateNode(SteeringNode* node, double dt) override;
    void nodeAdded(SteeringNode* node) override;
    void nodeRemoved(SteeringNode* node) override;

    // Node handler of SetMovementModeAINode: switches the mode (an entity without steering
    // is left alone) and finishes.
    virtual bool handleSetMovementNode(SetMovementModeAINode& node, ai::AIComponentNode& aiNode, double dt);
    // Step handler of "setMovementMode": traces the params as they came, then reads them.
    virtual std::optional<ai::StepResult> setMovementMode(const runtime::Value& params, ecs::core::Entity* entity,
                                                          ecs::core::Entity* other);

    physics::PhysicsSystem* physicsSystem = nullptr;  // from init to removeFromEngine
    ai::AISystem* ais = nullptr;                      // null in a scene without AI
    ai::PlannerLink planner;                          // from init to removeFromEngine
};

}  // namespace tarnwick::engine::steering
