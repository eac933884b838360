/*
 * Turns each SDL event into stage events and dispatches them at once, on the caller's stack.
 * translate picks a handler by event type; the handler fills a StageEvent, converts positions to
 * stage pixels where there are any, and hands it to the stage. Some events need memory of earlier
 * ones: which buttons are held, where the pointer was last, which finger is primary, and the axis
 * values of each controller. The handlers update that memory before they dispatch, so listeners
 * see the state after the event. Controllers are opened when they are added and closed when they
 * are removed or the translator is destroyed.
 */
#include "platform/SdlEvents.h"

#include <SDL.h>

#include <algorithm>

#include "platform/KeyCodes.h"
#include "platform/Window.h"

namespace platform {
namespace {

// Each KMOD mask covers the left and right key together, so either one sets the flag.
void setModifiers(StageEvent& e, Uint16 mod) {
    e.shiftKey = (mod & KMOD_SHIFT) != 0;
    e.ctrlKey = (mod & KMOD_CTRL) != 0;
    e.altKey = (mod & KMOD_ALT) != 0;
    e.commandKey = (mod & KMOD_GUI) != 0;
}

struct ButtonNames {
    std::string_view down, up, click;
};

// Index 0 left, 1 right, 2 middle; -1 for buttons the stage does not report.
int buttonIndex(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// The order must match buttonIndex, whose result indexes this table and pressed_ alike.
constexpr ButtonNames kButtonNames[3] = {
    {events::MOUSE_DOWN, events::MOUSE_UP, events::CLICK},
    {events::RIGHT_MOUSE_DOWN, events::RIGHT_MOUSE_UP, events::RIGHT_CLICK},
    {events::MIDDLE_MOUSE_DOWN, events::MIDDLE_MOUSE_UP, events::MIDDLE_CLICK},
};

// SDL's controller axes (left x, left y, right x, right y, left trigger, right trigger) to
// their place in an axisMove event.
constexpr int kAxisSlot[SDL_CONTROLLER_AXIS_MAX] = {0, 1, 3, 4, 2, 5};

StageEvent controllerEvent(std::string_view type, SDL_JoystickID device) {
    StageEvent e(type);
    e.device = device;
    return e;
}

}  // namespace

SdlEventTranslator::~SdlEventTranslator() {
    for (const auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
}

void SdlEventTranslator::translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            translateWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
            translateKey(event.key, events::KEY_DOWN);
            break;
        case SDL_KEYUP:
            translateKey(event.key, events::KEY_UP);
            break;
        case SDL_MOUSEMOTION:
            // Kept in window units, not stage pixels, because a wheel event may reuse it and
            // mouseEvent does the scaling.
            lastX_ = event.motion.x;
            lastY_ = event.motion.y;
            stage_.dispatchEvent(mouseEvent(events::MOUSE_MOVE, lastX_, lastY_));
            break;
        case SDL_MOUSEBUTTONDOWN:
            translateButton(event.button, true);
            break;
        case SDL_MOUSEBUTTONUP:
            translateButton(event.button, false);
            break;
        case SDL_MOUSEWHEEL:
            translateWheel(event.wheel);
            break;
        case SDL_FINGERDOWN:
            translateTouch(event.tfinger, events::TOUCH_BEGIN);
            break;
        case SDL_FINGERMOTION:
            translateTouch(event.tfinger, events::TOUCH_MOVE);
            break;
        case SDL_FINGERUP:
            translateTouch(event.tfinger, events::TOUCH_END);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            translateControllerDevice(event.cdevice, true);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            translateControllerDevice(event.cdevice, false);
            break;
        case SDL_CONTROLLERAXISMOTION:
            translateControllerAxis(event.caxis);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            translateControllerButton(event.cbutton, true);
            break;
        case SDL_CONTROLLERBUTTONUP:
            translateControllerButton(event.cbutton, false);
            break;
        case SDL_JOYHATMOTION:
            translateHat(event.jhat);
            break;
        case SDL_JOYBALLMOTION:
            translateBall(event.jball);
            break;
        default:
            break;
    }
}

void SdlEventTranslator::translateWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:  // follows both API and user resizes; RESIZED would double it
            stage_.dispatchEvent(StageEvent(events::RESIZE));
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            stage_.dispatchEvent(StageEvent(events::FOCUS_IN));
            stage_.dispatchEvent(StageEvent(events::ACTIVATE));
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            stage_.dispatchEvent(StageEvent(events::FOCUS_OUT));
            stage_.dispatchEvent(StageEvent(events::DEACTIVATE));
            break;
        default:
            break;
    }
}

void SdlEventTranslator::translateKey(const SDL_KeyboardEvent& event, std::string_view type) {
    int code = keyCodeFromSdl(event.keysym.sym, event.keysym.scancode);
    if (code == 0) return;  // a key the game has no code for
    StageEvent e(type);
    e.keyCode = code;
    setModifiers(e, event.keysym.mod);
    stage_.dispatchEvent(e);
}

// Reports a press or a release, and a click after a release whose press was also seen here. The
// click does not depend on how far the pointer moved between the two.
void SdlEventTranslator::translateButton(const SDL_MouseButtonEvent& event, bool down) {
    int index = buttonIndex(event.button);
    if (index < 0) return;
    lastX_ = event.x;
    lastY_ = event.y;
    const ButtonNames& names = kButtonNames[index];
    if (down) {
        // Set before mouseEvent runs, which copies pressed_[0] into buttonDown: a left press
        // reports true, while its release and click report false because the flag is cleared
        // first.
        pressed_[index] = true;
        stage_.dispatchEvent(mouseEvent(names.down, event.x, event.y));
        return;
    }
    // A release without a press, such as one whose press happened outside the window, gives an up
    // event but no click.
    bool wasPressed = pressed_[index];
    pressed_[index] = false;
    stage_.dispatchEvent(mouseEvent(names.up, event.x, event.y));
    if (wasPressed) stage_.dispatchEvent(mouseEvent(names.click, event.x, event.y));
}

void SdlEventTranslator::translateWheel(const SDL_MouseWheelEvent& event) {
    if (event.y == 0) return;  // horizontal scrolling only
    // The last known pointer position stands in where SDL is too old to put the position in the
    // wheel event.
    int x = lastX_, y = lastY_;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    x = event.mouseX;
    y = event.mouseY;
#endif
    StageEvent e = mouseEvent(events::MOUSE_WHEEL, x, y);
    // SDL negates the amount when the system's scroll direction is flipped; negating it again
    // gives the same sign for both settings. A flipped y of -1 becomes a delta of 1.
    e.delta = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    stage_.dispatchEvent(e);
}

void SdlEventTranslator::translateTouch(const SDL_TouchFingerEvent& event, std::string_view type) {
    const long long id = static_cast<long long>(event.fingerId);
    // A finger is primary only if it lands while no other is down. If 5 lands, then 6, and 5
    // lifts, 6 does not take over, and neither does a 7 that lands while 6 is still down; the next
    // primary comes after all have lifted.
    if (type == events::TOUCH_BEGIN) {
        if (fingersDown_ == 0) primaryFinger_ = id;
        ++fingersDown_;
    }
    StageEvent e(type);
    // Finger positions arrive normalised to the window: scale to drawable (stage) pixels.
    e.stageX = event.x * window_.drawableWidth();
    e.stageY = event.y * window_.drawableHeight();
    e.touchPointID = id;
    // Read before the block below forgets the primary finger, so its own touch end still carries
    // the flag.
    e.isPrimaryTouchPoint = id == primaryFinger_;
    setModifiers(e, static_cast<Uint16>(SDL_GetModState()));
    if (type == events::TOUCH_END) {
        // Stays at 0 for an end whose begin was not seen; a negative count would keep the next
        // finger from becoming primary.
        if (fingersDown_ > 0) --fingersDown_;
        if (id == primaryFinger_) primaryFinger_ = -1;
    }
    stage_.dispatchEvent(e);
}

// Builds a mouse event and also stores its position in the stage, so mouseX() and mouseY() already
// agree with the event when listeners run.
StageEvent SdlEventTranslator::mouseEvent(std::string_view type, int windowX, int windowY) const {
    StageEvent e(type);
    // Window units to drawable pixels (they differ on high-density displays).
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_.sdlWindow(), &ww, &wh);
    // With a window 800 units wide and a drawable of 1600 pixels, windowX 100 becomes 200. A
    // window size of 0 leaves the value unscaled instead of dividing by zero.
    e.stageX = ww > 0 ? windowX * static_cast<double>(window_.drawableWidth()) / ww : windowX;
    e.stageY = wh > 0 ? windowY * static_cast<double>(window_.drawableHeight()) / wh : windowY;
    // Tells about the left button alone, whichever button the event is for.
    e.buttonDown = pressed_[0];
    setModifiers(e, static_cast<Uint16>(SDL_GetModState()));
    stage_.setMousePosition(e.stageX, e.stageY);
    return e;
}

void SdlEventTranslator::translateControllerDevice(const SDL_ControllerDeviceEvent& event, bool added) {
    // Added: `which` is the device index, the events that follow name the instance id.
    SDL_JoystickID device = event.which;
    if (added) {
        if (SDL_GameController* controller = SDL_GameControllerOpen(event.which)) {
            device = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            // SDL counts the opens of a controller, so closing the surplus handle drops one count
            // and the handle already in the map stays usable.
            if (!controllers_.emplace(device, controller).second) SDL_GameControllerClose(controller);  // already open
        }
    } else {
        if (const auto it = controllers_.find(device); it != controllers_.end()) {
            SDL_GameControllerClose(it->second);
            controllers_.erase(it);
        }
        // Drops the stored axis values too, so nothing is kept for a device that has gone.
        controllerAxes_.erase(device);
    }
    stage_.dispatchEvent(controllerEvent(added ? events::DEVICE_ADDED : events::DEVICE_REMOVED, device));
}

void SdlEventTranslator::translateControllerAxis(const SDL_ControllerAxisEvent& event) {
    // Keeps the index inside kAxisSlot, which has one entry for each axis SDL names.
    if (event.axis >= SDL_CONTROLLER_AXIS_MAX) return;
    std::array<double, 6>& axes = controllerAxes_[event.which];  // a new device's axes start at 0
    // SDL's range is -32768 to 32767, so the lowest value would come out just under -1 and is
    // clamped; 32767 gives exactly 1. Right x is SDL axis 2 and goes to slot 3.
    axes[kAxisSlot[event.axis]] = std::max(-1.0, event.value / 32767.0);
    StageEvent e = controllerEvent(events::AXIS_MOVE, event.which);
    // The event carries all six axes, not just the one that moved, which is why their last values
    // are kept for each device.
    e.axis.assign(axes.begin(), axes.end());
    stage_.dispatchEvent(e);
}

void SdlEventTranslator::translateControllerButton(const SDL_ControllerButtonEvent& event, bool down) {
    StageEvent e = controllerEvent(down ? events::BUTTON_DOWN : events::BUTTON_UP, event.which);
    e.id = event.button;
    stage_.dispatchEvent(e);
}

void SdlEventTranslator::translateHat(const SDL_JoyHatEvent& event) {
    StageEvent e = controllerEvent(events::HAT_MOVE, event.which);
    // The hat value is a set of direction bits, and a diagonal has two of them: right with up
    // gives x 1 and y -1, and a centred hat gives 0, 0. Down is positive, as on the stage.
    const double x = (event.value & SDL_HAT_RIGHT ? 1 : 0) - (event.value & SDL_HAT_LEFT ? 1 : 0);
    const double y = (event.value & SDL_HAT_DOWN ? 1 : 0) - (event.value & SDL_HAT_UP ? 1 : 0);
    e.axis = {x, y};
    stage_.dispatchEvent(e);
}

void SdlEventTranslator::translateBall(const SDL_JoyBallEvent& event) {
    StageEvent e = controllerEvent(events::BALL_MOVE, event.which);
    // The movement since the last ball event, passed on as it comes and not summed here.
    e.axis = {static_cast<double>(event.xrel), static_cast<double>(event.yrel)};
    stage_.dispatchEvent(e);
}

}  // namespace platform
