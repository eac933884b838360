// An entity's body in the physics kit: the settings a definition gives (material, body type,
// sensor flag, render layer) and, once the physics system made it, the kit body, driven in
// game units and engine angles so that no other system converts units.
//
// Units: game units on this side, kit units (game units × `meter`) on the body's side;
// `meter` is the physics system's for a world layer and 1 otherwise. Angles: a transform
// rotation e is the kit angle π − e; a kit angle k reads back as −k − π (the two agree
// modulo 2π, so reading back a rotation just written gives e − 2π).
//
// `get_position` and `get_velocity` return the component's one scratch vector `tempVec`:
// the next conversion on the same component overwrites it, so keep a copy, not the reference.
// Everything but `get_mass` and `set_velocity` needs the body (test `hasBody`).
#pragma once

#include <string>

#include "ecs/Component.h"
#include "engine/core/ComponentViews.h"
#include "engine/physics/fwd.h"
#include "engine/physics/kit/Kit.h"

namespace tarnwick::engine::physics {

class RigidBodyComponent : public Component, public core::RigidBodyView {
    QUENDREL_CLASS(RigidBodyComponent)
public:
    using Vec2 = geom::Vec2;

    RigidBodyComponent() = default;

    // Material of every shape that addShapesFromCollider adds.
    double density = 1.0;
    double elasticity = 0.0;
    double dynamicFriction = 1.0;
    double staticFriction = 2.0;
    double rollingFriction = 0.001;
    bool isDynamic = true;   // dynamic unless kinematic; static when neither
    bool isSensor = true;    // the shapes sense but do not collide
    bool isKinematic = false;
    bool isBullet = false;
    bool allowRotation = true;
    int layer = 0;  // render layer; its "physics" setting picks the space and the meter
    // World bodies whose position / rotation a screen body follows through the cameras.
    runtime::Ref<RigidBodyComponent> copyPositionFrom;
    runtime::Ref<RigidBodyComponent> copyRotationFrom;
    runtime::Ref<kit::Body> body;  // from createBody on; kept when the entity leaves
    Vec2 tempVec;
    double meter = 1.0;  // set by the physics system before it makes the body
    kit::Space* _space = nullptr;  // the space while enabled; owned by the physics system

    // The kit's local forward and lateral axes.
    static const Vec2 up;
    static const Vec2 right;

    bool set_enabled(bool value) override;
    void reuse() override {}
    std::string toString() const override;

    virtual kit::Space* get_space();
    virtual kit::Space* set_space(kit::Space* space);
    virtual bool hasBody();
    // A body of the chosen type at position × meter, turned to π − rotation; no shapes, no space.
    virtual kit::Body* createBody(const Vec2& position, double rotation = 0);
    // Gives `body` copies of the collider's shapes scaled by `meter`, with the material and the
    // sensor flag of `materialSource` and the collider's filter, each carrying `userNode`;
    // returns the collider's own (template) shapes. A shape child's shapes thus stay sensors
    // in a solid parent's body.
    virtual const std::vector<runtime::Ref<kit::Shape>>& addShapesFromCollider(ColliderComponent& collider,
                                                                               RigidBodyComponent& materialSource,
                                                                               PhysicsNode* userNode);
    // The same, each copy then turned by `rotation` and moved by `offset` (kit units) inside
    // the body; returns nothing.
    void addPlacedShapesFromCollider(ColliderComponent& collider, RigidBodyComponent& materialSource,
                                     PhysicsNode* userNode, double rotation, const Vec2& offset);
    virtual double get_mass();
    virtual const Vec2& get_velocity();
    virtual const Vec2& set_velocity(const Vec2& v);
    virtual void applyImpulse(const Vec2& impulse);
    virtual void applyAngularImpulse(double impulse);
    virtual void applyImpulseForward(double size);
    virtual void setConstantForceForward(double size);
    virtual Vec2 getForwardVelocity(bool weak = false);
    virtual Vec2 getLateralVelocity(bool weak = false);
    // Same settings, no body, meter 1.
    virtual runtime::Ref<RigidBodyComponent> clone();
    virtual double get_rotation();
    virtual double set_rotation(double rotation);
    virtual void addRotation(double delta);
    virtual const Vec2& get_position();
    virtual const Vec2& set_position(const Vec2& p);
    // Kit units and kit angle, unconverted.
    virtual void setPositionAndRotation(const Vec2& p, double angle);
    virtual void scale(double sx, double sy);

protected:
    void constructed() override;
};

// An acceleration and a torque; data only.
class RigidBodyMoverComponent : public Component {
    QUENDREL_CLASS(RigidBodyMoverComponent)
public:
    double acceleration = 0.0;
    double torque = 0.0;
    std::string toString() const override;
};

}  // namespace tarnwick::engine::physics
