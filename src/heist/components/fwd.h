// Forward declarations of the classes of heist/components, for headers that only name them.
#pragma once

namespace vesker::components {
class CarComponent;
class InventoryComponent;
class ItemComponent;
class LOSVisualizationComponent;
class ObjectiveComponent;
class SpeakerComponent;
class SpecialActionComponent;
class UnlockComponent;
class WeaponComponent;
}  // namespace vesker::components

// The command components, whose package and namespace are the commands' (vesker::control).
namespace vesker::control {
class ActionableComponent;
class DirectControlComponent;
class UserCommandComponent;
}  // namespace vesker::control
