/*
 * Gives a camera rig's settings their starting key lists and edge zones, and registers the class
 * and its fields with the runtime. The lists with no default keys start as empty arrays, not null:
 * CameraControlSystem takes an empty list as no key held, but leaves the rig alone when a list it
 * checks is not an array.
 */
#include "engine/control/CameraControlComponent.h"

#include "engine/control/Package.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

namespace {
// Builds a new array on each call, so no two fields or components share a list and a change to one
// leaves the others as they were.
runtime::Value codes(std::initializer_list<int> list) {
    auto a = runtime::newArray();
    for (int c : list) a->items.emplace_back(c);
    return runtime::Value(a);
}
}  // namespace

// The four thresholds follow the order top, right, bottom, left, which CameraControlSystem reads
// by index.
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

QUENDREL_DEFINE_CLASS(CameraControlComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<CameraControlComponent>& b) {
                          QUENDREL_FIELDS(b, leftKeyCodes, rightKeyCodes, upKeyCodes, downKeyCodes,
                                          zoomInKeyCodes, zoomOutKeyCodes, rotateLeftKeyCodes,
                                          rotateRightKeyCodes, resetKeyCodes, panningRate, zoomRate,
                                          wheelZoomRate, maxZoom, minZoom, referenceZoomDisplayArea,
                                          edgeScroll, edgeScrollThresholds);
                          b.constructor(componentConstructor<CameraControlComponent>());
                      })

}  // namespace tarnwick::engine::control
