// The steering state of one moving character: one behaviour of each steering class in a
// priority queue, the output filters (one HumanFilter), and a table of named movement modes
// ("walk" and "run" by default) whose current entry limits the speed.
//
// Each frame the steering system calls `getSteeringInput` (frame time), `calculate` (that
// input) and `filter` (that input, that output), then applies the result to the body. The
// input and the running total are records of the component, refilled in place every frame:
// use what they return before the next call.
//
// `calculate` is a prioritised, truncated sum: walking the queue in heap order, each enabled
// behaviour's weighted output is added while the running force stays below the budget
// mass × maxSpeed; the one that reaches it adds only the rest, in its own direction, and ends
// the walk. An angular-only output also ends the walk.
//
// Commands (`followPath`, `seek`, `arrive`, `face`, `align`, `wander`, `stop`, the avoidance
// switches) switch behaviours on and off and copy targets into them; starting a behaviour
// that is not running first switches the others off. `wander`, `followPath` and `seek` then
// switch both avoidance behaviours on; `arrive`, `face` and `align` leave them off.
//
// Definition keys (read by the component itself): "modes" (name → partial mode, merged over
// the entry of that name or over the walk defaults), "currentMode" (the starting mode, "walk"
// when absent; a name the table lacks is traced and "walk" kept), "behaviors" (behaviour
// class short name → parameter record for its constructor).
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "ecs/Component.h"
#include "ecs/fwd.h"
#include "engine/core/fwd.h"
#include "engine/physics/fwd.h"
#include "engine/steering/BehaviorQueue.h"
#include "engine/steering/SteeringBehavior.h"

namespace tarnwick::engine::steering {

// One movement mode.
class MovementModeDefinition : public runtime::Object {
    QUENDREL_CLASS(MovementModeDefinition)
public:
    MovementModeDefinition(double maxSpeed = 10, double maxAngularSpeed = 160, double stepInterval = 0.45)
        : maxSpeed(maxSpeed), maxAngularSpeed(maxAngularSpeed), stepInterval(stepInterval) {}
    double maxSpeed;         // game units per second; × mass, the force budget
    double maxAngularSpeed;  // carried into the input; no behaviour reads it
    double stepInterval;     // seconds between footsteps, read by the movement animation
};

class SteeringComponent : public Component {
    QUENDREL_CLASS(SteeringComponent)
public:
    using Vec2 = geom::Vec2;

    // The shared default modes {10, 160, 0.45} and {20, 160, 0.375}; never changed.
    static MovementModeDefinition& walkDefaults();
    static MovementModeDefinition& runDefaults();

    // Builds the component from a definition record (or null).
    static runtime::Ref<SteeringComponent> create(const runtime::Value& params = {});

    // --- Modes ------------------------------------------------------------------------------
    virtual std::string get_currentMode();
    // A name the table lacks changes nothing; returns the name now current.
    virtual std::string set_currentMode(const std::string& name);
    // Stores the system and hands it to every behaviour (not to the filters).
    virtual physics::PhysicsSystem* set_physicsSystem(physics::PhysicsSystem* system);

    // --- Commands ---------------------------------------------------------------------------
    virtual void stop();
    // Wander, seek, arrive, path following, align, face, wall avoidance, collision avoidance.
    virtual void disableAllBehaviors();
    virtual void disableAvoidance();
    virtual void enableAvoidance();
    virtual void wander(double wanderR, double wanderD, double change);
    // False for no `to`, and for the segment already being followed (only the radii change).
    virtual bool followPath(const std::optional<Vec2>& from, const std::optional<Vec2>& to, double targetRadius = 0,
                            double slowDownRadius = 0);
    // `face`, `align` and `arrive` with checkNow compute the behaviour's output at once and,
    // when there is none (already there), leave it off and return false.
    virtual bool face(const Vec2& target, double targetRadius = 0.1, bool checkNow = false, double time = 0);
    // `angle` in the rigid body's rotation convention.
    virtual bool align(double angle, double targetRadius = 0.1, bool checkNow = false, double time = 0);
    // `targetEntity` is the one entity collision avoidance does not avoid (null for none).
    virtual void seek(const Vec2& target, ecs::core::Entity* targetEntity = nullptr);
    virtual bool arrive(const Vec2& target, bool checkNow = false, double time = 0);

    // --- One frame --------------------------------------------------------------------------
    virtual SteeringOutput& calculate(const SteeringInput& input);
    virtual SteeringOutput& filter(const SteeringInput& input, SteeringOutput& output);
    // Adds one output within the budget; false ends the walk.
    virtual bool accumulate(SteeringOutput& total, const SteeringInput& input, const SteeringOutput& output);
    // Unchanged while there is no body yet.
    virtual SteeringInput& getSteeringInput(double time);

    // --- The queue --------------------------------------------------------------------------
    // Replaces a behaviour of the same exact class.
    virtual void add(SteeringBehavior* behavior);
    virtual void remove(SteeringBehavior* behavior);
    // The first in walk order of exactly that class, or null.
    virtual SteeringBehavior* getByType(const runtime::Class& cls);
    virtual SteeringFilter* getFilterByType(const runtime::Class& cls);
    virtual void removeByType(const runtime::Class& cls);
    // Empties the behaviour queue (the queue always lets go of its items; `purge` is kept
    // for callers that pass it).
    virtual void clear(bool purge = false);
    template <class T>
    T* getByType() {
        return static_cast<T*>(getByType(T::staticClass()));
    }

    std::string toString() const override;

    std::unordered_map<std::string, runtime::Ref<MovementModeDefinition>> modes;
    std::string _currentMode;
    runtime::Ref<MovementModeDefinition> currentModeDef;  // the table's entry itself
    BehaviorQueue<SteeringBehavior> behaviors;
    BehaviorQueue<SteeringFilter> filters;
    double timeSinceFootstep = 0;  // kept by the character movement animation
    // Set and cleared by the steering system; the entity's own components.
    physics::RigidBodyComponent* rigidBody = nullptr;
    core::TransformComponent* transform = nullptr;
    physics::PhysicsSystem* physicsSystem = nullptr;
    SteeringInput steeringInput;
    SteeringOutput runningTotal{Vec2(), 0};

private:
    void setBehaviorEnabled(const runtime::Class& cls, bool on);
    // The shared ending of face, align and arrive.
    bool startOrCheck(SteeringBehavior& behavior, bool checkNow, double time);
};

}  // namespace tarnwick::engine::steering
