/*
 * Turns an entity's settings into a kit body and converts positions, velocities, impulses and
 * rotations between the two. createBody comes first, because the shape and space steps act on the
 * body only if it exists; shapes are then copied in and set_space places the body. After that,
 * writes multiply lengths by `meter` and reads divide by it, with `tempVec` as scratch shared by
 * getters and setters. `meter` must be final before createBody: changing it later leaves the body
 * and its shapes at the old scale while the conversions use the new one.
 */
#include "engine/physics/RigidBodyComponent.h"

#include <cmath>
#include <numbers>

#include "engine/physics/ColliderComponent.h"
#include "engine/physics/Package.h"
#include "runtime/GeomValues.h"

namespace tarnwick::engine::physics {

using geom::Vec2;
using runtime::Ref;

// Both axes must keep length 1: getForwardVelocity and getLateralVelocity project onto them
// without normalising.
const Vec2 RigidBodyComponent::up{0, 1};
const Vec2 RigidBodyComponent::right{1, 0};

namespace {
constexpr double kPi = std::numbers::pi;
const char* boolText(bool b) { return b ? "true" : "false"; }
}  // namespace

// createBody tests isKinematic first and would pick the right type anyway; clearing isDynamic here
// keeps the flag truthful for others that read it, such as toString and clone.
void RigidBodyComponent::constructed() {
    Component::constructed();
    // A kinematic definition needs no `isDynamic: false` of its own.
    if (isKinematic) isDynamic = false;
}

// Disabling takes the body out of its space but leaves `_space` set, so enabling again puts it
// back in the same one. Without a body only the flag changes.
bool RigidBodyComponent::set_enabled(bool value) {
    if (value == _enabled) return value;
    _enabled = value;
    if (body) body->setSpace(value ? _space : nullptr);
    return value;
}

kit::Space* RigidBodyComponent::get_space() { return _space; }

// Without a body the space is only remembered, and createBody does not apply it. Because an
// unchanged space returns early, repeating the call after createBody would not place the body
// either, so make the body before setting its space. Null takes the body out.
kit::Space* RigidBodyComponent::set_space(kit::Space* space) {
    if (space == _space) return space;
    _space = space;
    if (body) body->setSpace(space);
    return space;
}

bool RigidBodyComponent::hasBody() { return static_cast<bool>(body); }

kit::Body* RigidBodyComponent::createBody(const Vec2& position, double rotation) {
    // Kinematic wins over dynamic, so a definition with both flags set gives a kinematic body.
    const kit::BodyType type = isKinematic ? kit::BodyType::KINEMATIC
                               : isDynamic ? kit::BodyType::DYNAMIC
                                           : kit::BodyType::STATIC;
    body = runtime::make<kit::Body>(type, position * meter);
    // Rotation 0 becomes kit angle π, and rotation π becomes 0.
    const double angle = kPi - rotation;
    if (body->rotation() != angle) body->setRotation(angle);
    body->setBullet(isBullet);
    body->setAllowRotation(allowRotation);
    return body.get();
}

void RigidBodyComponent::addPlacedShapesFromCollider(ColliderComponent& collider, RigidBodyComponent& source,
                                                     PhysicsNode* userNode, double rotation, const Vec2& offset) {
    // The collider's one group serves for both collisions and sensing, while the two masks are
    // built separately. The lists hold bit values that are ORed together: collidesWith {1, 4}
    // gives mask 5, and an empty list gives mask 0.
    kit::InteractionFilter filter;
    filter.collisionGroup = collider.collisionGroup;
    filter.sensorGroup = collider.collisionGroup;
    filter.collisionMask = 0;
    for (int c : collider.collidesWith) filter.collisionMask |= c;
    filter.sensorMask = 0;
    for (int s : collider.senses) filter.sensorMask |= s;
    kit::Material material;
    material.density = source.density;
    material.elasticity = source.elasticity;
    material.dynamicFriction = source.dynamicFriction;
    material.staticFriction = source.staticFriction;
    material.rollingFriction = source.rollingFriction;
    for (const Ref<kit::Shape>& shape : collider.shapes) {
        // Material, filter and sensor flag are written to the collider's own shape before it is
        // copied, so the copy starts out with them. The template therefore keeps the settings of
        // the last call, even when there is no body.
        shape->setMaterial(material);
        shape->setFilter(filter);
        shape->setSensorEnabled(source.isSensor);
        Ref<kit::Shape> copy = shape->copy();
        copy->node = userNode;
        // The order matters: scaling and turning act about the shape's origin, and the offset,
        // already in kit units, comes last so that neither changes it. With meter 128, rotation 0
        // and offset (64, 0), the point (1, 0) goes to (128, 0) and then (192, 0); moving first
        // would give 65 × 128 = 8320.
        copy->scale(meter, meter);
        copy->rotate(rotation);
        copy->translate(offset);
        if (body) body->addShape(copy.get());
    }
}

const std::vector<Ref<kit::Shape>>& RigidBodyComponent::addShapesFromCollider(ColliderComponent& collider,
                                                                              RigidBodyComponent& source,
                                                                              PhysicsNode* userNode) {
    addPlacedShapesFromCollider(collider, source, userNode, 0, {});
    return collider.shapes;
}

double RigidBodyComponent::get_mass() { return body ? body->mass() : 0.0; }

const Vec2& RigidBodyComponent::get_velocity() {
    const Vec2 v = body->velocity();
    tempVec.setxy(v.x / meter, v.y / meter);
    return tempVec;
}

// Without a body the velocity is dropped, not kept for a later createBody. The return value is the
// caller's own vector, still in game units.
const Vec2& RigidBodyComponent::set_velocity(const Vec2& v) {
    tempVec.setxy(v.x * meter, v.y * meter);
    if (body) body->setVelocity(tempVec);
    return v;
}

// The impulse is scaled just as velocity is, so dividing it by the body's mass gives the change of
// velocity in game units.
void RigidBodyComponent::applyImpulse(const Vec2& impulse) {
    tempVec.setxy(impulse.x * meter, impulse.y * meter);
    body->applyImpulse(tempVec);
}

// Passed on as given: there is no length to scale by `meter`, and the sign is the kit's, whose
// angles run opposite to engine rotations.
void RigidBodyComponent::applyAngularImpulse(double impulse) { body->applyAngularImpulse(impulse); }

void RigidBodyComponent::applyImpulseForward(double size) {
    // With k = π − e, the vector (sin k, −cos k) equals (sin e, cos e), the heading for engine
    // rotation e. At rotation 0, size 2 and meter 128 the impulse is (0, 256).
    const double k = body->rotation();
    tempVec.setxy(std::sin(k) * size * meter, -std::cos(k) * size * meter);
    body->applyImpulse(tempVec);
}

// The direction is worked out once, from the angle at the time of the call. When the body turns,
// call again to push along the new heading.
void RigidBodyComponent::setConstantForceForward(double size) {
    const double k = body->rotation();
    tempVec.setxy(std::sin(k) * size * meter, -std::cos(k) * size * meter);
    body->setForce(tempVec);
}

Vec2 RigidBodyComponent::getForwardVelocity(bool) {
    // Projects the velocity on the body's axis: with f = (0, 1), velocity (300, 256) and meter
    // 128, d is 256 and the result (0, 2). The sign of the axis does not matter, since negating f
    // negates d as well. The result is a fresh vector, so it leaves `tempVec` alone.
    Vec2 f = body->localVectorToWorld(up);
    const double d = f.dot(body->velocity());
    return f.muleq(d).muleq(1.0 / meter);
}

Vec2 RigidBodyComponent::getLateralVelocity(bool) {
    Vec2 f = body->localVectorToWorld(right);
    const double d = f.dot(body->velocity());
    return f.muleq(d).muleq(1.0 / meter);
}

// The follow targets are shared, not cloned: the copy follows the same world bodies as the source.
Ref<RigidBodyComponent> RigidBodyComponent::clone() {
    auto c = Component::create<RigidBodyComponent>();
    c->density = density;
    c->elasticity = elasticity;
    c->dynamicFriction = dynamicFriction;
    c->staticFriction = staticFriction;
    c->rollingFriction = rollingFriction;
    c->isDynamic = isDynamic;
    c->isSensor = isSensor;
    c->isKinematic = isKinematic;
    c->isBullet = isBullet;
    c->allowRotation = allowRotation;
    c->layer = layer;
    c->copyPositionFrom = copyPositionFrom;
    c->copyRotationFrom = copyRotationFrom;
    return c;
}

double RigidBodyComponent::get_rotation() { return -body->rotation() - kPi; }

// Rotation 0 sets the kit angle to π, and get_rotation then reads −2π, so compare rotations modulo
// 2π, not for equality.
double RigidBodyComponent::set_rotation(double rotation) {
    body->setRotation(kPi - rotation);
    return rotation;
}

// Subtracts because the kit angle is π − e: from e = 0.5, a delta of 0.25 takes the kit angle from
// π − 0.5 to π − 0.75, which is e = 0.75.
void RigidBodyComponent::addRotation(double delta) { body->setRotation(body->rotation() - delta); }

const Vec2& RigidBodyComponent::get_position() {
    const Vec2 p = body->position();
    tempVec.setxy(p.x / meter, p.y / meter);
    return tempVec;
}

const Vec2& RigidBodyComponent::set_position(const Vec2& p) {
    tempVec.setxy(p.x * meter, p.y * meter);
    body->setPosition(tempVec);
    return p;
}

void RigidBodyComponent::setPositionAndRotation(const Vec2& p, double angle) {
    body->setPosition(p);
    body->setRotation(angle);
}

// Works on the body's copies only. The collider's templates and `meter` stay as they are, so
// shapes added later come in unscaled.
void RigidBodyComponent::scale(double sx, double sy) { body->scaleShapes(sx, sy); }

std::string RigidBodyComponent::toString() const {
    return std::string("RigidBody: sensor: ") + boolText(isSensor) + ", dynamic: " + boolText(isDynamic) +
           ", hasBody: " + boolText(static_cast<bool>(body));
}

std::string RigidBodyMoverComponent::toString() const {
    return "RBMover: acceleration: " + runtime::numberToString(acceleration) +
           ", torque: " + runtime::numberToString(torque);
}

// --- Registration -------------------------------------------------------------------------

QUENDREL_DEFINE_CLASS(RigidBodyComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<RigidBodyComponent>& b) {
                          using T = RigidBodyComponent;
                          using runtime::Value;
                          // These are the same settings that clone copies; a new setting belongs
                          // in both lists.
                          QUENDREL_FIELDS(b, density, elasticity, dynamicFriction, staticFriction,
                                          rollingFriction, isDynamic, isSensor, isKinematic, isBullet,
                                          allowRotation, layer, copyPositionFrom, copyRotationFrom);
                          b.field("body", [](T& c) { return Value(c.body); });
                          QUENDREL_FIELDS(b, tempVec, meter);
                          b.field("_space", [](T& c) { return Value(c._space); });
                          // Can be read before createBody, when get_mass answers 0.
                          b.field("mass", [](T& c) { return Value(c.get_mass()); });
                          QUENDREL_METHODS(b, set_enabled, reuse, get_space, set_space, hasBody, get_mass,
                                           get_velocity, set_velocity, applyImpulse, applyAngularImpulse,
                                           applyImpulseForward, setConstantForceForward, getForwardVelocity,
                                           getLateralVelocity, clone, get_rotation, set_rotation, addRotation,
                                           get_position, set_position, setPositionAndRotation, scale);
                          b.staticField("up", [] { return runtime::toValue(RigidBodyComponent::up); });
                          b.staticField("right", [] { return runtime::toValue(RigidBodyComponent::right); });
                          b.constructor(componentConstructor<RigidBodyComponent>());
                      })

QUENDREL_DEFINE_CLASS(RigidBodyMoverComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<RigidBodyMoverComponent>& b) {
                          QUENDREL_FIELDS(b, acceleration, torque);
                          b.constructor(componentConstructor<RigidBodyMoverComponent>());
                      })

}  // namespace tarnwick::engine::physics
