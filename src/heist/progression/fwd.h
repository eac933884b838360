// Forward declarations of the classes of heist/progression, for headers that only name them.
#pragma once

namespace vesker::systems {
class GoonManagementSystem;
class ObjectiveSystem;
class SaveSystem;
}  // namespace vesker::systems
