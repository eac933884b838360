#include "engine/physics/RigidBodyComponent.h"

#include <cmath>
#include <numbers>

#include "engine/physics/ColliderComponent.h"
#include "runtime/GeomValues.h"

namespace tarnwick::engine::physics {

using geom::Vec2;
using runtime::Ref;

const Vec2 RigidBodyComponent::up{0, 1};
const Vec2 RigidBodyComponent::right{1, 0};

namespace {
constexpr double kPi = std::numbers::pi;
const char* boolText(bool b) { return b ? "true" : "false"; }
}  // namespace

void RigidBodyComponent::constructed() {
    Component::constructed();
    // A kinematic definition needs no `isDynamic: false` of its own.
    if (isKinematic) isDynamic = false;
}

bool RigidBodyComponent::set_enabled(bool value) {
    if (value == _enabled) return value;
    _enabled = value;
    if (body) body->setSpace(value ? _space : nullptr);
    return value;
}

kit::Space* RigidBodyComponent::get_space() { return _space; }

kit::Space* RigidBodyComponent::set_space(kit::Space* space) {
    if (space == _space) return space;
    _space = space;
    if (body) body->setSpace(space);
    return space;
}

bool RigidBodyComponent::hasBody() { return static_cast<bool>(body); }

kit::Body* RigidBodyComponent::createBody(const Vec2& position, double rotation) {
    const kit::BodyType type = isKinematic ? kit::BodyType::KINEMATIC
                               : isDynamic ? kit::BodyType::DYNAMIC
                                           : kit::BodyType::STATIC;
    body = runtime::make<kit::Body>(type, position * meter);
    const double angle = kPi - rotation;
    if (body->rotation() != angle) body->setRotation(angle);
    body->setBullet(isBullet);
    body->setAllowRotation(allowRotation);
    return body.get();
}

void RigidBodyComponent::addPlacedShapesFromCollider(ColliderComponent& collider, RigidBodyComponent& source,
                                                     PhysicsNode* userNode, double rotation, const Vec2& offset) {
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
        shape->setMaterial(material);
        shape->setFilter(filter);
        shape->setSensorEnabled(source.isSensor);
        Ref<kit::Shape> copy = shape->copy();
        copy->node = userNode;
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

const Vec2& RigidBodyComponent::set_velocity(const Vec2& v) {
    tempVec.setxy(v.x * meter, v.y * meter);
    if (body) body->setVelocity(tempVec);
    return v;
}

void RigidBodyComponent::applyImpulse(const Vec2& impulse) {
    tempVec.setxy(impulse.x * meter, impulse.y * meter);
    body->applyImpulse(tempVec);
}

void RigidBodyComponent::applyAngularImpulse(double impulse) { body->applyAngularImpulse(impulse); }

void RigidBodyComponent::applyImpulseForward(double size) {
    const double k = body->rotation();
    tempVec.setxy(std::sin(k) * size * meter, -std::cos(k) * size * meter);
    body->applyImpulse(tempVec);
}

void RigidBodyComponent::setConstantForceForward(double size) {
    const double k = body->rotation();
    tempVec.setxy(std::sin(k) * size * meter, -std::cos(k) * size * meter);
    body->setForce(tempVec);
}

Vec2 RigidBodyComponent::getForwardVelocity(bool) {
    Vec2 f = body->localVectorToWorld(up);
    const double d = f.dot(body->velocity());
    return f.muleq(d).muleq(1.0 / meter);
}

Vec2 RigidBodyComponent::getLateralVelocity(bool) {
    Vec2 f = body->localVectorToWorld(right);
    const double d = f.dot(body->velocity());
    return f.muleq(d).muleq(1.0 / meter);
}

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

double RigidBodyComponent::set_rotation(double rotation) {
    body->setRotation(kPi - rotation);
    return rotation;
}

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

QUENDREL_DEFINE_CLASS(RigidBodyComponent, "tarnwick.engine.physics.RigidBodyComponent", &Component::staticClass(),
                      [](runtime::ClassBuilder<RigidBodyComponent>& b) {
                          using T = RigidBodyComponent;
                          using runtime::Value;
                          b.field("density", &T::density);
                          b.field("elasticity", &T::elasticity);
                          b.field("dynamicFriction", &T::dynamicFriction);
                          b.field("staticFriction", &T::staticFriction);
                          b.field("rollingFriction", &T::rollingFriction);
                          b.field("isDynamic", &T::isDynamic);
                          b.field("isSensor", &T::isSensor);
                          b.field("isKinematic", &T::isKinematic);
                          b.field("isBullet", &T::isBullet);
                          b.field("allowRotation", &T::allowRotation);
                          b.field("layer", &T::layer);
                          b.field("copyPositionFrom", &T::copyPositionFrom);
                          b.field("copyRotationFrom", &T::copyRotationFrom);
                          b.field("body", [](T& c) { return Value(c.body); });
                          b.field("tempVec", &T::tempVec);
                          b.field("meter", &T::meter);
                          b.field("_space", [](T& c) { return Value(c._space); });
                          b.field("mass", [](T& c) { return Value(c.get_mass()); });
                          b.method("set_enabled", &T::set_enabled);
                          b.method("reuse", &T::reuse);
                          b.method("get_space", &T::get_space);
                          b.method("set_space", &T::set_space);
                          b.method("hasBody", &T::hasBody);
                          b.method("get_mass", &T::get_mass);
                          b.method("get_velocity", &T::get_velocity);
                          b.method("set_velocity", &T::set_velocity);
                          b.method("applyImpulse", &T::applyImpulse);
                          b.method("applyAngularImpulse", &T::applyAngularImpulse);
                          b.method("applyImpulseForward", &T::applyImpulseForward);
                          b.method("setConstantForceForward", &T::setConstantForceForward);
                          b.method("getForwardVelocity", &T::getForwardVelocity);
                          b.method("getLateralVelocity", &T::getLateralVelocity);
                          b.method("clone", &T::clone);
                          b.method("get_rotation", &T::get_rotation);
                          b.method("set_rotation", &T::set_rotation);
                          b.method("addRotation", &T::addRotation);
                          b.method("get_position", &T::get_position);
                          b.method("set_position", &T::set_position);
                          b.method("setPositionAndRotation", &T::setPositionAndRotation);
                          b.method("scale", &T::scale);
                          b.staticField("up", [] { return runtime::toValue(RigidBodyComponent::up); });
                          b.staticField("right", [] { return runtime::toValue(RigidBodyComponent::right); });
                          b.constructor(componentConstructor<RigidBodyComponent>());
                      })

QUENDREL_DEFINE_CLASS(RigidBodyMoverComponent, "tarnwick.engine.physics.RigidBodyMoverComponent",
                      &Component::staticClass(), [](runtime::ClassBuilder<RigidBodyMoverComponent>& b) {
                          using T = RigidBodyMoverComponent;
                          b.field("acceleration", &T::acceleration);
                          b.field("torque", &T::torque);
                          b.constructor(componentConstructor<RigidBodyMoverComponent>());
                      })

}  // namespace tarnwick::engine::physics
