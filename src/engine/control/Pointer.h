// One pointer's state as the pointer system keeps it: positions in stage pixels and in the
// world, level flags that follow the buttons and one-frame edge flags that the reset system
// clears, the pinch of two touch points, the modifier keys. Pointer 0 is the mouse or the
// primary touch point.
#pragma once

#include "geom/Vec2.h"

namespace tarnwick::engine::control {

struct Pointer {
    using Vec2 = geom::Vec2;
    Vec2 currentPosition;
    Vec2 previousPosition;
    Vec2 downPosition;
    Vec2 offset;
    Vec2 worldPosition;
    Vec2 previousWorldPosition;
    bool positionChanged = true;
    bool clicked = false, down = false, pressed = false, up = false;
    bool secondaryClicked = false, secondaryDown = false, secondaryPressed = false, secondaryUp = false;
    bool middleClicked = false, middleDown = false, middlePressed = false, middleUp = false;
    double initialDistanceToPointer = 0;
    double previousDistanceToPointer = 0;
    double distanceToPointer = 0;
    Vec2 touchCenter;
    Vec2 previousTouchCenter;
    bool ctrlKey = false, shiftKey = false, altKey = false, commandKey = false;
    long long touchPointID = -1;  // the touch point this record follows; -1 while free

    // Ends the one-frame flags (the reset system's job at the end of every engine update).
    void resetEdges() {
        clicked = pressed = positionChanged = up = false;
        middleClicked = middlePressed = middleUp = false;
        secondaryClicked = secondaryPressed = secondaryUp = false;
    }
};

}  // namespace tarnwick::engine::control
