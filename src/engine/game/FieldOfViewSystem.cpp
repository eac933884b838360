/*
 * Decides which marked entities each observer can see, records it, and tells the game about
 * changes. At each update an enabled observer tests the markers through its eye entity, and only a
 * difference from its stored records reaches `gainedVisibility` or `lostVisibility`. These two
 * change the record first, then dispatch the component's signal, raise AI events and repeat the
 * change for the observers it relays to. AI steps switch relays on and off through
 * `SetRelayStateAINode`, and the planner conditions only query the stored records, so they never
 * cast a ray themselves.
 */
#include "engine/game/FieldOfViewSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/PlannerKit.h"
#include "engine/core/GarbageComponent.h"
#include "engine/physics/Package.h"
#include "engine/physics/PhysicsSystem.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::game {

using core::TransformComponent;
using ecs::core::Entity;
using ecs::core::NodeClass;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;

namespace {

// Keeps the sight classes under the physics package name, whatever their C++ namespace.
std::string sightName(const char* shortName) { return runtime::detail::packagedName(physics::kPackage, shortName); }

FieldOfViewComponent* fovOf(const Entity* e) { return e ? e->get<FieldOfViewComponent>() : nullptr; }

// The OR of the obstructors' category bits; a value that is not a list of numbers is traced
// and its other entries skipped.
std::int32_t obstructorMask(const Value& obstructors) {
    // Null means that no category obstructs, and gives no warning.
    if (obstructors.isNull()) return 0;
    std::int32_t mask = 0;
    bool bad = !runtime::content::array(obstructors);
    for (int i = 0; i < runtime::content::length(obstructors); ++i) {
        const Value c = runtime::content::at(obstructors, i);
        if (c.isNumber())
            mask |= runtime::fromValue<int>(c);
        else
            bad = true;
    }
    // One warning covers the whole list: [1, 4, "x"] still yields 1 | 4 = 5.
    if (bad)
        runtime::trace::write("WARNING: FieldOfViewComponent: obstructors should be a list of numbers, not " +
                              runtime::toString(obstructors));
    return mask;
}

// False when the list already holds the id.
bool appendOnce(std::vector<int>& ids, int id) {
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) return false;
    ids.push_back(id);
    return true;
}

// Like `appendOnce`, tells the caller whether the list changed, so a repeated start or stop of a
// relay has no second effect.
bool removeFrom(std::vector<int>& ids, int id) {
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end()) return false;
    ids.erase(it);
    return true;
}

// The payload of the gain events; `otherBecameVisibleHandler` reads the flag back.
Value relayedPayload(bool relayed) {
    auto r = runtime::newRecord();
    r->set("relayed", Value(relayed));
    return Value(r);
}

}  // namespace

// The listed fields are the components an entity needs to be an observer; the static makes it one
// shared class object.
const NodeClass& FieldOfViewNode::nodeClass() {
    static const auto cls = NodeClass::make<FieldOfViewNode>(
        sightName("FieldOfViewNode"),
        {NodeClass::field<&FieldOfViewNode::fov>("fov"), NodeClass::field<&FieldOfViewNode::transform>("transform")});
    return cls;
}

const NodeClass& FieldOfViewMarkerNode::nodeClass() {
    static const auto cls = NodeClass::make<FieldOfViewMarkerNode>(
        sightName("FieldOfViewMarkerNode"), {NodeClass::field<&FieldOfViewMarkerNode::marker>("marker"),
                                             NodeClass::field<&FieldOfViewMarkerNode::transform>("transform")});
    return cls;
}

QUENDREL_DEFINE_CLASS(SetRelayStateAINode, sightName("SetRelayStateAINode"), &ai::AINode::staticClass(),
                      [](runtime::ClassBuilder<SetRelayStateAINode>& b) {
                          // Has a getter only, and an absent group reads as null.
                          b.field("group", [](SetRelayStateAINode& n) {
                              return n.group ? Value(*n.group) : Value();
                          });
                          QUENDREL_FIELD(b, state);
                      })

QUENDREL_DEFINE_CLASS(FieldOfViewSystem, sightName("FieldOfViewSystem"),
                      &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<FieldOfViewSystem>& b) {
                          QUENDREL_METHODS(b, gainedFOVRelay, lostFOVRelay);
                          b.constructor([](runtime::Args) { return runtime::make<FieldOfViewSystem>(); });
                      })

SetRelayStateAINode::SetRelayStateAINode(std::optional<std::string> group, bool state, Entity* receiver)
    : group(std::move(group)), state(state) {
    setEntity(receiver);
}

// Turns the node back into the planner step it stands for, with the receiver as the step's seeing
// entity.
Value SetRelayStateAINode::toStep() {
    RelayParams p{group, entity};
    return state ? ai::toStep(StartReceivingFOVStep{p}) : ai::toStep(StopReceivingFOVStep{p});
}

// --- Life in the engine -------------------------------------------------------------------

FieldOfViewSystem::FieldOfViewSystem() { setUpdateFrequency(10); }

void FieldOfViewSystem::init() {
    ListIteratingSystemOf::init();
    if (!engine) return;
    markerNodeList = engine->getNodeList(FieldOfViewMarkerNode::nodeClass());
    // Markers already present are handed over first and the listeners added after, so each marker
    // is announced once.
    for (ecs::core::Node* n = markerNodeList->head; n; n = n->next) markerNodeAdded(n);
    markerNodeList->nodeAdded.add<&FieldOfViewSystem::markerNodeAdded>(this);
    markerNodeList->nodeRemoved.add<&FieldOfViewSystem::markerNodeRemoved>(this);
    // Either system may be missing. Without AI, sight still works but raises no events; without
    // physics, a target that passes the other checks trips the assertion in `inView`.
    physicsSystem = engine->getSystem<physics::PhysicsSystem>();
    aiSystem = engine->getSystem<ai::AISystem>();
    if (!aiSystem) return;
    using S = FieldOfViewSystem;
    // `canSeeTarget` and its opposite serve both as plain conditions and as trigger conditions,
    // because they need no triggering entity. The "other" pair does need one and is bound only to
    // triggers. The two gain events share a handler that can filter out relayed sightings.
    planner.bind(*aiSystem, *this)
        .triggerCondition("canSeeOther", &S::canSeeOtherHandler)
        .triggerCondition("otherCanSee", &S::otherCanSeeHandler)
        .trigger(events::kTargetBecameVisible)
        .condition("canSeeTarget", &S::canSeeTargetHandler)
        .triggerCondition("canSeeTarget", &S::canSeeTargetHandler)
        .condition("canNotSeeTarget", &S::canNotSeeTargetHandler)
        .triggerCondition("canNotSeeTarget", &S::canNotSeeTargetHandler)
        .trigger(events::kOtherBecameVisible, &S::otherBecameVisibleHandler)
        .trigger(events::kTargetBecameInVisible)
        .trigger(events::kOtherBecameInvisible)
        .trigger(events::kOtherGainedSight, &S::otherBecameVisibleHandler)
        .trigger(events::kOtherLostSight)
        .step(&S::startReceivingFOV)
        .step(&S::stopReceivingFOV)
        .node(&S::setRelayStateAINodeHandler);
}

void FieldOfViewSystem::removeFromEngine(ecs::core::Engine& e) {
    // Unbound first, so the planner can't call into a system that is half taken apart.
    planner.release();
    ListIteratingSystemOf::removeFromEngine(e);
    // Null if `init` found no engine. The listeners must come off, or the list would go on calling
    // a system that has left.
    if (markerNodeList) {
        markerNodeList->nodeAdded.remove<&FieldOfViewSystem::markerNodeAdded>(this);
        markerNodeList->nodeRemoved.remove<&FieldOfViewSystem::markerNodeRemoved>(this);
        markerNodeList = nullptr;
    }
    aiSystem = nullptr;
    physicsSystem = nullptr;
}

// The eye: a child entity at the offsets, turned by the rotation offset; its global position
// and rotation are the origin and axis of the observer's sight.
void FieldOfViewSystem::nodeAdded(FieldOfViewNode* node) {
    if (!engine) return;
    FieldOfViewComponent& fov = *node->fov;
    fov.fovEntity = Entity::create(Value());
    auto eye = Component::create<TransformComponent>();
    fov.fovEntity->add(eye);
    fov.fovEntity->set_parent(node->entity);
    // Added to the local position after parenting, so the offsets follow the observer's own axes
    // as it turns.
    if (fov.xOffset != 0 || fov.yOffset != 0)
        eye->localPositionFromValues(eye->get_localPosition().x + fov.xOffset,
                                     eye->get_localPosition().y + fov.yOffset);
    // The offset is given in degrees and the transform takes radians: 90 becomes about 1.571.
    if (fov.rotationOffset != 0)
        eye->set_localRotation(eye->get_localRotation() + fov.rotationOffset * std::numbers::pi / 180);
    if (node->entity->alive) engine->addEntity(fov.fovEntity.get());
    // Supplies the sensor bits only; the group and mask come from the component.
    const physics::kit::InteractionFilter defaults;
    // Built once when the node is added. `updateNode` doesn't rebuild it, so obstructors changed
    // later have no effect through the update.
    fov.interactionFilter = physics::kit::InteractionFilter{fov.visionGroup, obstructorMask(fov.obstructors),
                                                            defaults.sensorGroup, defaults.sensorMask};
}

// What the observer saw stays recorded; no sight is lost.
void FieldOfViewSystem::nodeRemoved(FieldOfViewNode* node) {
    FieldOfViewComponent& fov = *node->fov;
    // The eye is a separate entity, so it has to be marked for removal itself.
    if (fov.fovEntity) fov.fovEntity->add(core::GarbageComponent::reusableInstance());
    fov.fovEntity = nullptr;
    fov.interactionFilter.reset();
}

void FieldOfViewSystem::markerNodeAdded(ecs::core::Node*) {}

void FieldOfViewSystem::markerNodeRemoved(ecs::core::Node* node) {
    // Keeps the entity alive while the listeners of several observers run.
    const Ref<Entity> target(node->entity);
    // Called for every observer without checking first, as a loss without a record does nothing.
    for (FieldOfViewNode* observer : nodes()) lostVisibility(observer->entity, target.get());
}

// A linear search; null when the entity carries no marker node or the system has no list.
FieldOfViewMarkerNode* FieldOfViewSystem::findMarkerNode(Entity* entity) {
    if (!markerNodeList) return nullptr;
    for (ecs::core::Node* n = markerNodeList->head; n; n = n->next)
        if (n->entity == entity) return static_cast<FieldOfViewMarkerNode*>(n);
    return nullptr;
}

// --- The sight test -----------------------------------------------------------------------

void FieldOfViewSystem::updateNode(FieldOfViewNode* node, double) {
    FieldOfViewComponent& fov = *node->fov;
    if (!fov.enabled()) {
        // The flag is consumed here, so switching sight off drops the records once and not at
        // every update. Relayed records go too.
        if (fov.enabledStateChanged) {
            fov.enabledStateChanged = false;
            loseAll(node->entity, fov);
        }
        return;
    }
    if (!fov.fovEntity || !markerNodeList) return;
    TransformComponent& eye = *fov.fovEntity->get<TransformComponent>();
    const Eye at{eye.get_position(), eye.get_forward()};
    Entity* observer = node->entity;
    // A gain of a held record and a loss of none change nothing: only changes are passed on.
    for (ecs::core::Node* n = markerNodeList->head; n; n = n->next) {
        auto* target = static_cast<FieldOfViewMarkerNode*>(n);
        if (target->entity == observer) continue;
        const VisibilityRecord* held = fov.visibleEntities.find(target->entity->id);
        // A relayed record is left to its relay: the observer's own eye neither confirms nor ends
        // it.
        if (held && held->relayed) continue;
        const bool seen = inView(fov, at, *target);
        if (seen && !held)
            gainedVisibility(observer, target->entity, false);
        else if (!seen && held)
            lostVisibility(observer, target->entity);
    }
}

// Range, cone (anywhere within the near radius), light, then one thin ray.
bool FieldOfViewSystem::inView(const FieldOfViewComponent& fov, const Eye& eye, const FieldOfViewMarkerNode& target) {
    // The cheap checks come first and the ray cast last, so most rejected targets never reach
    // physics.
    const Vec2 at = target.transform->get_position();
    const double dx = at.x - eye.position.x, dy = at.y - eye.position.y;
    const double dsq = dx * dx + dy * dy;
    // Squared distances save the root; a target exactly at the radius still counts as in range.
    if (dsq > fov.squaredFovRadius) return false;
    // The angle between the eye's forward axis and the target (TransformComponent::angleTo).
    const Vec2& f = eye.forward;
    // Cross and dot product give the signed angle without normalising. With forward (1, 0) and a
    // target at (1, 1), atan2(1, 1) is 45 degrees, so a half angle of 45 degrees or more admits
    // it.
    if (dsq > fov.squaredFovNearRadius && std::abs(std::atan2(f.x * dy - f.y * dx, f.x * dx + f.y * dy)) > fov.halfFovInRad)
        return false;
    // Applies only beyond the ignore distance, and uses the marker's last measured level. A level
    // equal to the requirement is enough.
    if (fov.brightnessAffectsVision && dsq > fov.squaredIgnoreBrigthnessForTargetsCloserThan &&
        target.marker->rgbBrightness < fov.requiredBrightness)
        return false;
    QUENDREL_ASSERT(physicsSystem, "the sight test needs the physics system");
    return physicsSystem->canSee(eye.position, at, fov.interactionFilter ? &*fov.interactionFilter : nullptr, 0,
                                 false, true, /*noSync*/ true);
}

// --- Gains and losses -----------------------------------------------------------------------

void FieldOfViewSystem::gainedVisibility(Entity* observer, Entity* target, bool relayed) {
    // A successful insert is the only way past the next check. It also ends relay loops: if A and
    // B relay to each other, A's gain reaches B, comes back to A, finds the record there and
    // stops.
    FieldOfViewComponent* fov = fovOf(observer);
    // Nobody sees itself, also not through a camera that sees it.
    if (!fov || !target || target == observer || !fov->visibleEntities.insert(target->id, {Ref<Entity>(target), relayed}))
        return;
    // A listener may drop the new record, so this reference keeps the target valid to the end.
    const Ref<Entity> hold(target);
    fov->gainedVisibility.dispatch(target);
    if (aiSystem) {
        raise(events::kOtherBecameVisible, observer, target, relayedPayload(relayed));
        raiseTargetEvent(events::kTargetBecameVisible, observer, target);
        // The roles are swapped here: the seen entity receives the event, with the observer as its
        // trigger.
        raise(events::kOtherGainedSight, target, observer, relayedPayload(relayed));
    }
    // A copy, since listeners further down may start or stop relays and change the list during the
    // loop.
    const std::vector<int> receivers = fov->relayTo;
    for (int id : receivers)
        if (Entity* r = presentEntity(id)) gainedVisibility(r, target, true);
}

void FieldOfViewSystem::lostVisibility(Entity* observer, Entity* target) {
    FieldOfViewComponent* fov = fovOf(observer);
    if (!fov || !target) return;
    // Taken before the erase, as the record may hold the last reference to the target.
    const Ref<Entity> hold(target);
    // No record means nothing to report, which also stops losses from circling between mutual
    // relays.
    if (!fov->visibleEntities.erase(target->id)) return;
    fov->lostVisibility.dispatch(target);
    if (aiSystem) {
        raise(events::kOtherBecameInvisible, observer, target);
        raiseTargetEvent(events::kTargetBecameInVisible, observer, target);
        raise(events::kOtherLostSight, target, observer);
    }
    // Receivers lose the record whatever its origin. One whose own eye still has the target gains
    // it again at its next sight test.
    const std::vector<int> receivers = fov->relayTo;
    for (int id : receivers)
        if (Entity* r = presentEntity(id)) lostVisibility(r, target);
}

// Relays store ids, so a receiver that has left the engine stays listed and is skipped here.
Entity* FieldOfViewSystem::presentEntity(int id) const {
    Entity* e = engine->getEntityById(id);
    return e && e->alive ? e : nullptr;
}

void FieldOfViewSystem::loseAll(Entity* observer, FieldOfViewComponent& fov) {
    // Each call erases from the set being listed, so the loop relies on `entities()` giving a
    // separate list.
    for (const Ref<Entity>& seen : fov.visibleEntities.entities()) lostVisibility(observer, seen.get());
}

// Callers check `aiSystem` first; it is used here without a test.
void FieldOfViewSystem::raise(const char* name, Entity* receiver, Entity* triggering, Value payload) {
    aiSystem->trigger(name, ai::EntityRefs{Ref<Entity>(receiver)}, triggering, std::move(payload));
}

void FieldOfViewSystem::raiseTargetEvent(const char* name, Entity* observer, Entity* seen) {
    // Raised only if the observer's AI has a living target and it is this very entity, so a target
    // no longer alive brings no target event.
    auto* ai = observer->get<ai::AIComponent>();
    if (ai && ai->targetEntity && ai->targetEntity->alive && ai->targetEntity.get() == seen)
        raise(name, observer, seen);
}

// --- Relays -------------------------------------------------------------------------------

void FieldOfViewSystem::gainedFOVRelay(Entity* receiver, Entity* source) {
    // Brings a new receiver up to date with what the source sees already. Later changes arrive
    // through `relayTo`, which this method doesn't touch.
    FieldOfViewComponent* fov = fovOf(source);
    if (!fov) return;
    for (const Ref<Entity>& seen : fov->visibleEntities.entities()) gainedVisibility(receiver, seen.get(), true);
}

void FieldOfViewSystem::lostFOVRelay(Entity* receiver, Entity* source) {
    FieldOfViewComponent* fov = fovOf(source);
    if (!fov) return;
    // Takes away what the source sees now, even if the receiver also had it from another source.
    for (const Ref<Entity>& seen : fov->visibleEntities.entities()) lostVisibility(receiver, seen.get());
}

bool FieldOfViewSystem::setRelayStateAINodeHandler(SetRelayStateAINode& node, ai::AIComponentNode&, double) {
    Entity* receiver = node.entity.get();
    // With no group or no receiver there is nothing to switch, and the node reports the same true
    // as after a completed switch.
    if (!node.group || !receiver) return true;
    // Collected before any relay changes, because the events raised below could alter the node
    // list while it is being walked.
    const std::vector<FieldOfViewNode*> sources = [&] {
        std::vector<FieldOfViewNode*> matching;
        for (FieldOfViewNode* n : nodes())
            if (n->fov->group == *node.group) matching.push_back(n);
        return matching;
    }();
    for (FieldOfViewNode* source : sources) {
        FieldOfViewComponent& fov = *source->fov;
        FieldOfViewComponent* receiving = fovOf(receiver);
        if (node.state) {
            // The id is listed before the catch-up, so a sighting gained during it is passed on as
            // well.
            if (appendOnce(fov.relayTo, receiver->id)) gainedFOVRelay(receiver, source->entity);
            // `relayFrom` mirrors the link on the receiver's side. A receiver without a sight
            // component has no such list, and gains sent to it end at once.
            if (receiving) appendOnce(receiving->relayFrom, source->entity->id);
        } else {
            // The link is cut before the losses are passed on, and only if it existed.
            if (removeFrom(fov.relayTo, receiver->id)) lostFOVRelay(receiver, source->entity);
            if (receiving) removeFrom(receiving->relayFrom, source->entity->id);
        }
    }
    return true;
}

// --- The planner's vocabulary ---------------------------------------------------------------

namespace {

// A record of `seen` in the observer's sight; with ignoreRelayed only an own sighting counts.
bool sees(const SightParams& p, Entity* observer, Entity* seen) {
    FieldOfViewComponent* fov = fovOf(observer);
    // An entity without a sight component sees nothing.
    if (!fov) return false;
    return p.ignoreRelayed ? fov->canSeeNotRelayed(seen) : fov->canSee(seen);
}

Entity* aiTarget(Entity* entity) {
    auto* ai = entity ? entity->get<ai::AIComponent>() : nullptr;
    // Null both without an AI component and without a target.
    return ai ? ai->targetEntity.get() : nullptr;
}

}  // namespace

bool FieldOfViewSystem::canSeeOtherHandler(const SightParams& p, Entity* entity, Entity* other) {
    return sees(p, entity, other);
}

bool FieldOfViewSystem::otherCanSeeHandler(const SightParams& p, Entity* entity, Entity* other) {
    // The same query with the roles exchanged: the triggering entity is now the observer.
    return sees(p, other, entity);
}

bool FieldOfViewSystem::canSeeTargetHandler(const SightParams& p, Entity* entity) {
    Entity* target = aiTarget(entity);
    return target && sees(p, entity, target);
}

bool FieldOfViewSystem::canNotSeeTargetHandler(const SightParams& p, Entity* entity) {
    Entity* target = aiTarget(entity);
    // The exact opposite of `canSeeTarget` for the same parameters: having no target or no sight
    // component counts as not seeing.
    return !target || !fovOf(entity) || !sees(p, entity, target);
}

bool FieldOfViewSystem::otherBecameVisibleHandler(const SightParams& p, Entity*, Entity*, const Value& payload) {
    // Refuses in one case only: the step ignores relayed sightings and the payload says this is
    // one. A payload without the flag passes.
    return !(p.ignoreRelayed && runtime::content::truthy(runtime::content::get(payload, "relayed")));
}

std::optional<ai::StepResult> FieldOfViewSystem::startReceivingFOV(const StartReceivingFOVStep& p, Entity* entity,
                                                                   Entity*) {
    // The step may name another entity as the receiver; otherwise the acting entity receives.
    Entity* receiver = p.seeingEntity ? p.seeingEntity.get() : entity;
    // Nothing is switched yet: the step only produces the node, and `setRelayStateAINodeHandler`
    // does the work when it runs.
    return ai::AISystem::stepResultForNode(runtime::make<SetRelayStateAINode>(p.group, true, receiver), false);
}

std::optional<ai::StepResult> FieldOfViewSystem::stopReceivingFOV(const StopReceivingFOVStep& p, Entity* entity,
                                                                  Entity*) {
    Entity* receiver = p.seeingEntity ? p.seeingEntity.get() : entity;
    // Same path as starting, with false as the state, so the handler unlinks the receiver from
    // each source in the group.
    return ai::AISystem::stepResultForNode(runtime::make<SetRelayStateAINode>(p.group, false, receiver), false);
}

}  // namespace tarnwick::engine::game
