// The base of every steering behaviour and output filter, with the records they pass.
//
// Once per frame a SteeringComponent fills one SteeringInput from its entity's body and
// hands it to each enabled behaviour; a behaviour answers with a SteeringOutput (a force and
// a torque) or with nothing. Forces are mass × (desired velocity − velocity) in game units;
// the steering system applies them × frame time as impulses, so physics integrates motion.
//
// Angles are radians in the steering convention: the direction of angle a is (cos a, sin a);
// `SteeringInput::rotation` is the kit body's angle − π/2, wrapped into (−π, π].
//
// The shared steering functions `seek`, `flee`, `arrive` and `align` build fresh outputs and
// never change the vectors they are given. A behaviour keeps its own vectors (targets,
// segment ends); commands copy positions into them, never replace them.
#pragma once

#include <cmath>
#include <optional>
#include <string>

#include "engine/physics/fwd.h"
#include "geom/Vec2.h"
#include "runtime/Bind.h"

namespace tarnwick::engine::steering {

// A snapshot of one body for one frame. Positions and velocities in game units (per second).
struct SteeringInput {
    geom::Vec2 position;
    geom::Vec2 velocity;
    geom::Vec2 forwardVelocity;  // the part of `velocity` along the body's facing
    geom::Vec2 lateralVelocity;  // the part across the facing: the sideways slide
    double rotation = 0;
    double angularVelocity = 0;  // radians per second
    double mass = 0;             // kit mass
    double inertia = 0;          // kit moment of inertia
    double maxSpeed = 0;         // from the current movement mode
    double maxAngularSpeed = 0;  // carried; no behaviour reads it
    double time = 0;             // frame time, seconds
};

// A force (`linear`, absent for a pure turn) and a torque-like `angular`.
struct SteeringOutput {
    std::optional<geom::Vec2> linear;
    double angular = 0;

    static SteeringOutput force(const geom::Vec2& v) { return {v, 0}; }
    static SteeringOutput torque(double a) { return {std::nullopt, a}; }
};

using MaybeOutput = std::optional<SteeringOutput>;

class SteeringBehavior : public runtime::Object {
    QUENDREL_CLASS(SteeringBehavior)
public:
    // Fields a parameter record may set are written by name (`applyParams`).
    double priority = 1.0;   // order key in the component's queue, smallest first
    int position = 0;        // the item's slot in that queue (kept by the queue)
    bool enabled = true;
    double weight = 1.0;     // factor on the output in SteeringComponent::calculate
    physics::PhysicsSystem* physicsSystem = nullptr;  // while the entity is steered

    // Nothing to contribute in the base.
    virtual MaybeOutput calculate(const SteeringInput& input);
    // Full speed toward / away from the target; nothing when standing exactly on it.
    virtual MaybeOutput seek(const SteeringInput& input, const geom::Vec2& target);
    virtual MaybeOutput flee(const SteeringInput& input, const geom::Vec2& target);
    // A spring and damper toward the target that lets go once there.
    virtual MaybeOutput arrive(const SteeringInput& input, const geom::Vec2& target);
    // A torque toward an absolute angle (steering convention), nothing within `tolerance`.
    virtual MaybeOutput align(const SteeringInput& input, double targetRotation, double tolerance);
    // "<full class name>: true" (or false, for `enabled`).
    std::string toString() const override;

    // Writes each field the parameter record names into the behaviour, by name; other keys
    // are ignored. Construction of every behaviour ends with this, then makes the vectors
    // the behaviour owns, so a record cannot set those.
    void applyParams(const runtime::Value& params);
    // The rest of construction, after the record: makes the vectors the behaviour owns.
    virtual void constructed() {}
};

// Post-processes the summed output; the base passes it on unchanged.
class SteeringFilter : public SteeringBehavior {
    QUENDREL_CLASS(SteeringFilter)
public:
    virtual SteeringOutput& filter(const SteeringInput& input, SteeringOutput& output);
};

// Makes a behaviour of class T from a parameter record (null for none).
template <class T>
runtime::Ref<T> makeBehavior(const runtime::Value& params = {}) {
    runtime::Ref<T> b = runtime::make<T>();
    b->applyParams(params);
    b->constructed();
    return b;
}

// Wraps an angle into (−π, π]; a non-finite angle comes back unchanged.
double wrapSteeringAngle(double a);
inline bool isFinite(const geom::Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace tarnwick::engine::steering
