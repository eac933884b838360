// A camera tour: the targets a camera glides to in turn, how long each glide takes and how
// long the camera holds at each target, and the tour's progress. CameraPannerSystem runs the
// tour by setting up the entity's TweenerComponent, which moves the transform's `position`.
//
// A target is an Entity (its transform's position), a TransformComponent (its position) or
// a point (any value with numeric `x` and `y`); its position is sampled once, when the glide
// towards it is set up. To start or restart a tour: set `targets`, set `currentTargetIndex`
// to −1 and enable the component.
#pragma once

#include <string>

#include "ecs/Component.h"

namespace tarnwick::engine::rendering {

class CameraPannerComponent : public Component {
    QUENDREL_CLASS(CameraPannerComponent)
public:
    CameraPannerComponent();

    // "Camera Panner, targets: " and the targets' text form.
    std::string toString() const override;

    double timePerTarget = 3.0;       // seconds held at a target after arriving
    runtime::Value targets;           // an array in visiting order; null once a tour is over
    int currentTargetIndex = -1;      // the target approached or held; −1 for none
    double timeAtCurrentTarget = 0.0;  // seconds held so far
    bool useUnadjustedFrameTime = true;  // the hold counts real time, not slowed game time
    double duration = 1.0;            // seconds per glide
    bool loop = true;                 // after the last target, start again at the first
};

}  // namespace tarnwick::engine::rendering
