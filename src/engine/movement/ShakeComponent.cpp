/*
 * Registers the two shake components with the runtime and gives them their text forms. The camera
 * variant has ShakeComponent's class as its parent and adds just the camera and its own reuse, so
 * the timing and strength fields are bound once, on the parent.
 */
#include "engine/movement/ShakeComponent.h"

#include "engine/movement/Package.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "runtime/GeomValues.h"

namespace tarnwick::engine::movement {

using runtime::numberToString;
using runtime::Value;

std::string ShakeComponent::toString() const {
    return "Shake: " + numberToString(elapsed) + "/" + numberToString(duration) +
           " with magnitude: " + numberToString(magnitude);
}

// Defined here because the header only forward-declares CameraComponent, while destroying the Ref
// to it can need the full type.
CameraShakerComponent::~CameraShakerComponent() = default;

std::string CameraShakerComponent::toString() const {
    return "Shake Camera: " + numberToString(elapsed) + "/" + numberToString(duration) +
           " with magnitude: " + numberToString(magnitude);
}

QUENDREL_DEFINE_CLASS(ShakeComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<ShakeComponent>& b) {
                          using T = ShakeComponent;
                          // CameraShakeSystem fills a new shake through these names, so renaming a
                          // field means changing the keys there too.
                          QUENDREL_FIELDS(b, duration, magnitude, useUnadjustedFrameTime, elapsed);
                          // Null stands for no shake under way. Writing null clears the stored
                          // position, and ShakeSystem then captures the current one at its next
                          // active update.
                          b.field(
                              "originalPosition",
                              [](T& c) { return c.originalPosition ? runtime::toValue(*c.originalPosition) : Value(); },
                              [](T& c, const Value& v) {
                                  if (v.isNull())
                                      c.originalPosition.reset();
                                  else
                                      c.originalPosition = runtime::fromValue<geom::Vec2>(v);
                              });
                          b.constructor(componentConstructor<ShakeComponent>());
                      })

QUENDREL_DEFINE_CLASS(CameraShakerComponent, &ShakeComponent::staticClass(),
                      [](runtime::ClassBuilder<CameraShakerComponent>& b) {
                          QUENDREL_FIELD(b, camera);
                          // Binds the empty override, so reusing a request leaves its duration,
                          // magnitude and camera as they are.
                          QUENDREL_METHOD(b, reuse);
                          b.constructor(componentConstructor<CameraShakerComponent>());
                      })

}  // namespace tarnwick::engine::movement
