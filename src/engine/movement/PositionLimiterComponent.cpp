/*
 * Makes the limiter's bounds and its optional target available to the runtime as named fields, and
 * formats the bounds as text. The component holds data only; the clamping is done elsewhere.
 */
#include "engine/movement/PositionLimiterComponent.h"

#include "engine/movement/Package.h"
#include "runtime/GeomValues.h"

namespace tarnwick::engine::movement {

using runtime::numberToString;
using runtime::Value;

std::string PositionLimiterComponent::toString() const {
    return "Position Limiter " + numberToString(minX) + "," + numberToString(minY) + " to " + numberToString(maxX) +
           "," + numberToString(maxY);
}

QUENDREL_DEFINE_CLASS(PositionLimiterComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<PositionLimiterComponent>& b) {
                          using T = PositionLimiterComponent;
                          QUENDREL_FIELDS(b, minX, minY, maxX, maxY);
                          // Bound by hand because the target is optional: an unset one reads as
                          // null, and writing null clears it, so the state survives being read and
                          // written back.
                          b.field(
                              "target", [](T& c) { return c.target ? runtime::toValue(*c.target) : Value(); },
                              [](T& c, const Value& v) {
                                  // Without this test a null would be converted to a Vec2 and the
                                  // target would count as set.
                                  if (v.isNull())
                                      c.target.reset();
                                  else
                                      c.target = runtime::fromValue<geom::Vec2>(v);
                              });
                          b.constructor(componentConstructor<PositionLimiterComponent>());
                      })

}  // namespace tarnwick::engine::movement
