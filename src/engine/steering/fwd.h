// Forward declarations of the classes of engine/steering, for headers that only name them.
#pragma once

namespace tarnwick::engine::steering {
class SteeringComponent;
}  // namespace tarnwick::engine::steering
