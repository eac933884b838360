/*
 * Turns contact between entities into lost health, and health at zero into a body, a knock-out or
 * removal. Each update feeds the touched entities to dealDamage, which weighs immunity, team,
 * takedown and threshold before it lowers the health. On the way it spawns effects, has leaveBody
 * make the body and tells the AI through planner events what happened. The events go through
 * aiSystem, which is set in init and cleared on removal, so damage may only be dealt between the
 * two.
 */
#include "heist/rules/DamageSystem.h"

#include <algorithm>
#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/PlannerKit.h"
#include "engine/core/GarbageComponent.h"
#include "engine/game/RulesSeams.h"
#include "engine/game/TeamComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/services/GameServices.h"
#include "engine/spriter/SpriterComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LevelComponents.h"
#include "heist/components/WeaponComponent.h"
#include "heist/rules/Package.h"
#include "runtime/Objects.h"
#include "runtime/SafeCall.h"
#include "runtime/Trace.h"

namespace vesker::rules {

using tarnwick::engine::Component;
using tarnwick::engine::game::findSystem;
using tarnwick::engine::game::ItemDropper;
using tarnwick::engine::game::TeamComponent;
using tarnwick::engine::game::Witness;
namespace ai = tarnwick::engine::ai;
namespace core = tarnwick::engine::core;
namespace physics = tarnwick::engine::physics;
namespace rendering = tarnwick::engine::rendering;
namespace spriter = tarnwick::engine::spriter;
using core::TransformComponent;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using vesker::components::WeaponComponent;

// Only damage and collision are required for a node. The entity's own health and collision damage
// are optional, so updateNode looks them up itself.
QUENDREL_DEFINE_NODE(DamageNode, damage, collision)

QUENDREL_DEFINE_CLASS(DamageSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<DamageSystem>& b) {
                          QUENDREL_METHODS(b, dealDamage, copyVelocities);
                          b.constructor([](runtime::Args) { return runtime::make<DamageSystem>(); });
                      })

void DamageSystem::init() {
    ListIteratingSystemOf::init();
    // Must come first, since the planner is bound to this system on the next line. Of the
    // triggers, only took-damage has a handler that can turn a planner's condition down.
    aiSystem = &requireSystem<ai::AISystem>();
    planner.bind(*aiSystem, *this)
        .trigger(events::kTookDamage, &DamageSystem::tookDamageHandler)
        .trigger(events::kDied)
        .trigger(events::kOtherDied)
        .trigger(events::kFriendlyFire);
}

void DamageSystem::removeFromEngine(ecs::core::Engine& e) {
    // The planner lets go while aiSystem is still set. The listeners of characterDied are dropped
    // as well, so whoever listens has to connect again if the system is added anew.
    planner.release();
    ListIteratingSystemOf::removeFromEngine(e);
    aiSystem = nullptr;
    characterDied.removeAll();
}

void DamageSystem::updateNode(DamageNode* node, double) {
    if (node->collision->collidingWithEntities.empty()) return;
    Entity* self = node->entity;
    auto* selfDamage = self->get<CollisionDamageComponent>();
    auto* selfHealth = self->get<HealthComponent>();
    // A snapshot: a death in the walk may change what the collider lists.
    const std::vector<Entity*> touching = node->collision->collidingWithEntities;
    // Wear on the entity itself needs both components and is dealt per contact, with no dealer, so
    // it never counts as friendly fire. Take a projectile with health 1 and collision damage 1,
    // neither immune nor held back by minDamage: the first contact brings it to zero, the second
    // costs it nothing more, yet both touched entities still take its hit.
    for (Entity* other : touching) {
        if (selfDamage && selfHealth)
            dealDamage(selfHealth, selfDamage->amount, DamageType::fist, self, other, nullptr, nullptr);
        if (auto* health = other->get<HealthComponent>())
            dealDamage(health, node->damage->amount, node->damage->type, other, self, node->damage->dealer.get(),
                       nullptr);
    }
}

// Without a receiver no list is passed at all, which is different from an empty list. dealDamage
// uses this for kOtherDied, where the dead entity is the triggering one.
void DamageSystem::raise(const char* name, Entity* receiver, Entity* triggering, Value payload) {
    std::optional<ai::EntityRefs> receivers;
    if (receiver) receivers = ai::EntityRefs{Ref<Entity>(receiver)};
    aiSystem->trigger(name, std::move(receivers), triggering, std::move(payload));
}

// Also raised for hits that cost no health, through immunity or a too small amount; the payload
// then still carries the full amount. A hit that brings health to zero raises kDied instead.
void DamageSystem::raiseTookDamage(Entity* victim, Entity* causer, double amount, Entity* dealer) {
    auto payload = runtime::newRecord();
    payload->set("amount", Value(amount));
    payload->set("dealer", Value(dealer));
    raise(events::kTookDamage, victim, causer, Value(payload));
}

namespace {

// True only if both have a team and it is the crew's. Two members of another team are not crew
// mates here, so hits between them raise no friendly fire.
bool crewMates(Entity* victim, Entity* dealer) {
    auto* a = victim && dealer ? victim->get<TeamComponent>() : nullptr;
    auto* b = a ? dealer->get<TeamComponent>() : nullptr;
    return b && a->name == b->name && a->name == kCrewTeam;
}

// The first set flag ends the test, in this order.
bool calm(const ai::AIComponent& ai) {
    for (const char* flag : {"aggressive", "panic", "intimidated"})
        if (ai.isFlagSet(flag)) return false;
    return true;
}

}  // namespace

// From behind (the angle from the victim's facing beyond a right angle either way), at a
// victim whose AI is calm and whose witness has no suspicion at all.
bool DamageSystem::takenDownFromBehind(Entity* victim, Entity* causer) {
    auto* own = victim ? victim->get<TransformComponent>() : nullptr;
    auto* from = causer ? causer->get<TransformComponent>() : nullptr;
    if (!own || !from) return false;
    const double angle = own->angleTo(from->get_position());
    // Exactly a right angle still counts as the front. An angle of 2.0 is beyond pi/2 (about 1.57)
    // and passes as behind; 1.5 does not.
    if (angle >= -std::numbers::pi / 2 && angle <= std::numbers::pi / 2) return false;
    auto* ai = victim->get<ai::AIComponent>();
    if (!ai || !calm(*ai)) return false;
    const Witness* witness = victim->find<Witness>();
    // A victim without a witness component can't be taken down this way.
    return witness && witness->suspicionLevel() == 0;
}

void DamageSystem::dealDamage(HealthComponent* health, double amount, DamageType type, Entity* victim, Entity* causer,
                              Entity* dealer, WeaponComponent* weapon) {
    // Also keeps a death from being handled twice: while health stays at zero or below, later hits
    // in the same walk end here without an event.
    if (!health || health->godMode || health->currentHealth <= 0) return;
    if (health->isImmune(type)) return raiseTookDamage(victim, causer, amount, dealer);
    if (crewMates(victim, dealer)) {
        // A melee hit between crew mates has no effect at all. Other types raise the friendly-fire
        // event and go on to do their damage.
        if (isMelee(type)) return;
        raise(events::kFriendlyFire, victim, nullptr);
    }
    const bool fatal = health->isFatal(type);
    // A takedown raises the hit to all the remaining health, but to no less than minDamage, or the
    // next test would reject it. With health 40, minDamage 50 and a hit of 5, the amount becomes
    // 50. The raised amount is also what leaveBody gets.
    if (!fatal && takenDownFromBehind(victim, causer)) amount = std::max(health->currentHealth, health->minDamage);
    if (health->minDamage > amount) return raiseTookDamage(victim, causer, amount, dealer);

    // Health and damage type are stored before the callback, effects and events, so these see the
    // state after the hit.
    health->set_currentHealth(health->currentHealth - amount);
    health->mostRecentDamageType = type;
    if (!health->damageCallback.isNull()) {
        const Value args[] = {Value(victim)};
        runtime::callSafely(health->damageCallback, args, "HealthComponent.damageCallback");
    }
    spawnEffect(health->_spawnOnDamage, type, victim, causer);
    if (health->currentHealth > 0) return raiseTookDamage(victim, causer, amount, dealer);

    const Ref<Entity> keep(victim);  // the listeners and the removal below may drop the last other holder
    characterDied.dispatch(victim);
    spawnEffect(health->_spawnOnZeroHealth, type, victim, causer);
    // Has to run before the victim is marked as garbage, since it moves components from the victim
    // and reads its transform, team and looks.
    const bool knockedOut = leaveBody(*health, amount, type, victim, causer, dealer, weapon);
    if (auto* objective = victim ? victim->get<vesker::components::ObjectiveComponent>() : nullptr)
        objective->wasCompleted = true;
    if (dealer) raise(events::kFragged, victim, dealer);
    raise(events::kDied, victim, nullptr);
    raise(events::kOtherDied, nullptr, victim);
    if (!victim) return;
    // A knocked-out victim must not become garbage, because its body holds it to wake later. It
    // drops its items instead, if the engine has a system for that.
    if (!knockedOut) {
        victim->add(core::GarbageComponent::reusableInstance());
    } else if (auto* dropper = findSystem<ItemDropper>(engine)) {
        dropper->dropAllItems(victim);
    }
}

void DamageSystem::spawnEffect(const std::optional<SpawnMap>& map, DamageType type, Entity* victim,
                               Entity* causer) {
    const Value def = HealthComponent::getRandomEffect(type, map);
    auto* at = victim ? victim->get<TransformComponent>() : nullptr;
    if (def.isNull() || !at) return;
    spawnOnDamage(at, def, causer ? causer->get<TransformComponent>() : nullptr, nullptr);
}

// The result tells whether the victim was knocked out, not whether a body was made. Crew members,
// victims without a team and those hit by a fatal type can leave a body and still give false.
bool DamageSystem::leaveBody(HealthComponent& health, double amount, DamageType type, Entity* victim, Entity* causer,
                             Entity* dealer, WeaponComponent* weapon) {
    const Value def = HealthComponent::getRandomEffect(type, health._spawnAsBody);
    auto* at = victim ? victim->get<TransformComponent>() : nullptr;
    if (def.isNull() || !at) return false;
    const Ref<Entity> body = spawnOnDamage(at, def, causer ? causer->get<TransformComponent>() : nullptr, nullptr,
                                           true, type);
    if (!body) return false;
    // The transfer takes components away from the victim, so one named in the list is no longer
    // found there by the steps below.
    if (health.transferComponentsToBody && !health.transferComponentsToBody->empty())
        transferComponents(victim, body.get(), *health.transferComponentsToBody);
    if (!health.dontCopyVelocitiesToBody) copyVelocities(victim, body.get());
    bool knockedOut = false;
    auto* bodyData = body->get<BodyComponent>();
    auto* team = victim->get<TeamComponent>();
    if (bodyData && team && team->name != kCrewTeam) {
        if (health.isFatal(type)) {
            auto* by = dealer ? dealer->get<TeamComponent>() : nullptr;
            // A kill counts only if the dealer is of the crew, whereas knockOut counts whoever
            // dealt the hit.
            if (game && by && by->name == kCrewTeam) game->incrementKilledAmount();
        } else {
            knockOut(body.get(), *bodyData, victim, causer, amount, weapon);
            knockedOut = true;
        }
    }
    dressCarriedBody(victim, body.get());
    return knockedOut;
}

// The knock-out's length: the causer's damage, else the weapon's, else 5 s per point of the hit.
void DamageSystem::knockOut(Entity* bodyEntity, BodyComponent& body, Entity* victim, Entity* causer, double amount,
                            WeaponComponent* weapon) {
    body.aliveCharacter = Ref<Entity>(victim);
    // A causer with a DamageComponent decides the length even if its value is 0. With neither that
    // nor a weapon, a hit of 3 gives 15 seconds.
    if (auto* damage = causer ? causer->get<DamageComponent>() : nullptr)
        body.unconsciousDuration = damage->unconsciousDuration;
    else
        body.unconsciousDuration = weapon ? weapon->unconsciousDuration : 5.0 * amount;
    if (game) game->incrementUnconsciousAmount();
    if (body.spawnOnKnockout.isNull()) return;
    const Ref<Entity> extra = Entity::create(body.spawnOnKnockout, bodyEntity, true);
    // Added only if its creation as a child of the body has not already made it alive.
    if (!extra->alive) engine->addEntity(extra.get());
}

// A carriable character's body looks like the character lying dead, and its carrier wears
// the character's carried map. A character without default maps gets no carried map.
void DamageSystem::dressCarriedBody(Entity* victim, Entity* body) {
    auto* item = victim->get<vesker::components::ItemComponent>();
    auto* spriter = victim->get<spriter::SpriterComponent>();
    auto* sprite = body->get<rendering::SpriteComponent>();
    auto* bodyItem = body->get<vesker::components::ItemComponent>();
    if (!item || item->type != "character" || !spriter || !sprite || !bodyItem) return;
    const bool hasMaps = !spriter->defaultCharMaps.empty();
    // A first default map "guard" makes the carrier wear "guard_carried".
    if (hasMaps) bodyItem->equipCharacterMaps = {spriter->defaultCharMaps.front() + "_carried"};
    sprite->sheet = "bodies";
    std::string name = hasMaps ? spriter->defaultCharMaps.front() : spriter->spriterEntityName;
    sprite->set_name(name);
    sprite->defaultAnimationName = "dead";
    // Cuts each "Gun" found from the name, so "thugGun" becomes "thug" and both end with the same
    // sprite name. The match is case-sensitive.
    for (std::size_t at = name.find("Gun"); at != std::string::npos; at = name.find("Gun", at)) name.erase(at, 3);
    if (name != sprite->get_name()) sprite->set_name(name);
}

// A value that is not a string is passed through as it is, null included and without a trace. A
// string is looked up by name, and a miss is traced and gives null, on which spawnOnDamage makes
// nothing.
Value DamageSystem::resolveDefinition(const Value& definition, const char* what) const {
    if (!definition.isString()) return definition;
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    runtime::Record* defs = game ? game->get_entityDefinitions() : nullptr;
    Value found = defs ? defs->get(definition.asString()) : Value();
    if (found.isNull())
        runtime::trace::write(std::string("WARNING: DamageSystem: the ") + what + " definition \"" +
                              definition.asString() + "\" names no entity definition");
    return found;
}

// A given cause marks the spawned entity as a body and is written to its BodyComponent if it has
// one. copyRotation wins over turning towards the causer; with neither, the rotation stays as
// created.
Ref<Entity> DamageSystem::spawnOnDamage(TransformComponent* victim, const Value& definition, TransformComponent* causer,
                                        Entity* parent, bool copyRotation, std::optional<DamageType> cause,
                                        bool atCauser) {
    const Value def = resolveDefinition(definition, cause ? "body" : "effect");
    if (def.isNull() || !victim) return nullptr;
    Ref<Entity> spawned = Entity::create(def, parent, true);
    auto* t = spawned->get<TransformComponent>();
    if (!t) {
        auto made = Component::create<TransformComponent>();
        spawned->add(made);
        t = made.get();
    }
    t->set_position(atCauser && causer ? causer->get_position() : victim->get_position());
    if (copyRotation)
        t->set_rotation(victim->get_rotation());
    else if (causer)
        t->set_rotation(victim->globalAngleTo(causer->get_position()));
    if (auto* body = cause ? spawned->get<BodyComponent>() : nullptr) body->cause = *cause;
    // Added last, so that the engine receives the entity with its place, rotation and cause
    // already set.
    engine->addEntity(spawned.get());
    return spawned;
}

void DamageSystem::transferComponents(Entity* victim, Entity* body, const std::vector<std::string>& names) {
    if (!victim || !body) return;
    for (const std::string& name : names) {
        const runtime::Class* cls = Component::getRegisteredComponentType(name);
        if (!cls) continue;
        // Removed from the victim before it is added to the body, so the component never belongs
        // to both. Unknown names and components the victim lacks are skipped.
        if (Ref<Component> moved = victim->remove(*cls)) body->add(moved);
    }
}

void DamageSystem::copyVelocities(Entity* victim, Entity* body) {
    auto* from = victim ? victim->get<physics::RigidBodyComponent>() : nullptr;
    auto* to = body ? body->get<physics::RigidBodyComponent>() : nullptr;
    // Both physics bodies must exist already; leaveBody therefore calls this after the new body
    // has been added to the engine.
    if (!from || !to || !from->body || !to->body) return;
    to->body->setVelocity(from->body->velocity());
    to->body->setAngularVel(from->body->angularVel());
}

// Lets the condition pass if it sets no threshold or the entity has no health component.
bool DamageSystem::tookDamageHandler(const std::optional<TookDamageParams>& params, Entity* entity, Entity*,
                                     const Value&) {
    if (!params || !entity || !params->healthBelowPercent) return true;
    auto* health = entity->get<HealthComponent>();
    if (!health) return true;
    // Compares fractions, not percentages, using the health after the hit. With a threshold of
    // 0.5, health 40 of 100 passes and exactly 50 does not.
    return *params->healthBelowPercent > health->currentHealth / health->maxHealth;
}

}  // namespace vesker::rules
