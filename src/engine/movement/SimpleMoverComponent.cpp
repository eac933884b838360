/*
 * Registers the simple mover with the reflection layer and turns the definition's starting
 * velocity into the live one. The "x" and "y" setters park raw values in two holding fields,
 * constructed() reads them into speed, and from then on the two getters report the live velocity.
 */
#include "engine/movement/SimpleMoverComponent.h"

#include "engine/movement/Package.h"
#include "runtime/GeomValues.h"

namespace tarnwick::engine::movement {

using runtime::Value;

void SimpleMoverComponent::constructed() {
    Component::constructed();
    acceleration = Vec2();
    // A definition may leave a key out or give something other than a number; that axis then
    // starts at 0. With x = 4 and no y the speed is (4, 0).
    auto number = [](const Value& v) { return v.isNumber() ? v.asNumber() : 0.0; };
    speed = Vec2(number(_definitionX), number(_definitionY));
    // The raw values have served their purpose, so the fields go back to null.
    _definitionX = _definitionY = Value();
}

std::string SimpleMoverComponent::toString() const {
    // Cutting toward zero shows -2.7 as -2 and a damping of 0.1 as 0.
    auto n = [](double v) { return std::to_string(runtime::truncToInt(v)); };
    return "sX: " + n(speed.x) + ", sY: " + n(speed.y) + "\naX: " + n(acceleration.x) + ", aY: " + n(acceleration.y) +
           ", damp: " + n(damping);
}

QUENDREL_DEFINE_CLASS(SimpleMoverComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<SimpleMoverComponent>& b) {
                          using T = SimpleMoverComponent;
                          QUENDREL_FIELDS(b, speed, maxSpeed, angularVelocity, ignoreRotation, damping,
                                          acceleration);
                          b.field(
                              "direction", [](T& c) { return c.direction ? runtime::toValue(*c.direction) : Value(); },
                              [](T& c, const Value& v) {
                                  // Null stands for "no direction" in both accessors, so an absent
                                  // value survives a round trip.
                                  if (v.isNull())
                                      c.direction.reset();
                                  else
                                      c.direction = runtime::fromValue<geom::Vec2>(v);
                              });
                          // Definition keys of the starting velocity.
                          b.field(
                              "x", [](T& c) { return Value(c.speed.x); },
                              [](T& c, const Value& v) { c._definitionX = v; });
                          b.field(
                              "y", [](T& c) { return Value(c.speed.y); },
                              [](T& c, const Value& v) { c._definitionY = v; });
                          b.constructor(componentConstructor<SimpleMoverComponent>());
                      })

}  // namespace tarnwick::engine::movement
