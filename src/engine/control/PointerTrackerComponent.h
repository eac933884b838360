// One entity's copy of a pointer's state, refreshed every frame by the pointer tracker system,
// and how the entity follows the pointer: placed on it, moved along with it while a button is
// held, or moved and scaled by a two-finger pinch. `paintSelect*` configure the rubber band
// that the selection system draws for this tracker.
//
// The positions are the tracker's own copies of its pointer's, taken at each refresh, so they
// stay valid after the pointer system has gone.
#pragma once

#include <string>

#include "ecs/Component.h"
#include "engine/rendering/cameras/fwd.h"
#include "geom/Vec2.h"

namespace tarnwick::engine::control {

class PointerTrackerComponent : public Component {
    QUENDREL_CLASS(PointerTrackerComponent)
public:
    static constexpr int NONE = 0;
    static constexpr int PRIMARY = 1;
    static constexpr int MIDDLE = 2;
    static constexpr int SECONDARY = 3;

    std::string toString() const override;

    bool trackPrimary = true;
    bool emulateRightClickByCtrlClicking = true;
    bool directFollow = false;
    int translateOnlyWhenDown = NONE;
    int paintSelectWhenDown = NONE;
    int paintSelectColor = 0xFFFFFF;
    double paintSelectThickness = 2.0;
    double minSelectionSquaredDistance = 0.1;
    bool hasPaintStart = false;  // a rubber-band press is under way from _paintStartCoordinates
    geom::Vec2 _paintStartCoordinates;
    bool _paintingStarted = false;
    bool allowScaling = true;
    double translateFactorX = 1.0, translateFactorY = 1.0;
    double scaleFactorX = 1.0, scaleFactorY = 1.0;
    bool positionChanged = true;
    bool _clickUsed = false;
    bool clicked = false, pressed = false, down = false, up = false;
    bool secondaryClicked = false, secondaryPressed = false, secondaryDown = false, secondaryUp = false;
    bool middleClicked = false, middlePressed = false, middleDown = false, middleUp = false;
    bool ctrlKey = false, shiftKey = false, altKey = false, commandKey = false;
    double distanceToPointer = 0;
    bool hasPointer = false;  // the positions below have been copied from a pointer
    geom::Vec2 screenPosition, worldPosition, downPosition, offset;
    // Set to a screen-projected camera, the tracker works in that camera's screen space.
    // Cleared when the tracker leaves the system.
    rendering::CameraComponent* camera = nullptr;

    // Screen position at the previous refresh, for movement in screen space.
    geom::Vec2 lastScreenPosition;
    bool hasLastScreenPosition = false;
};

}  // namespace tarnwick::engine::control
