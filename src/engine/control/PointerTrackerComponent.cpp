#include "engine/control/PointerTrackerComponent.h"

#include "engine/rendering/cameras/CameraComponent.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

namespace {
std::string b(bool v) { return v ? "true" : "false"; }
}  // namespace

std::string PointerTrackerComponent::toString() const {
    auto vec = [this](const geom::Vec2& v) { return hasPointer ? v.toString() : std::string("null"); };
    return "Pointer clicked: " + b(clicked) + ", pressed: " + b(pressed) + ", down: " + b(down) +
           ", enabled: " + b(enabled()) + ",\nscreen position: " +
           vec(screenPosition) + ",\nworld position: " + vec(worldPosition);
}

QUENDREL_DEFINE_CLASS(PointerTrackerComponent, "tarnwick.engine.control.PointerTrackerComponent",
                      &Component::staticClass(), [](runtime::ClassBuilder<PointerTrackerComponent>& cb) {
                          using C = PointerTrackerComponent;
                          cb.field("trackPrimary", &C::trackPrimary);
                          cb.field("emulateRightClickByCtrlClicking", &C::emulateRightClickByCtrlClicking);
                          cb.field("directFollow", &C::directFollow);
                          cb.field("translateOnlyWhenDown", &C::translateOnlyWhenDown);
                          cb.field("paintSelectWhenDown", &C::paintSelectWhenDown);
                          cb.field("paintSelectColor", &C::paintSelectColor);
                          cb.field("paintSelectThickness", &C::paintSelectThickness);
                          cb.field("minSelectionSquaredDistance", &C::minSelectionSquaredDistance);
                          cb.field("_paintingStarted", &C::_paintingStarted);
                          cb.field("allowScaling", &C::allowScaling);
                          cb.field("translateFactorX", &C::translateFactorX);
                          cb.field("translateFactorY", &C::translateFactorY);
                          cb.field("scaleFactorX", &C::scaleFactorX);
                          cb.field("scaleFactorY", &C::scaleFactorY);
                          cb.field("positionChanged", &C::positionChanged);
                          cb.field("_clickUsed", &C::_clickUsed);
                          cb.field("clicked", &C::clicked);
                          cb.field("pressed", &C::pressed);
                          cb.field("down", &C::down);
                          cb.field("up", &C::up);
                          cb.field("secondaryClicked", &C::secondaryClicked);
                          cb.field("secondaryPressed", &C::secondaryPressed);
                          cb.field("secondaryDown", &C::secondaryDown);
                          cb.field("secondaryUp", &C::secondaryUp);
                          cb.field("middleClicked", &C::middleClicked);
                          cb.field("middlePressed", &C::middlePressed);
                          cb.field("middleDown", &C::middleDown);
                          cb.field("middleUp", &C::middleUp);
                          cb.field("ctrlKey", &C::ctrlKey);
                          cb.field("shiftKey", &C::shiftKey);
                          cb.field("altKey", &C::altKey);
                          cb.field("commandKey", &C::commandKey);
                          cb.field("distanceToPointer", &C::distanceToPointer);
                          cb.field(
                              "camera", [](C& c) { return runtime::Value(c.camera); },
                              [](C& c, const runtime::Value& v) { c.camera = v.as<rendering::CameraComponent>(); });
                          cb.constructor(componentConstructor<PointerTrackerComponent>());
                      })

}  // namespace tarnwick::engine::control
