// The node of the physics system: an entity with a rigid body, a collider and a transform.
// Every shape the physics system puts into a body carries its node (kit `Shape::node`):
// contacts, ray hits and area queries find the entity again through it.
#pragma once

#include "ecs/core/Node.h"
#include "engine/core/fwd.h"
#include "engine/physics/fwd.h"

namespace tarnwick::engine::physics {

struct PhysicsNode : ecs::core::Node {
    RigidBodyComponent* rigidBody = nullptr;
    ColliderComponent* collider = nullptr;
    core::TransformComponent* transform = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

}  // namespace tarnwick::engine::physics
