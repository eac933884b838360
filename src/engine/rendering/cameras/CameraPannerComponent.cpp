#include "engine/rendering/cameras/CameraPannerComponent.h"

#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {

CameraPannerComponent::CameraPannerComponent() : targets(runtime::newArray()) {}

std::string CameraPannerComponent::toString() const {
    return "Camera Panner, targets: " + runtime::toString(targets);
}

QUENDREL_DEFINE_CLASS(CameraPannerComponent, "tarnwick.engine.rendering.CameraPannerComponent",
                      &Component::staticClass(), [](runtime::ClassBuilder<CameraPannerComponent>& b) {
                          using C = CameraPannerComponent;
                          b.field("timePerTarget", &C::timePerTarget);
                          b.field("targets", &C::targets);
                          b.field("currentTargetIndex", &C::currentTargetIndex);
                          b.field("timeAtCurrentTarget", &C::timeAtCurrentTarget);
                          b.field("useUnadjustedFrameTime", &C::useUnadjustedFrameTime);
                          b.field("duration", &C::duration);
                          b.field("loop", &C::loop);
                          b.constructor(componentConstructor<CameraPannerComponent>());
                      })

}  // namespace tarnwick::engine::rendering
