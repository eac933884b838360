// Forward declarations of the classes of engine/physics, for headers that only name them.
#pragma once

namespace tarnwick::engine::physics {
class ColliderComponent;
class PhysicsSystem;
class RigidBodyComponent;
struct PhysicsNode;
}  // namespace tarnwick::engine::physics

namespace tarnwick::engine::physics::kit {
class Shape;
class ShapeFootprint;
struct InteractionFilter;
}  // namespace tarnwick::engine::physics::kit
