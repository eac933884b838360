/*
 * Drives the steering component of each entity that also has a rigid body and a transform, turning
 * its force and torque into impulses on the body once per frame. Joining and leaving nodes link
 * and unlink the component's pointers and its collision avoidance sensor, so updateNode can rely
 * on them. A second path serves the planner: a setMovementMode step becomes an AI node, and
 * handling that node changes the entity's movement mode.
 */
#include "engine/steering/SteeringSystem.h"

#include <cmath>

#include "ecs/core/Engine.h"
#include "engine/ai/PlannerKit.h"
#include "engine/core/GarbageComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/steering/CollisionAvoidanceBehavior.h"
#include "engine/steering/Package.h"
#include "engine/steering/SteeringComponent.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::steering {

using runtime::Value;

// The three components named here make up a node; the methods below dereference them without null
// tests.
QUENDREL_DEFINE_NODE(SteeringNode, steering, rigidBody, transform)

SetMovementModeAINode::SetMovementModeAINode(std::string mode) : mode(std::move(mode)) { continuousExecution = true; }

// The reverse of setMovementMode below: the mode name goes back into a plan step.
Value SetMovementModeAINode::toStep() { return ai::toStep(SetMovementModeStep{mode}); }

void SteeringSystem::init() {
    ListIteratingSystemOf::init();
    physicsSystem = engine->getSystem<physics::PhysicsSystem>();
    ais = engine->getSystem<ai::AISystem>();
    // Without an AI system the planner stays unbound and steering still works; only the mode step
    // is unavailable.
    if (ais)
        planner.bind(*ais, *this)
            .step(SetMovementModeStep::stepName, &SteeringSystem::setMovementMode)
            .node(&SteeringSystem::handleSetMovementNode);
}

void SteeringSystem::removeFromEngine(ecs::core::Engine& engine) {
    // The bound handlers are members of this system, so they are released before it leaves the
    // engine.
    planner.release();
    physicsSystem = nullptr;
    ListIteratingSystemOf::removeFromEngine(engine);
}

void SteeringSystem::update(double dt) {
    // A zero step would give zero impulses, so the whole calculation is skipped.
    if (dt == 0) return;
    // Done once, before the nodes run, so that behaviours work with a synced broadphase.
    if (physicsSystem && physicsSystem->worldSpace) physicsSystem->worldSpace->syncBroadphase();
    ListIteratingSystemOf::update(dt);
}

void SteeringSystem::updateNode(SteeringNode* node, double dt) {
    physics::RigidBodyComponent& body = *node->rigidBody;
    if (!body.hasBody()) return;
    SteeringComponent& steering = *node->steering;
    const SteeringInput& input = steering.getSteeringInput(dt);
    SteeringOutput& output = steering.filter(input, steering.calculate(input));
    // Force times time is impulse: a force of 20 over 0.05 seconds gives 1. This scales the record
    // in place, which is fine because calculate resets its total on the next frame.
    if (output.linear && (output.linear->x != 0 || output.linear->y != 0)) {
        *output.linear *= dt;
        // A NaN or infinite impulse would spread into the body's velocity and position, so it is
        // dropped. Torque is tested separately and can still be applied.
        if (isFinite(*output.linear)) body.applyImpulse(*output.linear);
    }
    if (output.angular != 0) {
        const double impulse = output.angular * dt;
        if (std::isfinite(impulse)) body.applyAngularImpulse(impulse);
    }
}

void SteeringSystem::nodeAdded(SteeringNode* node) {
    SteeringComponent& steering = *node->steering;
    steering.set_physicsSystem(physicsSystem);
    steering.rigidBody = node->rigidBody;
    steering.transform = node->transform;
    // The sensor child joins the engine with its parent; an entity already in the engine (a
    // steering component added later) has it added at once.
    if (auto* avoidance = steering.getByType<CollisionAvoidanceBehavior>()) {
        const runtime::Ref<ecs::core::Entity> sensor = avoidance->createAvoidanceCollider();
        sensor->set_parent(node->entity);
        if (node->entity->alive) engine->addEntity(sensor.get());
    }
}

// With rigidBody null, getSteeringInput returns its last record instead of reading a body the
// component no longer has.
void SteeringSystem::nodeRemoved(SteeringNode* node) {
    SteeringComponent& steering = *node->steering;
    for (const runtime::Ref<SteeringBehavior>& b : steering.behaviors) b->physicsSystem = nullptr;
    steering.rigidBody = nullptr;
    steering.transform = nullptr;
    // The sensor is handed back by the behaviour and marked with the shared GarbageComponent
    // rather than taken out of the engine here. Having no sensor is fine.
    if (auto* avoidance = steering.getByType<CollisionAvoidanceBehavior>())
        if (runtime::Ref<ecs::core::Entity> sensor = avoidance->destroyAvoidanceCollider())
            sensor->add(core::GarbageComponent::reusableInstance());
}

// The mode name is not checked at this point; a name the table lacks has no effect when the node
// is handled.
std::optional<ai::StepResult> SteeringSystem::setMovementMode(const Value& params, ecs::core::Entity*,
                                                              ecs::core::Entity*) {
    runtime::trace::write("movement mode params: " + runtime::toString(params));
    if (!ais) return std::nullopt;
    const auto read = runtime::content::read<SetMovementModeStep>(params, "AI step setMovementMode");
    auto step = runtime::make<SetMovementModeAINode>(read.mode);
    return ai::AISystem::stepResultForNode(runtime::Ref<ai::AINode>(step), false);
}

bool SteeringSystem::handleSetMovementNode(SetMovementModeAINode& step, ai::AIComponentNode& aiNode, double) {
    // Set on the first call, whether or not the entity has a steering component, although the
    // constructor asks for continuous execution.
    step.killme = true;
    runtime::trace::write("mode: " + step.mode);
    if (auto* steering = aiNode.entity->get<SteeringComponent>()) steering->set_currentMode(step.mode);
    return true;
}

QUENDREL_DEFINE_CLASS(SetMovementModeAINode, &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<SetMovementModeAINode>& b) {
                          QUENDREL_FIELD(b, mode);
                          b.constructor([](runtime::Args a) {
                              return runtime::make<SetMovementModeAINode>(runtime::fromValue<std::string>(runtime::argAt(a, 0)));
                          });
                      })

QUENDREL_DEFINE_CLASS(SteeringSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<SteeringSystem>& b) {
                          QUENDREL_FIELDS(b, physicsSystem, ais);
                          b.constructor([](runtime::Args) { return runtime::make<SteeringSystem>(); });
                      })

}  // namespace tarnwick::engine::steering
