// Events the stage dispatches to its listeners, by type name. One struct serves every kind;
// the fields that do not belong to an event's kind keep their defaults.
//
// The event is transient: a listener must not keep a reference to it past its call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace events {
// The window's client area changed size (also after a display-state change).
inline constexpr std::string_view RESIZE = "resize";
inline constexpr std::string_view CONTEXT_LOST = "glcontextlost";
inline constexpr std::string_view CONTEXT_RESTORED = "glcontextrestored";
// The window gained or lost the keyboard focus; each is followed by ACTIVATE / DEACTIVATE.
inline constexpr std::string_view FOCUS_IN = "focusIn";
inline constexpr std::string_view FOCUS_OUT = "focusOut";
inline constexpr std::string_view ACTIVATE = "activate";
inline constexpr std::string_view DEACTIVATE = "deactivate";
// Keyboard: keyCode holds the key code (KeyCodes.h). keyDown repeats while a key is held.
inline constexpr std::string_view KEY_DOWN = "keyDown";
inline constexpr std::string_view KEY_UP = "keyUp";
// The stage has drawn a frame (Stage::render, after its children).
inline constexpr std::string_view EXIT_FRAME = "exitFrame";
// Mouse: stageX/stageY hold the pointer position. A click follows the up of a button whose
// down the stage also saw.
inline constexpr std::string_view MOUSE_MOVE = "mouseMove";
inline constexpr std::string_view MOUSE_DOWN = "mouseDown";
inline constexpr std::string_view MOUSE_UP = "mouseUp";
inline constexpr std::string_view CLICK = "click";
inline constexpr std::string_view RIGHT_MOUSE_DOWN = "rightMouseDown";
inline constexpr std::string_view RIGHT_MOUSE_UP = "rightMouseUp";
inline constexpr std::string_view RIGHT_CLICK = "rightClick";
inline constexpr std::string_view MIDDLE_MOUSE_DOWN = "middleMouseDown";
inline constexpr std::string_view MIDDLE_MOUSE_UP = "middleMouseUp";
inline constexpr std::string_view MIDDLE_CLICK = "middleClick";
// Vertical wheel turn: delta in notches, positive away from the user; stageX/stageY as above.
inline constexpr std::string_view MOUSE_WHEEL = "mouseWheel";
// Touch: stageX/stageY hold the touch point's position, touchPointID names it while it lasts,
// isPrimaryTouchPoint marks the first finger down while no other was.
inline constexpr std::string_view TOUCH_BEGIN = "touchBegin";
inline constexpr std::string_view TOUCH_MOVE = "touchMove";
inline constexpr std::string_view TOUCH_END = "touchEnd";
// Game controllers: device names the controller (its instance id while it is connected).
// axisMove carries all six axes of the device in `axis`, in the order left stick x and y,
// left trigger, right stick x and y, right trigger (sticks -1..1 with y growing downward,
// triggers 0..1); buttonDown / buttonUp the controller button in `id`; hatMove the hat's x
// and y in `axis` (-1, 0 or 1, y growing downward); ballMove the ball's relative motion in
// `axis`. deviceAdded follows a controller plugged in, deviceRemoved one unplugged.
inline constexpr std::string_view AXIS_MOVE = "axisMove";
inline constexpr std::string_view BALL_MOVE = "ballMove";
inline constexpr std::string_view BUTTON_DOWN = "buttonDown";
inline constexpr std::string_view BUTTON_UP = "buttonUp";
inline constexpr std::string_view DEVICE_ADDED = "deviceAdded";
inline constexpr std::string_view DEVICE_REMOVED = "deviceRemoved";
inline constexpr std::string_view HAT_MOVE = "hatMove";
}  // namespace events

struct StageEvent {
    std::string type;

    // Keyboard events.
    int keyCode = 0;

    // Mouse events: position in stage pixels, origin top-left, y downwards.
    double stageX = 0.0;
    double stageY = 0.0;
    int delta = 0;            // mouseWheel only
    bool buttonDown = false;  // primary button held when the event happened

    // Touch events.
    long long touchPointID = 0;
    bool isPrimaryTouchPoint = false;

    // Game-controller events.
    int device = 0;
    int id = 0;
    std::vector<double> axis;

    // Modifier keys held when a keyboard or mouse event happened.
    bool shiftKey = false;
    bool ctrlKey = false;
    bool altKey = false;
    bool commandKey = false;  // the system ("Windows"/"Command") key

    StageEvent() = default;
    explicit StageEvent(std::string_view eventType) : type(eventType) {}
};

}  // namespace platform
