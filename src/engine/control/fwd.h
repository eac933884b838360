// Forward declarations of the classes of engine/control, for headers that only name them.
#pragma once

namespace tarnwick::engine::control {
class CameraControlSystem;
class ClickAndSelectSystem;
class ClickableComponent;
class Gamepad;
class GamepadComponent;
class PointerSystem;
class PointerTrackerComponent;
class PointerTrackerSystem;
class SelectableComponent;
}  // namespace tarnwick::engine::control
