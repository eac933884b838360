/*
 * Builds the physical side of a door when its entity joins the engine, and afterwards runs its
 * lock. Building splits the authored entity into a gate, an inner door, a blocker, two waypoints
 * and an icon, and keeps the joints on the EntranceComponent; locking and unlocking then switch
 * those joints and move the blocker in and out. Path finding asks for the cost of passing a door,
 * and the planner turns orders into nodes whose handlers do the work. Characters that meet a
 * locked door are handled either from their plan or from a collision. Once a gate has left the
 * engine, update marks its door destroyed.
 */
#include "heist/navigation/EntranceSystem.h"

#include <algorithm>
#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/ai/PlannerKit.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/game/RulesSeams.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "heist/components/ActionableComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/SkillComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/navigation/EntranceOpenCloseSystem.h"
#include "heist/navigation/Package.h"
#include "heist/rules/HealthComponent.h"
#include "runtime/GeomValues.h"
#include "runtime/Objects.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"

namespace vesker::navigation {

namespace ai = tarnwick::engine::ai;
namespace kit = tarnwick::engine::physics::kit;
using components::InventoryComponent;
using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::physics::ColliderComponent;
using tarnwick::engine::physics::PhysicsSystem;
using tarnwick::engine::physics::RigidBodyComponent;
using tarnwick::engine::rendering::SpriteComponent;

namespace {
constexpr double kPi = std::numbers::pi;
constexpr const char* kIconTag = "lockedDoorIcon";
// Replaces the cooldown set on the component after the first reaction, so a character pressed
// against a locked door does not react on every update.
constexpr double kRanOnLockedDoorCooldown = 2.0;

// Adapts a check on two entities to a script call: the first argument is the character, the second
// the door.
Value checkArgs(runtime::Args a, bool (*check)(Entity*, Entity*)) {
    return Value(check(runtime::argAt(a, 0).as<Entity>(), runtime::argAt(a, 1).as<Entity>()));
}

// For trace messages: the entity's name, or its id when it has none.
std::string named(Entity* e) {
    if (!e) return "null";
    return e->name ? std::string(*e->name) : "entity " + std::to_string(e->id);
}

// The door's entrance when it can be worked on at all (neither jammed nor destroyed).
EntranceComponent* workable(Entity* door) {
    auto* entrance = door ? door->get<EntranceComponent>() : nullptr;
    return entrance && !entrance->jammed && !entrance->destroyed ? entrance : nullptr;
}

// One test for locking and unlocking; `locked` is the state the door must be in now. A door
// without a key name fails both ways, whatever the character carries.
bool withKey(Entity* character, Entity* door, bool locked) {
    auto* inventory = character ? character->get<InventoryComponent>() : nullptr;
    EntranceComponent* entrance = inventory ? workable(door) : nullptr;
    return entrance && entrance->locked == locked && !entrance->keyName.empty() &&
           inventory->hasItemWithName(entrance->keyName);
}

// What keeps a door from being built, or empty: the gate needs a body and two shapes, the
// outer door (the one before the last) a polygon with two vertices.
std::string unbuildable(Entity& door) {
    // build relies on these conditions without testing them again: it clones the body, pops two
    // shapes, casts the outer one to a polygon and reads its first two vertices.
    auto* collider = door.get<ColliderComponent>();
    if (!door.get<RigidBodyComponent>()) return "no RigidBodyComponent";
    if (!collider || collider->shapes.size() < 2) return "a collider of fewer than two shapes";
    // Counted from the back, as build takes them: of three shapes, index 1 is the outer door and
    // index 2 the inner door.
    auto* outer = dynamic_cast<kit::Polygon*>(collider->shapes[collider->shapes.size() - 2].get());
    if (!outer || outer->outline().size() < 2) return "no polygon as its outer door (the shape before the last)";
    return {};
}

// Null lists are passed on as null rather than as empty arrays. Vertices are set only for the
// blocker; the two door colliders get authored shapes pushed in afterwards.
Ref<ColliderComponent> doorCollider(int group, const std::optional<std::vector<int>>& collidesWith,
                                    const std::optional<std::vector<int>>& senses, Value vertices = {}) {
    auto list = [](const std::optional<std::vector<int>>& l) {
        if (!l) return Value();
        std::vector<Value> out(l->begin(), l->end());
        return Value(runtime::newArray(std::move(out)));
    };
    auto params = runtime::newRecord();
    params->set("collisionGroup", group);
    params->set("collidesWith", list(collidesWith));
    params->set("senses", list(senses));
    if (!vertices.isNull()) params->set("vertices", vertices);
    return Component::create<ColliderComponent>(Value(params));
}

// The entity is not yet in the engine. With a null parent the caller can finish it first and
// attach it later.
Ref<Entity> child(Entity* parent) {
    Ref<Entity> e = Entity::create(Value(), nullptr);
    e->add(Component::create<TransformComponent>());
    if (parent) e->set_parent(parent);
    return e;
}

// The component is added under the class it was removed by, and an absent component is simply
// skipped.
void moveComponent(Entity& from, Entity& to, const runtime::Class& cls) {
    if (Ref<Component> c = from.remove(cls)) to.add(c.get(), &cls);
}

// Null when the entity, its component or the body itself is missing; coast and kick accept that.
kit::Body* bodyOf(Entity* e) {
    auto* rb = e ? e->get<RigidBodyComponent>() : nullptr;
    return rb ? rb->body.get() : nullptr;
}

// The gate's own drag per second, linear and angular: the world's (made for characters that
// stop when they stop walking) would halt a pushed gate within a few frames, so it would open
// only while pushed; with this one a push of 2 rad/s swings it out of the closed band to about
// a right angle, where its open spring holds it, and a closed gate swings back within seconds.
constexpr double kGateLinearDrag = 1.5, kGateAngularDrag = 1.5;

void coast(kit::Body* body) {
    if (body) body->setOwnDrag(kGateLinearDrag, kGateAngularDrag);
}

// The sign is drawn at random, so that doors do not all swing to the same side.
void kick(kit::Body* body, double size) {
    if (body) body->kickAngular(runtime::random() > 0.5 ? -size : size);
}

// The one length is passed as both limits, so the joint pulls towards exactly that distance. Not
// being stiff, it yields like a spring, with its strength capped by maxForce.
Ref<kit::DistanceJoint> softSpring(kit::Body* world, kit::Body* gate, Vec2 worldAnchor, Vec2 gateAnchor,
                                   double length, double frequency, double damping, double maxForce) {
    auto j = runtime::make<kit::DistanceJoint>(world, gate, worldAnchor, gateAnchor, length, length);
    j->setStiff(false);
    j->setMaxForce(maxForce);
    j->setDamping(damping);
    j->setFrequency(frequency);
    return j;
}

// Joints are null on a door built without a body or space, and again after cleanUpEntranceNode.
void setActive(const Ref<kit::Constraint>& c, bool on) {
    if (c) c->setActive(on);
}

// Takes the field itself by reference: the joint must leave the space before the door lets go of
// it, and a field already null stays null.
void leaveSpace(Ref<kit::Constraint>& c) {
    if (c) c->setSpace(nullptr);
    c = nullptr;
}
}  // namespace

QUENDREL_DEFINE_CLASS(EntranceSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<EntranceSystem>& b) {
                          b.staticFunction("canUnlockDoor", [](runtime::Args a) { return checkArgs(a, &EntranceSystem::canUnlockDoor); });
                          b.staticFunction("canLockDoor", [](runtime::Args a) { return checkArgs(a, &EntranceSystem::canLockDoor); });
                          b.staticFunction("canPickLock", [](runtime::Args a) { return checkArgs(a, &EntranceSystem::canPickLock); });
                          b.constructor([](runtime::Args) { return runtime::make<EntranceSystem>(); });
                      })

// --- Life in the engine ---------------------------------------------------------------------

void EntranceSystem::init() {
    ListIteratingSystemOf::init();
    // Doors that are already in the engine are built by hand here, because the signals connected
    // below report only later arrivals and departures.
    entranceNodeList = engine->getNodeList(EntranceNode::nodeClass());
    for (auto* n : ecs::core::NodesOf<EntranceNode>(*entranceNodeList)) entranceNodeAdded(n);
    entranceNodeList->nodeAdded.add<&EntranceSystem::onEntranceAdded>(this);
    entranceNodeList->nodeRemoved.add<&EntranceSystem::onEntranceRemoved>(this);
    engine->entityRemoved.add<&EntranceSystem::onEntityRemoved>(this);
    entityLeft = true;  // a gate may have gone before
    // May be null when no system offers it; fiddle then lets the lock steps go on without the
    // timed action.
    specialActionSystem = tarnwick::engine::game::findSystem<LockFiddling>(engine);
    ais = &requireSystem<ai::AISystem>();
    ais->registerWaypointNodeType(EntranceNode::nodeClass());
    using S = EntranceSystem;
    // For each lock order the planner calls the step method to make a node, and later hands that
    // node to the handler named after it. The entrance handler has no order of its own, as its
    // nodes come from the doors' waypoints.
    planner.bind(*ais, *this)
        .node(&S::entranceAINodeHandler)
        .step(steps::kPickLock, &S::pickLock)
        .node(&S::handlePickLockNode)
        .step(steps::kUnlock, &S::unlock)
        .node(&S::handleUnlockAINode)
        .step(steps::kLock, &S::lock)
        .node(&S::handleLockNode)
        .trigger(events::kDoorIsLocked)
        .trigger(events::kDoorIsLockedSuprised);
}

void EntranceSystem::removeFromEngine(ecs::core::Engine& e) {
    // The planner is released while ais is still set. The signals connected in init are
    // disconnected below, so none of them calls into a system that has left.
    planner.release();
    ListIteratingSystemOf::removeFromEngine(e);
    if (entranceNodeList) {
        entranceNodeList->nodeAdded.remove<&EntranceSystem::onEntranceAdded>(this);
        entranceNodeList->nodeRemoved.remove<&EntranceSystem::onEntranceRemoved>(this);
    }
    e.entityRemoved.remove<&EntranceSystem::onEntityRemoved>(this);
    entranceNodeList = nullptr;
    ais = nullptr;
    specialActionSystem = nullptr;
}

void EntranceSystem::onEntranceAdded(ecs::core::Node* n) { entranceNodeAdded(static_cast<EntranceNode*>(n)); }
void EntranceSystem::onEntranceRemoved(ecs::core::Node* n) { entranceNodeRemoved(static_cast<EntranceNode*>(n)); }
// Just raises a flag: walking over the doors is left to update, however many entities leave in
// between.
void EntranceSystem::onEntityRemoved(Entity*) { entityLeft = true; }

// --- Spawning -------------------------------------------------------------------------------

void EntranceSystem::entranceNodeAdded(EntranceNode* node) {
    // A door that fails here stays in the engine as an entity and waypoint, but gets no gate,
    // joints or icon.
    if (const std::string why = unbuildable(*node->entity); !why.empty()) {
        runtime::trace::write("WARNING: EntranceSystem: the door " + named(node->entity) + " has " + why +
                              "; it is not built");
        return;
    }
    build(*node);
}

// Turns one authored entity into a working door. The order matters: the gate is filled before it
// joins the engine, the joints need its body, and the lock state is applied once joints and
// blocker exist.
void EntranceSystem::build(EntranceNode& node) {
    EntranceComponent& e = *node.waypoint;
    Entity* door = node.entity;
    EntranceSystem* self = this;
    // The function holds a bare pointer to this system, so cleanUpEntranceNode has to clear it.
    e.set_dynamicCost([self](Entity* who, AINode* from, AINode* to) { return self->goingThroughEntranceCost(who, from, to); });

    // The leaf takes over the body, sprite, health, action and collider, so these move and can be
    // lost with the gate, while the door entity stays behind with its waypoint and transform.
    Ref<Entity> gate = child(nullptr);
    for (const runtime::Class* cls :
         {&RigidBodyComponent::staticClass(), &SpriteComponent::staticClass(),
          &rules::HealthComponent::staticClass(), &control::ActionableComponent::staticClass(),
          &ColliderComponent::staticClass()})
        moveComponent(*door, *gate, *cls);
    // The lock's sounds play on the leaf (the entity a lock order names), so a door that sounds
    // gives its leaf a source of its own; the door keeps its own for the doors of its group.
    using tarnwick::engine::audio::AudioSourceComponent;
    if (door->has<AudioSourceComponent>() && !gate->has<AudioSourceComponent>())
        gate->add(runtime::make<AudioSourceComponent>());
    // Held by reference, since the gate is about to be given another collider of the same class
    // while shapes are still being taken from this one.
    Ref<ColliderComponent> authored(gate->get<ColliderComponent>());
    Ref<ColliderComponent> outer = doorCollider(e.outerDoorCollisionGroup, e.outerDoorCollidesWith, e.outerDoorSenses);
    Ref<ColliderComponent> inner = doorCollider(e.innerDoorCollisionGroup, e.innerDoorCollidesWith, e.innerDoorSenses);
    // The last shape is the inner door and the one before it the outer, so they must be popped in
    // this order.
    inner->shapes.push_back(authored->shapes.back());
    authored->shapes.pop_back();
    outer->shapes.push_back(authored->shapes.back());
    authored->shapes.pop_back();
    gate->add(outer);
    gate->set_parent(door);
    e.gateEntity = gate;
    engine->addEntity(gate.get());

    // The inner door needs an entity of its own because it collides in another group than the
    // gate. It gets a copy of the gate's body component, and hangs under the gate.
    Ref<Entity> innerDoor = child(gate.get());
    innerDoor->add(gate->get<RigidBodyComponent>()->clone());
    innerDoor->add(inner);
    engine->addEntity(innerDoor.get());
    coast(bodyOf(gate.get()));
    coast(bodyOf(innerDoor.get()));

    auto& physics = requireSystem<PhysicsSystem>();
    const double meter = physics.meter;
    // The cast is covered by unbuildable, which has tested this very shape.
    auto* polygon = static_cast<kit::Polygon*>(outer->shapes.front().get());
    // The first two vertices span the end of the leaf where the hinge sits. For (-0.5, -0.05) and
    // (-0.5, 0.05) the x part is larger, so the door is horizontal; their midpoint (-0.5, 0) at 50
    // units to the meter gives a hinge offset of (-25, 0).
    const Vec2 a = polygon->outline()[0], b = polygon->outline()[1];
    e.orientation = std::abs(a.x) > std::abs(a.y) ? EntranceOrientation::horizontal : EntranceOrientation::vertical;
    e.hingeOffset = Vec2((a.x + b.x) * 0.5 * meter, (a.y + b.y) * 0.5 * meter);
    if (kit::Body* body = bodyOf(gate.get()); body && physics.worldSpace)
        buildJoints(e, *body, meter);

    // The blocker fills the doorway with the outer door's outline but collides as the inner door
    // does. It is made for unlocked doors too, yet joins the engine only while the door is locked.
    Ref<Entity> blocker = child(nullptr);
    Ref<RigidBodyComponent> still = gate->get<RigidBodyComponent>()->clone();
    // It must stay in place when characters push against it, unlike the gate whose body component
    // it copies.
    still->isDynamic = false;
    blocker->add(still);
    std::vector<Value> outline;
    // Copying the vertices gives the blocker a shape of its own, so the gate's polygon is not
    // shared between two bodies.
    for (const Vec2& v : polygon->outline()) outline.push_back(runtime::toValue(v));
    blocker->add(doorCollider(e.innerDoorCollisionGroup, e.innerDoorCollidesWith, e.innerDoorSenses,
                              Value(runtime::newArray(std::move(outline)))));
    e.lockEntity = blocker;

    const bool horizontal = e.orientation == EntranceOrientation::horizontal;
    // One waypoint on either side, along the way through: (0, 0.4) and (0, -0.4) for a horizontal
    // door, (0.4, 0) and (-0.4, 0) for a vertical one.
    addExtraWaypoint(door, horizontal ? 0 : 0.4, horizontal ? 0.4 : 0);
    addExtraWaypoint(door, horizontal ? 0 : -0.4, horizontal ? -0.4 : 0);
    // A door that starts locked gets its weld and blocker without a sound. One that starts
    // unlocked gets a small push instead.
    if (e.locked) {
        setActive(e.lock, true);
        blocker->set_parent(door);
        engine->addEntity(blocker.get());
    } else {
        kick(bodyOf(gate.get()), 0.7);
    }

    // The icon is found again by its tag, not through a field of the door.
    Ref<Entity> icon = Entity::create(e.lockedDoorIconDefinition, door, false, std::nullopt, std::string(kIconTag));
    if (e.iconTint != -1) {
        // The tint goes to the icon's first child, so a definition without children, or whose
        // first child has no sprite, gets the warning.
        auto* first = icon->children().empty() ? nullptr : icon->children().front().get();
        auto* sprite = first ? first->get<SpriteComponent>() : nullptr;
        if (sprite)
            sprite->set_tint(e.iconTint);
        else
            runtime::trace::write("WARNING: EntranceSystem: the locked-door icon of " + named(door) +
                                  " has no child sprite to tint");
    }
    engine->addEntity(icon.get());
    // Hidden even when the door starts locked; it appears once a player's character meets the lock
    // or the door is locked later.
    hideDoorLockedIcon(door);
}

// Ties the gate to the world. A closed gate is turned by pi, so an offset on the gate points the
// opposite way in the world, which is why the anchors are subtracted from its position. With the
// gate at (100, 100) and a hinge offset of (-25, 0), the hinge lies at (125, 100) and the free end
// at (75, 100).
void EntranceSystem::buildJoints(EntranceComponent& e, kit::Body& gate, double meter) {
    kit::Space* space = engine->requireSystem<PhysicsSystem>().worldSpace.get();
    kit::Body* world = space->world();
    const Vec2 at = gate.position();
    const Vec2 hinge = *e.hingeOffset;
    // The free end mirrors the hinge through the gate's centre, as the springs have to pull there
    // and not at the pivot.
    const Vec2 tip = hinge * -1.0;
    e.springOffset = tip;
    e.hinge = runtime::make<kit::PivotJoint>(world, &gate, at - hinge, hinge);
    e.hinge->setSpace(space);
    e.angleLimit = runtime::make<kit::AngleJoint>(world, &gate, -kPi - kPi / 4, kPi / 4 - kPi);
    // Anchored where the free end lies when closed, so it draws the gate back to that place.
    e.spring = softSpring(world, &gate, at - tip, tip, 0.1 * meter, 1.0, 0.01, 200);
    e.spring->setSpace(space);
    // The anchor lies beyond the hinge, turned 45 degrees to the side the free end reaches as the
    // angle grows past pi. In the example above it is near (153, 47). The other opening spring
    // mirrors it.
    e.openSpringPositive = softSpring(world, &gate, at + (tip * 3.0).rotated(kPi * -0.25), tip, 0, 0.5, 0.005, 100);
    e.openSpringPositive->setSpace(space);
    e.openSpringPositive->setActive(false);
    e.openSpringNegative = softSpring(world, &gate, at + (tip * 3.0).rotated(kPi * 0.25), tip, 0, 0.5, 0.005, 100);
    e.openSpringNegative->setSpace(space);
    e.openSpringNegative->setActive(false);
    // The weld holds the angle at pi, the closed position, and is switched off before it enters
    // the space so that it does not grip an unlocked door.
    e.lock = runtime::make<kit::WeldJoint>(world, &gate, at, Vec2(), kPi);
    e.lock->setActive(false);
    e.lock->setSpace(space);
}

void EntranceSystem::entranceNodeRemoved(EntranceNode* node) { cleanUpEntranceNode(node); }

// Undoes build for the parts held by the component. It can run twice for one door, when the gate
// is destroyed and when the door itself leaves; the second time the fields are null and are passed
// over.
void EntranceSystem::cleanUpEntranceNode(EntranceNode* node) {
    EntranceComponent& e = *node->waypoint;
    e.set_dynamicCost({});
    // Without a gate reference update skips this door from now on.
    e.gateEntity = nullptr;
    leaveSpace(e.hinge);
    e.hingeOffset.reset();
    leaveSpace(e.angleLimit);
    e.springOffset.reset();
    for (Ref<kit::Constraint>* c : {&e.spring, &e.openSpringPositive, &e.openSpringNegative, &e.lock}) leaveSpace(*c);
    // The blocker is in the engine only while the door is locked, hence the test for alive.
    if (e.lockEntity && e.lockEntity->alive) engine->removeEntity(e.lockEntity.get());
    e.lockEntity = nullptr;
}

void EntranceSystem::addExtraWaypoint(Entity* entity, double x, double y) {
    // Builds one component entry of an entity definition: the class under "c" and its parameters
    // under "d".
    auto entry = [](const runtime::Class& cls, runtime::Ref<runtime::Record> d) {
        auto r = runtime::newRecord();
        r->set("c", Value(runtime::ClassValue::of(cls)));
        r->set("d", Value(d));
        return Value(r);
    };
    // The place is relative to the door, since the new entity becomes its child.
    auto place = runtime::newRecord();
    place->set("x", x);
    place->set("y", y);
    auto free = runtime::newRecord();
    free->set("cost", 0);
    auto definition = runtime::newRecord();
    definition->set("components", Value(runtime::newArray({entry(TransformComponent::staticClass(), place),
                                                           entry(ai::AIWaypointComponent::staticClass(), free)})));
    engine->addEntity(Entity::create(Value(definition), entity).get());
}

// Places the new entity where `entity` stands. A definition with a transform of its own keeps the
// rest of it and has just the position replaced; one without gets a copy of the whole transform.
Ref<Entity> EntranceSystem::spawn(Entity* entity, const Value& definition) {
    Ref<Entity> made = Entity::create(definition);
    auto* own = entity->get<TransformComponent>();
    if (!made->has<TransformComponent>() && own) made->add(own->clone());
    if (auto* t = made->get<TransformComponent>(); t && own) t->set_position(own->get_position());
    engine->addEntity(made.get());
    return made;
}

void EntranceSystem::showDoorLockedIcon(Entity* door) {
    for (Entity* icon : door->getChildEntitiesByTag(kIconTag)) SpriteComponent::setVisibility(icon, true);
}

void EntranceSystem::hideDoorLockedIcon(Entity* door) {
    for (Entity* icon : door->getChildEntitiesByTag(kIconTag)) SpriteComponent::setVisibility(icon, false);
}

// An entity without an audio source stays silent, which is no error.
void EntranceSystem::playDoorSound(Entity* entity, const std::string& clipName) {
    if (auto* source = entity ? entity->get<tarnwick::engine::audio::AudioSourceComponent>() : nullptr)
        source->play(clipName);
}

// A search through the node list; null when the component belongs to no door in the engine, or
// when the system is not in one.
EntranceNode* EntranceSystem::getEntranceNode(EntranceComponent* entrance) {
    if (!entranceNodeList) return nullptr;
    for (auto* n : ecs::core::NodesOf<EntranceNode>(*entranceNodeList))
        if (n->waypoint == entrance) return n;
    return nullptr;
}

// --- Path finding and the locked-door reaction ------------------------------------------------

std::optional<double> EntranceSystem::goingThroughEntranceCost(Entity* entity, AINode*, AINode* to) {
    // The door is the node being walked to, so the price is paid on entering it and not on
    // leaving. A target that is no door costs nothing extra.
    auto* entrance = to && to->entity ? to->entity->get<EntranceComponent>() : nullptr;
    return entrance ? entranceCost(entity, *entrance) : 0.0;
}

// The order of the tests decides: a destroyed door is free even if jammed, and a jammed one is
// closed even to a key holder. -1 marks a door this entity cannot pass. A character with both key
// and lockpick pays 15, not 20, so the key is preferred.
int EntranceSystem::entranceCost(Entity* entity, const EntranceComponent& e) {
    if (e.destroyed) return 0;
    if (e.jammed) return -1;
    if (!e.locked) return 0;
    auto* skills = entity ? entity->get<components::SkillComponent>() : nullptr;
    auto* inventory = entity ? entity->get<InventoryComponent>() : nullptr;
    if (inventory && !e.keyName.empty() && inventory->hasItemWithName(e.keyName)) return 15;
    if (e.canBeLockpicked && inventory && inventory->hasItemOfType("lockpick") && skills &&
        skills->hasSkill("lockpicking"))
        return 20;
    return -1;
}

// Looks through the whole plan and compares exact classes, so a close step does not count. The
// steps found may concern another door.
bool EntranceSystem::isAnyOfTheAINodesEntranceRelated(const ai::Plan* plan) {
    if (!plan) return false;
    return std::any_of(plan->steps.begin(), plan->steps.end(), [](const Ref<AINode>& n) {
        const runtime::Class* c = n ? n->getClass() : nullptr;
        return c == &UnlockAINode::staticClass() || c == &LockAINode::staticClass() || c == &PickLockAINode::staticClass();
    });
}

// Runs when a plan comes to a door. A free door is left to the path follower; a locked or jammed
// one is dealt with here, and true ends the step.
bool EntranceSystem::entranceAINodeHandler(EntranceAINode& node, AIComponentNode& character, double time) {
    ai::AIComponent& brain = *character.ai;
    brain.currentNode = nullptr;
    Entity* door = node.entity.get();
    auto* entrance = door ? door->get<EntranceComponent>() : nullptr;
    if (!entrance || (!entrance->locked && !entrance->jammed)) {
        auto* follower = engine->getSystem<tarnwick::engine::navigation::PathFollowerSystem>();
        if (!follower) {
            runtime::trace::write("WARNING: EntranceSystem: no PathFollowerSystem to walk " + named(character.entity) +
                                  " through the door " + named(door) + "; the door step ends");
            return true;
        }
        return follower->aiNodeHandler(node, character, time);
    }
    ai::Plan* plan = brain.currentPlan.get();
    // The plan already has a step for a lock, so the character halts and lets it come up, instead
    // of reacting a second time.
    if (isAnyOfTheAINodesEntranceRelated(plan)) {
        if (auto* steering = character.entity->get<tarnwick::engine::steering::SteeringComponent>()) steering->stop();
        brain.currentNode = Ref<AINode>(&node);
        return true;
    }
    // With no step after the door there is nowhere to go beyond it, so the lock does not matter.
    if (!plan || plan->length() <= 1) return true;
    // Only a next step that has a position leads through the door.
    if (plan->steps[1]->getPosition()) handleDoorLocked(character.entity, door, false);
    return true;
}

// Chooses one of three reactions: a character under a user's command stops and shows the icon, one
// with the key gets an unlock step, and the rest trigger the surprised event.
void EntranceSystem::handleDoorLocked(Entity* goer, Entity* door, bool ranOnLockedDoor) {
    // The number of steps at the front of the plan to preserve. When the plan has come to the
    // door, that is the door step itself; after a collision nothing is kept.
    const int keep = ranOnLockedDoor ? 0 : 1;
    auto* brain = goer->get<ai::AIComponent>();
    auto* steering = goer->get<tarnwick::engine::steering::SteeringComponent>();
    auto missing = [&](const char* what) {
        runtime::trace::write(std::string("WARNING: EntranceSystem: ") + named(goer) + " has no " + what +
                              " to react to the locked door " + named(door));
    };
    if (!brain) return missing("AIComponent");
    ai::Plan* plan = brain->currentPlan.get();
    if (goer->has<control::UserCommandComponent>()) {
        if (steering)
            steering->stop();
        else
            missing("SteeringComponent");
        // Cuts off what lay behind the door. A plan of four steps is left with one when keep is 1,
        // and empty when it is 0.
        if (plan && plan->length() > keep) plan->steps.resize(static_cast<std::size_t>(keep));
        brain->checkState = true;
        brain->currentNode = nullptr;
        ais->trigger(events::kDoorIsLocked, ai::EntityRefs{Ref<Entity>(goer)});
        showDoorLockedIcon(door);
    } else if (canUnlockDoor(goer, door)) {
        // This names the door entity and not its gate, which works because handleUnlockAINode lets
        // doorOfStep accept the door itself.
        StepAnswer result = unlock(EntranceStep{Ref<Entity>(door)}, goer, nullptr);
        if (!plan) return missing("plan");
        // Placed right behind the kept steps. The std::min covers a plan shorter than keep, where
        // the unlock step simply goes to the end.
        for (const Ref<AINode>& n : result->nodes)
            plan->steps.insert(plan->steps.begin() + std::min(keep, plan->length()), n);
    } else {
        ais->trigger(events::kDoorIsLockedSuprised, ai::EntityRefs{Ref<Entity>(goer)});
        brain->checkState = true;
        brain->currentNode = nullptr;
    }
}

void EntranceSystem::updateNode(EntranceGoerNode* node, double time) {
    if (time == 0) return;
    EntranceGoerComponent& goer = *node->entranceGoer;
    // While the cooldown runs, contacts are not looked at; the update that uses it up still
    // returns, so a reaction comes on the next one at the earliest.
    if (goer.ranOnLockedDoorCooldown > 0) {
        goer.ranOnLockedDoorCooldown -= time;
        return;
    }
    // The contacts first: most frames a goer touches no door, and then its plan is not read.
    for (Entity* touched : node->collider->collidingWithEntities) {
        // The gate and the blocker are direct children of the door, so touching either is noticed.
        // The inner door hangs under the gate and is not matched. The first door found ends the
        // search.
        Entity* door = touched ? touched->parent() : nullptr;
        if (auto* entrance = door ? door->get<EntranceComponent>() : nullptr) return ranInto(*node, door, *entrance);
    }
}

void EntranceSystem::ranInto(EntranceGoerNode& node, Entity* door, const EntranceComponent& entrance) {
    ai::Plan* plan = node.ai->currentPlan.get();
    if (!plan || plan->empty() || !plan->first()) return;
    // A plan with a lock step is left alone, since the character may be on its way to work on this
    // lock. The cooldown starts only after a real reaction.
    if (entrance.locked && !isAnyOfTheAINodesEntranceRelated(plan)) {
        handleDoorLocked(node.entity, door, true);
        node.entranceGoer->ranOnLockedDoorCooldown = kRanOnLockedDoorCooldown;
    }
}

// Characters are served first, by the base class; then doors whose gate is gone are retired.
void EntranceSystem::update(double time) {
    ListIteratingSystemOf::update(time);
    // A gate can have gone only when an entity has left the engine since the last look.
    if (time == 0 || !entranceNodeList || !entityLeft) return;
    // Cleared before the loop, because cleaning up a door can remove its blocker, which raises the
    // flag again for the next update.
    entityLeft = false;
    for (auto* n : ecs::core::NodesOf<EntranceNode>(*entranceNodeList)) {
        EntranceComponent& e = *n->waypoint;
        if (!e.gateEntity || e.gateEntity->alive) continue;
        cleanUpEntranceNode(n);
        // From here on entranceCost lets everybody through, and the lock steps leave the door as
        // it is.
        e.destroyed = true;
        e.locked = false;
    }
}

// --- Locks ----------------------------------------------------------------------------------

namespace {
// The order normally names the gate, so the parent is tried first. With orItself the door entity
// is accepted too; without it a null is left at that point, since the parent has just been found
// to have no entrance.
EntranceComponent* doorOfStep(Entity* entity, bool orItself) {
    Entity* parent = entity ? entity->parent() : nullptr;
    if (parent && parent->has<EntranceComponent>()) return parent->get<EntranceComponent>();
    if (!orItself) return parent ? parent->get<EntranceComponent>() : nullptr;
    return entity ? entity->get<EntranceComponent>() : nullptr;
}
}  // namespace

// The three step methods just wrap the entity in a node. Whether the lock can be worked is tested
// by the handler when the node comes up, as the door may have changed by then.
EntranceSystem::StepAnswer EntranceSystem::pickLock(const EntranceStep& p, Entity*, Entity*) {
    return ai::AISystem::stepResultForNode(runtime::make<PickLockAINode>(p.entranceEntity.get()));
}
EntranceSystem::StepAnswer EntranceSystem::unlock(const EntranceStep& p, Entity*, Entity*) {
    return ai::AISystem::stepResultForNode(runtime::make<UnlockAINode>(p.entranceEntity.get()));
}
EntranceSystem::StepAnswer EntranceSystem::lock(const EntranceStep& p, Entity*, Entity*) {
    return ai::AISystem::stepResultForNode(runtime::make<LockAINode>(p.entranceEntity.get()));
}

// Puts the timed action in front of the lock step. True tells the handler to return false and
// wait, so that the node comes up a second time; then the flag makes this return false and the
// handler goes on.
bool EntranceSystem::fiddle(LockStepAINode& node, AIComponentNode& character, double duration) {
    if (!specialActionSystem || node.specialActionGenerated) return false;
    auto* t = node.entity ? node.entity->get<TransformComponent>() : nullptr;
    const Vec2 where = t ? t->get_position() : Vec2();
    StepAnswer result = specialActionSystem->fiddleWithLock(duration, where, character.entity);
    // Set before the outcome is known, so a failed attempt is not repeated and the step continues
    // without the action.
    node.specialActionGenerated = true;
    ai::Plan* plan = character.ai->currentPlan.get();
    if (!result || !plan) {
        runtime::trace::write("WARNING: EntranceSystem: " + named(character.entity) +
                              " cannot perform the special action \"fiddleWithLock\"; the lock step goes on without it");
        return false;
    }
    for (const Ref<AINode>& n : result->nodes) plan->steps.insert(plan->steps.begin(), n);
    return true;
}

// Changes the named door first, with the entity of the step, and then the doors of its group with
// their own entities. The loop meets the first door again, but lockEntrance and unlockEntrance
// return at once for a door already in the wanted state.
template <class F>
void EntranceSystem::eachOfGroup(EntranceComponent& door, Entity* entity, F change) {
    change(door, entity);
    if (door.group.empty() || !entranceNodeList) return;
    for (auto* n : ecs::core::NodesOf<EntranceNode>(*entranceNodeList))
        if (n->waypoint->group == door.group) change(*n->waypoint, n->entity);
}

bool EntranceSystem::handleUnlockAINode(UnlockAINode& node, AIComponentNode& character, double) {
    EntranceComponent* door = doorOfStep(node.entity.get(), true);
    if (!door) return true;
    auto* inventory = character.entity->get<InventoryComponent>();
    // The time is spent before the key is tested, so the door's state and the inventory are judged
    // as they are once the fiddling is over.
    if (fiddle(node, character, door->unlockTime)) return false;
    if (!door->destroyed && !door->jammed && door->locked && inventory && !door->keyName.empty() &&
        inventory->hasItemWithName(door->keyName))
        eachOfGroup(*door, node.entity.get(), [this](EntranceComponent& d, Entity* e) { unlockEntrance(d, e); });
    // The node is finished whether or not the door was unlocked, so a failed attempt is not tried
    // again.
    node.killme = true;
    return true;
}

bool EntranceSystem::handleLockNode(LockAINode& node, AIComponentNode& character, double) {
    EntranceComponent* door = doorOfStep(node.entity.get(), true);
    // Tested before the fiddling and again when the node comes back, so a door that was opened,
    // locked or jammed in the meantime is left alone.
    if (!door || door->locked || door->destroyed || door->jammed || door->open) return true;
    if (fiddle(node, character, door->lockTime)) return false;
    if (!door->destroyed && !door->jammed && !door->locked)
        eachOfGroup(*door, node.entity.get(), [this](EntranceComponent& d, Entity* e) { lockEntrance(d, e); });
    node.killme = true;
    return true;
}

bool EntranceSystem::handlePickLockNode(PickLockAINode& node, AIComponentNode& character, double) {
    // Unlike the other two lock steps, this one takes only a gate and not the door entity itself.
    EntranceComponent* door = doorOfStep(node.entity.get(), false);
    if (!door) return true;
    if (fiddle(node, character, door->lockPickTime)) return false;
    if (!door->destroyed && !door->jammed && door->locked) {
        eachOfGroup(*door, node.entity.get(), [this](EntranceComponent& d, Entity* e) { unlockEntrance(d, e); });
        if (auto* inventory = character.entity->get<InventoryComponent>()) {
            // The last lockpick in the inventory is the one used, and one is spent per attempt
            // however many doors the group has. It is removed after the loop, so the list does not
            // change while it is walked.
            Entity* pick = nullptr;
            for (const Value& v : inventory->items->items) {
                auto* item = v.as<Entity>();
                auto* data = item ? item->get<components::ItemComponent>() : nullptr;
                if (data && data->type == "lockpick") pick = item;
            }
            // A stack of 3 becomes 2 and stays; a single lockpick drops to 0 and leaves the
            // inventory.
            if (pick && --pick->get<components::ItemComponent>()->amount <= 0) inventory->removeItem(pick);
        }
    }
    node.killme = true;
    return true;
}

// Swaps the swinging joints for the weld and puts the blocker into the doorway. The early return
// also keeps a second visit from eachOfGroup from playing the sound again.
void EntranceSystem::lockEntrance(EntranceComponent& door, Entity* soundEntity) {
    if (door.locked) return;
    door.locked = true;
    door.open = false;
    setActive(door.hinge, false);
    setActive(door.angleLimit, false);
    setActive(door.spring, false);
    setActive(door.lock, true);
    // The component does not know its entity, so the door is reached through its gate; without a
    // gate the blocker and icon are left out.
    Entity* doorEntity = door.gateEntity ? door.gateEntity->parent() : nullptr;
    if (door.lockEntity && doorEntity) {
        door.lockEntity->set_parent(doorEntity);
        engine->addEntity(door.lockEntity.get());
    }
    if (doorEntity) showDoorLockedIcon(doorEntity);
    playDoorSound(soundEntity, door.lockSoundClipName);
}

// Reverses lockEntrance: the blocker leaves, and the hinge and spring take over from the weld.
// door.lockEntity keeps the blocker for the next locking.
void EntranceSystem::unlockEntrance(EntranceComponent& door, Entity* entity) {
    if (!door.locked) return;
    door.locked = false;
    if (door.lockEntity && door.lockEntity->alive) engine->removeEntity(door.lockEntity.get(), true);
    setActive(door.hinge, true);
    setActive(door.angleLimit, true);
    setActive(door.spring, true);
    setActive(door.lock, false);
    if (Entity* doorEntity = door.gateEntity ? door.gateEntity->parent() : nullptr) hideDoorLockedIcon(doorEntity);
    playDoorSound(entity, door.unlockSoundClipName);
    // The step's entity is normally the gate, which then swings a little. Other doors of the group
    // pass their door entity, whose body component moved to the gate in build, so they get no
    // push.
    kick(bodyOf(entity), 0.5);
}

// --- Checks ---------------------------------------------------------------------------------

bool EntranceSystem::canUnlockDoor(Entity* character, Entity* door) { return withKey(character, door, true); }

// Asks for the same key as unlocking, but of a door that is not locked. Whether it stands open is
// left to handleLockNode, which refuses an open door.
bool EntranceSystem::canLockDoor(Entity* character, Entity* door) { return withKey(character, door, false); }

// Needs a lockpick, a skill component and a locked door whose key is "grayKey"; workable rules out
// jammed and destroyed doors.
bool EntranceSystem::canPickLock(Entity* character, Entity* door) {
    auto* inventory = character ? character->get<InventoryComponent>() : nullptr;
    if (!inventory || !character->has<components::SkillComponent>()) return false;
    EntranceComponent* entrance = workable(door);
    return entrance && entrance->locked && inventory->hasItemOfType("lockpick") && entrance->keyName == "grayKey";
}

// The calls are made for their effect and their results dropped: entranceOrientationEnum, for one,
// registers the enumeration when first called. A new door class that scripts should find belongs
// in this list.
void registerDoorClasses() {
    (void)entranceOrientationEnum();
    for (const runtime::Class* c :
         {&EntranceAINode::staticClass(), &EntranceComponent::staticClass(), &EntranceGoerComponent::staticClass(),
          &CloseAINode::staticClass(), &UnlockAINode::staticClass(), &LockAINode::staticClass(),
          &PickLockAINode::staticClass(), &EntranceSystem::staticClass(), &EntranceOpenCloseSystem::staticClass()})
        (void)c;
}

}  // namespace vesker::navigation
