/*
 * Gives each new panner an empty array of targets, which CameraPannerSystem treats as no tour, and
 * makes the fields and the constructor known to the runtime.
 */
#include "engine/rendering/cameras/CameraPannerComponent.h"

#include "engine/rendering/gpu/Package.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {

CameraPannerComponent::CameraPannerComponent() : targets(runtime::newArray()) {}

std::string CameraPannerComponent::toString() const {
    return "Camera Panner, targets: " + runtime::toString(targets);
}

QUENDREL_DEFINE_CLASS(CameraPannerComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<CameraPannerComponent>& b) {
                          // A field missing from this list still works in C++ but is not
                          // registered with the runtime.
                          QUENDREL_FIELDS(b, timePerTarget, targets, currentTargetIndex, timeAtCurrentTarget,
                                          useUnadjustedFrameTime, duration, loop);
                          b.constructor(componentConstructor<CameraPannerComponent>());
                      })

}  // namespace tarnwick::engine::rendering
