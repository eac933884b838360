// Forward declarations of the classes of heist/mechanics, for headers that only name them.
#pragma once

namespace vesker::systems {
class AlarmSystem;
class InventorySystem;
class VehicleSystem;
struct GoonNode;
}  // namespace vesker::systems
