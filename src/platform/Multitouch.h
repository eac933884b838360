// Whether pointer input comes as touch points rather than the mouse. The desktop answers false;
// a build for touch screens (or a test) switches it on before the input systems start.
#pragma once

namespace platform::multitouch {

inline bool& touchModeFlag() {
    static bool flag = false;
    return flag;
}
inline bool supportsTouchEvents() { return touchModeFlag(); }
inline void setSupportsTouchEvents(bool on) { touchModeFlag() = on; }

}  // namespace platform::multitouch
