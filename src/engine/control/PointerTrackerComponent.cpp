/*
 * Gives the tracker component its debug text and registers its settings and copied state with the
 * reflection system. Other systems fill and read the fields; nothing here changes them except the
 * registered camera setter.
 */
#include "engine/control/PointerTrackerComponent.h"

#include "engine/control/Package.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

namespace {
std::string b(bool v) { return v ? "true" : "false"; }
}  // namespace

std::string PointerTrackerComponent::toString() const {
    // Until a pointer has been copied, the vectors hold no real position, so "null" is printed
    // instead of coordinates that look valid.
    auto vec = [this](const geom::Vec2& v) { return hasPointer ? v.toString() : std::string("null"); };
    return "Pointer clicked: " + b(clicked) + ", pressed: " + b(pressed) + ", down: " + b(down) +
           ", enabled: " + b(enabled()) + ",\nscreen position: " +
           vec(screenPosition) + ",\nworld position: " + vec(worldPosition);
}

QUENDREL_DEFINE_CLASS(PointerTrackerComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<PointerTrackerComponent>& cb) {
                          using C = PointerTrackerComponent;
                          // The copied positions, the rubber band's start point and the flags
                          // telling whether these are set are not in this list. A field added to
                          // the class is not registered until it is named here.
                          QUENDREL_FIELDS(cb, trackPrimary, emulateRightClickByCtrlClicking, directFollow,
                                          translateOnlyWhenDown, paintSelectWhenDown, paintSelectColor,
                                          paintSelectThickness, minSelectionSquaredDistance, _paintingStarted,
                                          allowScaling, translateFactorX, translateFactorY, scaleFactorX,
                                          scaleFactorY, positionChanged, _clickUsed, clicked, pressed, down,
                                          up, secondaryClicked, secondaryPressed, secondaryDown, secondaryUp,
                                          middleClicked, middlePressed, middleDown, middleUp, ctrlKey,
                                          shiftKey, altKey, commandKey, distanceToPointer);
                          // The camera has its own getter and setter, which convert between the
                          // reflected value and the plain pointer the component stores.
                          cb.field(
                              "camera", [](C& c) { return runtime::Value(c.camera); },
                              [](C& c, const runtime::Value& v) { c.camera = v.as<rendering::CameraComponent>(); });
                          cb.constructor(componentConstructor<PointerTrackerComponent>());
                      })

}  // namespace tarnwick::engine::control
