/*
 * Turns a character's current command into one force and one torque per frame. Commands store
 * targets in the behaviours and flip their enabled flags; the frame methods read the body into an
 * input record, sum the enabled behaviours' outputs within a force budget and pass the sum through
 * the filters. Both sides meet in the behaviour queue, which add keeps to one entry per exact
 * class so that getByType can find it. A frame gives fresh results only once create has set a mode
 * and the steering system has set the body and transform.
 */
#include "engine/steering/SteeringComponent.h"

#include <cmath>
#include <numbers>

#include "ecs/core/Entity.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/steering/AlignBehavior.h"
#include "engine/steering/ArriveBehavior.h"
#include "engine/steering/CollisionAvoidanceBehavior.h"
#include "engine/steering/FaceBehavior.h"
#include "engine/steering/HumanFilter.h"
#include "engine/steering/Package.h"
#include "engine/steering/PathFollowingBehavior.h"
#include "engine/steering/SeekBehavior.h"
#include "engine/steering/WallAndObstacleAvoidanceBehavior.h"
#include "engine/steering/WanderBehavior.h"
#include "runtime/Content.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::steering {

namespace content = runtime::content;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;

namespace {

// The numbers a definition gives a movement mode; the others are the base mode's.
struct ModeOverlay {
    // Optional, so that a number left out can be told from one given as zero.
    std::optional<double> maxSpeed;
    std::optional<double> maxAngularSpeed;
    std::optional<double> stepInterval;
    QUENDREL_PARAMS(maxSpeed, maxAngularSpeed, stepInterval)
};

// A new mode: `base` with the numbers the overlay record gives laid over it.
Ref<MovementModeDefinition> mergedMode(const MovementModeDefinition& base, const Value& overlay,
                                       const std::string& name) {
    const auto o = content::read<ModeOverlay>(overlay, "SteeringComponent movement mode " + name);
    // Makes a new record because the base may be one of the defaults shared between components. An
    // overlay of just maxSpeed 14 over "run" gives {14, 160, 0.375}.
    return runtime::make<MovementModeDefinition>(o.maxSpeed.value_or(base.maxSpeed),
                                                 o.maxAngularSpeed.value_or(base.maxAngularSpeed),
                                                 o.stepInterval.value_or(base.stepInterval));
}

}  // namespace

MovementModeDefinition& SteeringComponent::walkDefaults() {
    // Built on first use and held by the static reference, so the returned reference stays good
    // while components share the record.
    static const Ref<MovementModeDefinition> mode = runtime::make<MovementModeDefinition>(10, 160, 0.45);
    return *mode;
}

MovementModeDefinition& SteeringComponent::runDefaults() {
    static const Ref<MovementModeDefinition> mode = runtime::make<MovementModeDefinition>(20, 160, 0.375);
    return *mode;
}

// The order matters: the mode table is complete before a mode is chosen, and the behaviours are in
// the queue before stop() switches them off.
Ref<SteeringComponent> SteeringComponent::create(const Value& params) {
    Ref<SteeringComponent> c = runtime::make<SteeringComponent>();
    c->modes.emplace("walk", Ref<MovementModeDefinition>(&walkDefaults()));
    c->modes.emplace("run", Ref<MovementModeDefinition>(&runDefaults()));
    const Value definedModes = content::get(params, "modes");
    for (const std::string& name : runtime::fieldNames(definedModes)) {
        auto it = c->modes.find(name);
        // The right side is evaluated first, so the lookup result is used before modes[name] can
        // insert. A name not in the table, such as "sneak", starts from the walk numbers.
        c->modes[name] =
            mergedMode(it != c->modes.end() ? *it->second : walkDefaults(), content::get(definedModes, name), name);
    }
    // Chosen after the merge because currentModeDef holds the entry itself; chosen earlier, it
    // would keep the default walk record after a definition had replaced it.
    c->set_currentMode("walk");
    const Value mode = content::get(params, "currentMode");
    if (!mode.isNull()) {
        const std::string name = runtime::toString(mode);
        // set_currentMode returns the name that is current afterwards, so a result other than the
        // requested name means the table lacks it.
        if (c->set_currentMode(name) != name)
            runtime::trace::write("No movement mode \"" + name + "\"; the steering walks");
    }

    const Value behaviorParams = content::get(params, "behaviors");
    auto paramsFor = [&behaviorParams](const runtime::Class& cls) {
        return content::get(behaviorParams, cls.shortName());
    };
    // The temporary reference from makeBehavior lives until the end of the statement, long enough
    // for the queue to take its own. The physics system is still null here; set_physicsSystem
    // hands it over later.
    c->add(makeBehavior<WallAndObstacleAvoidanceBehavior>(paramsFor(WallAndObstacleAvoidanceBehavior::staticClass())).get());
    c->add(makeBehavior<CollisionAvoidanceBehavior>(paramsFor(CollisionAvoidanceBehavior::staticClass())).get());
    c->add(makeBehavior<WanderBehavior>(paramsFor(WanderBehavior::staticClass())).get());
    c->add(makeBehavior<SeekBehavior>(paramsFor(SeekBehavior::staticClass())).get());
    c->add(makeBehavior<ArriveBehavior>(paramsFor(ArriveBehavior::staticClass())).get());
    c->add(makeBehavior<PathFollowingBehavior>(paramsFor(PathFollowingBehavior::staticClass())).get());
    c->add(makeBehavior<AlignBehavior>(paramsFor(AlignBehavior::staticClass())).get());
    c->add(makeBehavior<FaceBehavior>(paramsFor(FaceBehavior::staticClass())).get());
    // A new component steers nowhere until a command arrives, whatever enabled flags the
    // behaviours were built with. The filter is not touched by stop().
    c->stop();

    auto filterParams = runtime::newRecord();
    filterParams->set("priority", 1.0);
    filterParams->set("weight", 1.0);
    Ref<HumanFilter> human = makeBehavior<HumanFilter>(Value(filterParams));
    human->physicsSystem = c->physicsSystem;
    c->filters.add(human.get());
    return c;
}

// --- Modes ------------------------------------------------------------------------------------

std::string SteeringComponent::get_currentMode() { return _currentMode; }

// Swaps the name and the record together so they can't disagree. The next getSteeringInput picks
// up the new speed limits.
std::string SteeringComponent::set_currentMode(const std::string& name) {
    auto it = modes.find(name);
    if (it == modes.end()) return _currentMode;
    _currentMode = name;
    currentModeDef = it->second;
    return name;
}

// Reaches the behaviours in the queue now; one added later is given the stored pointer by add.
physics::PhysicsSystem* SteeringComponent::set_physicsSystem(physics::PhysicsSystem* system) {
    physicsSystem = system;
    for (const Ref<SteeringBehavior>& b : behaviors) b->physicsSystem = system;
    return system;
}

// --- Commands ---------------------------------------------------------------------------------

void SteeringComponent::setBehaviorEnabled(const runtime::Class& cls, bool on) {
    if (SteeringBehavior* b = getByType(cls)) b->enabled = on;
}

// Changes enabled flags only. Targets and weights stay in the behaviours, and nothing here brakes
// the body.
void SteeringComponent::stop() { disableAllBehaviors(); }

// Works from a fixed list of classes, so a behaviour of a class not named here would keep running;
// a new behaviour class must be added to the list. A listed class missing from the queue is
// skipped.
void SteeringComponent::disableAllBehaviors() {
    for (const runtime::Class* cls :
         {&WanderBehavior::staticClass(), &SeekBehavior::staticClass(), &ArriveBehavior::staticClass(),
          &PathFollowingBehavior::staticClass(), &AlignBehavior::staticClass(), &FaceBehavior::staticClass(),
          &WallAndObstacleAvoidanceBehavior::staticClass(), &CollisionAvoidanceBehavior::staticClass()})
        setBehaviorEnabled(*cls, false);
}

void SteeringComponent::disableAvoidance() {
    setBehaviorEnabled(WallAndObstacleAvoidanceBehavior::staticClass(), false);
    setBehaviorEnabled(CollisionAvoidanceBehavior::staticClass(), false);
}

// Commands that want avoidance call this after the general switch-off, which turns these two off
// as well. In the other order they would end up without it.
void SteeringComponent::enableAvoidance() {
    setBehaviorEnabled(WallAndObstacleAvoidanceBehavior::staticClass(), true);
    setBehaviorEnabled(CollisionAvoidanceBehavior::staticClass(), true);
}

// Calling it again while wandering only updates the numbers and weight. The avoidance flags then
// stay as they are, so a disableAvoidance made in between holds.
void SteeringComponent::wander(double wanderR, double wanderD, double change) {
    auto* w = getByType<WanderBehavior>();
    if (!w) return;
    if (!w->enabled) {
        stop();
        w->enabled = true;
        enableAvoidance();
    }
    w->wanderR = wanderR;
    w->wanderD = wanderD;
    w->change = change;
    w->weight = 1.0;
}

bool SteeringComponent::followPath(const std::optional<Vec2>& from, const std::optional<Vec2>& to,
                                   double targetRadius, double slowDownRadius) {
    auto* p = getByType<PathFollowingBehavior>();
    if (!p) return false;
    // Stored before the tests below, so new radii take effect even when the call returns false.
    p->targetRadius = targetRadius;
    p->slowDownRadius = slowDownRadius;
    if (!to) return false;
    // Compares the destination alone: a call with the same `to` and a different `from` keeps the
    // old starting point.
    if (p->enabled && *to == p->to) return false;
    if (!p->enabled) {
        disableAllBehaviors();
        p->enabled = true;
        enableAvoidance();
    }
    // Without a `from`, the start point of the previous path stays in use.
    if (from) p->from = *from;
    p->to = *to;
    p->weight = 1.0;
    return true;
}

void SteeringComponent::seek(const Vec2& target, ecs::core::Entity* targetEntity) {
    auto* s = getByType<SeekBehavior>();
    if (!s) return;
    if (!s->enabled) {
        disableAllBehaviors();
        s->enabled = true;
        enableAvoidance();
    }
    s->target = target;
    s->weight = 1.0;
    // Set on each call, running or not, so a seek without an entity clears the exemption left by
    // an earlier one.
    if (auto* avoidance = getByType<CollisionAvoidanceBehavior>())
        avoidance->actualTargetEntity = Ref<ecs::core::Entity>(targetEntity);
}

// Switching the others off comes before the check. If checkNow then finds nothing to do, the call
// returns false and what was running before stays off.
bool SteeringComponent::arrive(const Vec2& target, bool checkNow, double time) {
    auto* a = getByType<ArriveBehavior>();
    if (!a) return false;
    if (!a->enabled) disableAllBehaviors();
    a->target = target;
    a->weight = 1.0;
    return startOrCheck(*a, checkNow, time);
}

// Unlike arrive and seek, this leaves the behaviour's weight as it was. Target and radius are
// stored before startOrCheck because the check calculates with them.
bool SteeringComponent::face(const Vec2& target, double targetRadius, bool checkNow, double time) {
    auto* f = getByType<FaceBehavior>();
    if (!f) return false;
    if (!f->enabled) {
        stop();
        disableAvoidance();
    }
    f->target = target;
    f->targetRadius = targetRadius;
    return startOrCheck(*f, checkNow, time);
}

bool SteeringComponent::align(double angle, double targetRadius, bool checkNow, double time) {
    auto* a = getByType<AlignBehavior>();
    if (!a) return false;
    if (!a->enabled) {
        stop();
        disableAvoidance();
    }
    // Flips the sign and shifts by a quarter turn: an angle of 0 becomes π/2, and π/2 becomes 0.
    // The result is not wrapped here.
    a->targetRotation = std::numbers::pi * 0.5 - angle;
    a->targetRadius = targetRadius;
    return startOrCheck(*a, checkNow, time);
}

// A failed check leaves the enabled flag as it was: a behaviour that was off stays off, and one
// already running keeps running.
bool SteeringComponent::startOrCheck(SteeringBehavior& behavior, bool checkNow, double time) {
    // Without checkNow the input record is not refreshed and nothing is calculated. With it, the
    // shared steeringInput is refilled, so a reference held from an earlier call sees the new
    // values.
    if (checkNow && !behavior.calculate(getSteeringInput(time))) return false;
    behavior.enabled = true;
    return true;
}

// --- One frame --------------------------------------------------------------------------------

SteeringOutput& SteeringComponent::calculate(const SteeringInput& input) {
    // Clears what the last frame left, including changes made to this record by later steps. The
    // linear part must hold a vector, since accumulate dereferences it without a test.
    runningTotal.angular = 0;
    runningTotal.linear = Vec2();
    // By slot, holding each behaviour while it runs: its calculation may change the queue.
    for (std::size_t i = 1; i <= behaviors.size(); ++i) {
        // Slots count from 1, and size() is read again on each pass in case the queue has changed.
        const Ref<SteeringBehavior> b(behaviors.at(i));
        if (!b->enabled) continue;
        MaybeOutput output = b->calculate(input);
        if (!output) continue;
        // Weighting comes before the budget is applied, so a weight of 2 makes a behaviour use up
        // the budget twice as fast.
        if (output->linear) *output->linear *= b->weight;
        output->angular *= b->weight;
        if (!accumulate(runningTotal, input, *output)) break;
    }
    return runningTotal;
}

// Example with mass 2 and maxSpeed 10, a budget of 20. An output (12, 0) fits and leaves 20 - 12 =
// 8. A following (0, 10) is longer than 8, so (0, 8) is added and the walk ends with (12, 8). What
// remains is measured from the length of the sum, so forces that oppose each other free budget
// again, and the sum's length stays within the budget.
bool SteeringComponent::accumulate(SteeringOutput& total, const SteeringInput& input, const SteeringOutput& output) {
    // An output with neither force nor torque costs nothing and lets the walk go on, even when the
    // budget is used up.
    const bool noForce = !output.linear || (output.linear->x == 0 && output.linear->y == 0);
    if (noForce && output.angular == 0) return true;
    Vec2& sum = *total.linear;
    const double remaining = input.mass * input.maxSpeed - sum.length();
    // With no budget left the torque is dropped too, because it is added only after this test.
    if (remaining <= 0) return false;
    // Torque has no budget of its own: it is added in full even when the force beside it is cut
    // short.
    total.angular += output.angular;
    // A missing force ends the walk, but a force present as (0, 0) with some torque does not: its
    // length 0 is below what remains, so the next test returns true.
    if (!output.linear) return false;
    const double toAdd = output.linear->length();
    // A force exactly as long as the remainder takes the path below, which adds the same vector
    // but ends the walk. That path is reached only with a length above zero, so unit() has a
    // direction to work with.
    if (toAdd < remaining) {
        sum += *output.linear;
        return true;
    }
    sum += output.linear->unit() * remaining;
    return false;
}

// Filters form a chain: each enabled one receives the record the previous one returned, which need
// not be the one passed in. With none enabled, the caller gets its own output back.
SteeringOutput& SteeringComponent::filter(const SteeringInput& input, SteeringOutput& output) {
    SteeringOutput* current = &output;
    for (const Ref<SteeringFilter>& f : filters)
        if (f->enabled) current = &f->filter(input, *current);
    return *current;
}

SteeringInput& SteeringComponent::getSteeringInput(double time) {
    // The system sets and clears rigidBody and transform together, so this test also guards the
    // use of transform below.
    if (!rigidBody || !rigidBody->hasBody()) return steeringInput;
    const physics::kit::Body& body = *rigidBody->body;
    SteeringInput& in = steeringInput;
    in.position = transform->get_position();
    in.velocity = rigidBody->get_velocity();
    in.forwardVelocity = rigidBody->getForwardVelocity();
    in.lateralVelocity = rigidBody->getLateralVelocity();
    // Shifts the body's angle back by a quarter turn before wrapping, so a body rotation of π/2
    // reads as 0 and one of π as π/2.
    in.rotation = wrapSteeringAngle(body.rotation() - std::numbers::pi / 2);
    in.angularVelocity = body.angularVel();
    in.mass = body.mass();
    in.inertia = body.inertia();
    // Needs a current mode, which create sets. Read afresh on each call, so a mode change counts
    // from the next frame.
    in.maxSpeed = currentModeDef->maxSpeed;
    in.maxAngularSpeed = currentModeDef->maxAngularSpeed;
    in.time = time;
    return in;
}

// --- The queue --------------------------------------------------------------------------------

void SteeringComponent::add(SteeringBehavior* behavior) {
    // Removal comes first because it clears the old behaviour's physics system. Adding the same
    // object again thus ends with the pointer set, but the caller must hold a reference, as the
    // queue may have had the last one.
    removeByType(*behavior->getClass());
    behavior->physicsSystem = physicsSystem;
    behaviors.add(behavior);
}

void SteeringComponent::remove(SteeringBehavior* behavior) {
    // Cleared before the queue lets go, since dropping its reference may destroy the behaviour.
    behavior->physicsSystem = nullptr;
    behaviors.remove(behavior);
}

// Compares class records by address, so a subclass is not found under its base class. The typed
// version relies on this for its static_cast.
SteeringBehavior* SteeringComponent::getByType(const runtime::Class& cls) {
    for (const Ref<SteeringBehavior>& b : behaviors)
        if (b->getClass() == &cls) return b.get();
    return nullptr;
}

SteeringFilter* SteeringComponent::getFilterByType(const runtime::Class& cls) {
    for (const Ref<SteeringFilter>& f : filters)
        if (f->getClass() == &cls) return f.get();
    return nullptr;
}

// Removing the first match is enough as long as behaviours enter through add.
void SteeringComponent::removeByType(const runtime::Class& cls) {
    if (SteeringBehavior* b = getByType(cls)) remove(b);
}

// The filters stay. Afterwards the commands find no behaviour and do nothing or return false until
// add supplies one.
void SteeringComponent::clear(bool) { behaviors.clear(); }

std::string SteeringComponent::toString() const {
    // getByType is not const, hence the cast; it is used here only for reading.
    auto& self = const_cast<SteeringComponent&>(*this);
    auto enabledText = [&self](const runtime::Class& cls) {
        SteeringBehavior* b = self.getByType(cls);
        return std::string(b && b->enabled ? "true" : "false");
    };
    std::string text = "Steering: \n    Path, enabled: " + enabledText(PathFollowingBehavior::staticClass());
    if (auto* p = self.getByType<PathFollowingBehavior>())
        text += ", from: " + p->from.toString() + ", to: " + p->to.toString();
    text += "\n   CollisionAvoidance, enabled: " + enabledText(CollisionAvoidanceBehavior::staticClass());
    text += "\n   WallAndObstacleAvoidance, enabled: " + enabledText(WallAndObstacleAvoidanceBehavior::staticClass());
    return text;
}

QUENDREL_DEFINE_CLASS(MovementModeDefinition, nullptr,
                      [](runtime::ClassBuilder<MovementModeDefinition>& b) {
                          QUENDREL_FIELDS(b, maxSpeed, maxAngularSpeed, stepInterval);
                          // Arguments are ignored, so a mode built this way starts with the walk
                          // numbers and is changed through its fields.
                          b.constructor([](runtime::Args) { return runtime::make<MovementModeDefinition>(); });
                      })

QUENDREL_DEFINE_CLASS(SteeringComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<SteeringComponent>& b) {
                          using T = SteeringComponent;
                          QUENDREL_PROPERTY(b, currentMode);
                          QUENDREL_FIELDS(b, _currentMode, currentModeDef, timeSinceFootstep, rigidBody,
                                          transform);
                          // Given as a getter; set_physicsSystem below is the way to change it,
                          // because it also passes the system on to the behaviours.
                          b.field("physicsSystem", [](T& c) { return runtime::toValue(c.physicsSystem); });
                          // The two queues are not listed as fields, so the references they hold
                          // are reported to the runtime here.
                          b.cls().addHeldValues([](runtime::Object& o, runtime::ValueVisitor visit, void* cx) {
                              static_cast<T&>(o).behaviors.visitHeld(visit, cx);
                              static_cast<T&>(o).filters.visitHeld(visit, cx);
                          });
                          QUENDREL_METHODS(b, set_physicsSystem, stop, disableAllBehaviors, disableAvoidance,
                                           enableAvoidance, wander);
                          b.methodRaw("followPath", [](T& c, runtime::Args a) {
                              // Keeps a null point distinct from a point at the origin: null
                              // becomes an empty optional, which followPath reads as no new start
                              // or no destination.
                              auto point = [&a](std::size_t i) -> std::optional<Vec2> {
                                  const Value& v = runtime::argAt(a, i);
                                  if (v.isNull()) return std::nullopt;
                                  return runtime::fromValue<Vec2>(v);
                              };
                              return Value(c.followPath(point(0), point(1), runtime::toNumber(runtime::argAt(a, 2)),
                                                        runtime::toNumber(runtime::argAt(a, 3))));
                          });
                          // Optional arguments take their defaults when left out.
                          auto numberOr = [](runtime::Args a, std::size_t i, double otherwise) {
                              // Goes by the number of arguments: a null that is actually passed is
                              // converted by toNumber and does not become the default.
                              return i < a.size() ? runtime::toNumber(a[i]) : otherwise;
                          };
                          auto flag = [](runtime::Args a, std::size_t i) { return runtime::fromValue<bool>(runtime::argAt(a, i)); };
                          // The helpers are captured by value because they are locals of this
                          // builder and the method outlives it. The defaults 0.1 and 0 repeat
                          // those of the C++ declaration, so change both together.
                          b.methodRaw("face", [=](T& c, runtime::Args a) {
                              return Value(c.face(runtime::fromValue<Vec2>(runtime::argAt(a, 0)), numberOr(a, 1, 0.1),
                                                  flag(a, 2), numberOr(a, 3, 0)));
                          });
                          b.methodRaw("align", [=](T& c, runtime::Args a) {
                              return Value(c.align(runtime::toNumber(runtime::argAt(a, 0)), numberOr(a, 1, 0.1), flag(a, 2),
                                                   numberOr(a, 3, 0)));
                          });
                          QUENDREL_METHOD(b, seek);
                          b.methodRaw("arrive", [=](T& c, runtime::Args a) {
                              return Value(c.arrive(runtime::fromValue<Vec2>(runtime::argAt(a, 0)), flag(a, 1), numberOr(a, 2, 0)));
                          });
                          QUENDREL_METHODS(b, add, remove);
                          b.methodRaw("getByType", [](T& c, runtime::Args a) {
                              const runtime::Class* cls = runtime::fromValue<const runtime::Class*>(runtime::argAt(a, 0));
                              // A null class gives a null result instead of being dereferenced.
                              SteeringBehavior* found = cls ? c.getByType(*cls) : nullptr;
                              return found ? Value(static_cast<runtime::Object*>(found)) : Value();
                          });
                          b.methodRaw("removeByType", [](T& c, runtime::Args a) {
                              if (const runtime::Class* cls = runtime::fromValue<const runtime::Class*>(runtime::argAt(a, 0)))
                                  c.removeByType(*cls);
                              return Value();
                          });
                          QUENDREL_METHOD(b, clear);
                          // Goes through create, so a component built by the runtime has the same
                          // modes, behaviours and filter as one built in C++.
                          b.constructor([](runtime::Args a) { return SteeringComponent::create(runtime::argAt(a, 0)); });
                      })

}  // namespace tarnwick::engine::steering
