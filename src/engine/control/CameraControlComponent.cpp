#include "engine/control/CameraControlComponent.h"

#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

namespace {
runtime::Value codes(std::initializer_list<int> list) {
    auto a = runtime::newArray();
    for (int c : list) a->items.emplace_back(c);
    return runtime::Value(a);
}
}  // namespace

CameraControlComponent::CameraControlComponent()
    : leftKeyCodes(codes({37, 65})),
      rightKeyCodes(codes({39, 68})),
      upKeyCodes(codes({38, 87})),
      downKeyCodes(codes({40, 83})),
      zoomInKeyCodes(codes({})),
      zoomOutKeyCodes(codes({})),
      rotateLeftKeyCodes(codes({})),
      rotateRightKeyCodes(codes({})),
      resetKeyCodes(codes({})),
      edgeScrollThresholds(codes({10, 10, 10, 10})) {}

std::string CameraControlComponent::toString() const {
    return "CameraControl, panrate: " + runtime::toString(runtime::Value(panningRate)) +
           ", zoomrate: " + runtime::toString(runtime::Value(zoomRate)) +
           ", wheelzoomrate: " + runtime::toString(runtime::Value(wheelZoomRate));
}

QUENDREL_DEFINE_CLASS(CameraControlComponent, "tarnwick.engine.control.CameraControlComponent",
                      &Component::staticClass(), [](runtime::ClassBuilder<CameraControlComponent>& b) {
                          using C = CameraControlComponent;
                          b.field("leftKeyCodes", &C::leftKeyCodes);
                          b.field("rightKeyCodes", &C::rightKeyCodes);
                          b.field("upKeyCodes", &C::upKeyCodes);
                          b.field("downKeyCodes", &C::downKeyCodes);
                          b.field("zoomInKeyCodes", &C::zoomInKeyCodes);
                          b.field("zoomOutKeyCodes", &C::zoomOutKeyCodes);
                          b.field("rotateLeftKeyCodes", &C::rotateLeftKeyCodes);
                          b.field("rotateRightKeyCodes", &C::rotateRightKeyCodes);
                          b.field("resetKeyCodes", &C::resetKeyCodes);
                          b.field("panningRate", &C::panningRate);
                          b.field("zoomRate", &C::zoomRate);
                          b.field("wheelZoomRate", &C::wheelZoomRate);
                          b.field("maxZoom", &C::maxZoom);
                          b.field("minZoom", &C::minZoom);
                          b.field("referenceZoomDisplayArea", &C::referenceZoomDisplayArea);
                          b.field("edgeScroll", &C::edgeScroll);
                          b.field("edgeScrollThresholds", &C::edgeScrollThresholds);
                          b.constructor(componentConstructor<CameraControlComponent>());
                      })

}  // namespace tarnwick::engine::control
