// Private to the platform layer: turns SDL's events into the stage's events.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <array>
#include <map>

#include "platform/Stage.h"
#include "platform/fwd.h"

namespace platform {

class SdlEventTranslator {
public:
    SdlEventTranslator(Stage& stage, const Window& window) : stage_(stage), window_(window) {}
    ~SdlEventTranslator();  // closes the controllers it opened
    SdlEventTranslator(const SdlEventTranslator&) = delete;
    SdlEventTranslator& operator=(const SdlEventTranslator&) = delete;
    // Dispatches the stage events this SDL event stands for (none for most kinds).
    // SDL_QUIT is not handled here.
    void translate(const SDL_Event& event);

private:
    void translateWindowEvent(const SDL_WindowEvent& event);
    void translateKey(const SDL_KeyboardEvent& event, std::string_view type);
    void translateButton(const SDL_MouseButtonEvent& event, bool down);
    void translateWheel(const SDL_MouseWheelEvent& event);
    void translateTouch(const SDL_TouchFingerEvent& event, std::string_view type);
    StageEvent mouseEvent(std::string_view type, int windowX, int windowY) const;
    // Opens a controller plugged in (its events flow only while it is open) or closes one
    // unplugged, then reports it.
    void translateControllerDevice(const SDL_ControllerDeviceEvent& event, bool added);
    void translateControllerAxis(const SDL_ControllerAxisEvent& event);
    void translateControllerButton(const SDL_ControllerButtonEvent& event, bool down);
    void translateHat(const SDL_JoyHatEvent& event);
    void translateBall(const SDL_JoyBallEvent& event);

    Stage& stage_;
    const Window& window_;
    bool pressed_[3] = {false, false, false};  // left, right, middle went down on the stage
    int lastX_ = 0, lastY_ = 0;                // last pointer position, window units
    long long primaryFinger_ = -1;             // the primary touch point while it lasts
    int fingersDown_ = 0;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;      // opened here, by instance id
    std::map<SDL_JoystickID, std::array<double, 6>> controllerAxes_;  // in axisMove order
};

}  // namespace platform
