// Settings of a camera rig the player moves: pan keys, zoom keys and wheel, reset keys, edge
// scrolling and the zoom limits. Key lists are arrays of key codes.
#pragma once

#include <string>

#include "ecs/Component.h"

namespace tarnwick::engine::control {

class CameraControlComponent : public Component {
    QUENDREL_CLASS(CameraControlComponent)
public:
    CameraControlComponent();
    // "CameraControl, panrate: …, zoomrate: …, wheelzoomrate: …".
    std::string toString() const override;

    runtime::Value leftKeyCodes, rightKeyCodes, upKeyCodes, downKeyCodes;
    runtime::Value zoomInKeyCodes, zoomOutKeyCodes, rotateLeftKeyCodes, rotateRightKeyCodes, resetKeyCodes;
    double panningRate = 1.0;    // view pixels per update
    double zoomRate = 1.01;      // per update while a zoom key is held
    double wheelZoomRate = 1.2;  // per update in which the wheel turned
    double maxZoom = 1.0;
    double minZoom = 0.25;
    int referenceZoomDisplayArea = 0;  // display width at which the limits hold as given; 0: no limits
    bool edgeScroll = true;
    runtime::Value edgeScrollThresholds;  // top, right, bottom, left, in pixels
};

}  // namespace tarnwick::engine::control
