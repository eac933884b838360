#include "platform/SdlEvents.h"

#include <SDL.h>

#include "platform/KeyCodes.h"
#include "platform/Window.h"

namespace platform {
namespace {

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

constexpr ButtonNames kButtonNames[3] = {
    {events::MOUSE_DOWN, events::MOUSE_UP, events::CLICK},
    {events::RIGHT_MOUSE_DOWN, events::RIGHT_MOUSE_UP, events::RIGHT_CLICK},
    {events::MIDDLE_MOUSE_DOWN, events::MIDDLE_MOUSE_UP, events::MIDDLE_CLICK},
};

}  // namespace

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

void SdlEventTranslator::translateButton(const SDL_MouseButtonEvent& event, bool down) {
    int index = buttonIndex(event.button);
    if (index < 0) return;
    lastX_ = event.x;
    lastY_ = event.y;
    const ButtonNames& names = kButtonNames[index];
    if (down) {
        pressed_[index] = true;
        stage_.dispatchEvent(mouseEvent(names.down, event.x, event.y));
        return;
    }
    bool wasPressed = pressed_[index];
    pressed_[index] = false;
    stage_.dispatchEvent(mouseEvent(names.up, event.x, event.y));
    if (wasPressed) stage_.dispatchEvent(mouseEvent(names.click, event.x, event.y));
}

void SdlEventTranslator::translateWheel(const SDL_MouseWheelEvent& event) {
    if (event.y == 0) return;  // horizontal scrolling only
    int x = lastX_, y = lastY_;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    x = event.mouseX;
    y = event.mouseY;
#endif
    StageEvent e = mouseEvent(events::MOUSE_WHEEL, x, y);
    e.delta = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    stage_.dispatchEvent(e);
}

void SdlEventTranslator::translateTouch(const SDL_TouchFingerEvent& event, std::string_view type) {
    const long long id = static_cast<long long>(event.fingerId);
    if (type == events::TOUCH_BEGIN) {
        if (fingersDown_ == 0) primaryFinger_ = id;
        ++fingersDown_;
    }
    StageEvent e(type);
    // Finger positions arrive normalised to the window: scale to drawable (stage) pixels.
    e.stageX = event.x * window_.drawableWidth();
    e.stageY = event.y * window_.drawableHeight();
    e.touchPointID = id;
    e.isPrimaryTouchPoint = id == primaryFinger_;
    setModifiers(e, static_cast<Uint16>(SDL_GetModState()));
    if (type == events::TOUCH_END) {
        if (fingersDown_ > 0) --fingersDown_;
        if (id == primaryFinger_) primaryFinger_ = -1;
    }
    stage_.dispatchEvent(e);
}

StageEvent SdlEventTranslator::mouseEvent(std::string_view type, int windowX, int windowY) const {
    StageEvent e(type);
    // Window units to drawable pixels (they differ on high-density displays).
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_.sdlWindow(), &ww, &wh);
    e.stageX = ww > 0 ? windowX * static_cast<double>(window_.drawableWidth()) / ww : windowX;
    e.stageY = wh > 0 ? windowY * static_cast<double>(window_.drawableHeight()) / wh : windowY;
    e.buttonDown = pressed_[0];
    setModifiers(e, static_cast<Uint16>(SDL_GetModState()));
    stage_.setMousePosition(e.stageX, e.stageY);
    return e;
}

}  // namespace platform
