/*
 * Raises and lowers the suspicion of witnesses according to what they see, and reports the turning
 * points to the AI. updateNode passes the visible entities through raiseFloor and isSuspicious,
 * then either fades the level or grows it and, once it reaches 1, records the suspects as
 * witnessed. The list suspiciousEntities is shared scratch space, valid only for the witness being
 * updated. Each witness's delta survives until its next update, where its sign tells whether
 * suspicion was rising or fading.
 */
#include "heist/game/SuspicionSystem.h"

#include <algorithm>
#include <cmath>

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/PlannerKit.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/SpecialActionComponent.h"
#include "heist/game/EntityLists.h"
#include "heist/game/Package.h"

namespace vesker::game {

using components::InventoryComponent;
using components::SpecialActionComponent;
using ecs::core::Entity;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::game::FieldOfViewMarkerComponent;
using tarnwick::engine::navigation::HotspotComponent;
using tarnwick::engine::physics::ColliderComponent;

QUENDREL_DEFINE_NODE(EyewitnessNode, transform, fov, eyewitness)
QUENDREL_DEFINE_NODE(SuspicionIncreaserNode, suspInc)

QUENDREL_DEFINE_CLASS(SuspicionSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<SuspicionSystem>& b) {
                          QUENDREL_FIELDS(b, cautiousHalfWayTrigger, distance);
                          QUENDREL_METHODS(b, getDistanceSuspiciousRate);
                          b.constructor([](runtime::Args) { return runtime::make<SuspicionSystem>(); });
                      })

QUENDREL_DEFINE_CLASS(SuspicionIncreaserSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<SuspicionIncreaserSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<SuspicionIncreaserSystem>(); });
                      })

namespace {

// The suspiciousness of the touched hotspots: the first above 0 in contact order (`largest`
// false), or the largest (true); 0 without a collider or such a hotspot.
double hotspotSuspiciousness(Entity* e, bool largest) {
    auto* collider = e->get<ColliderComponent>();
    if (!collider) return 0;
    double found = 0;
    for (Entity* touched : collider->collidingWithEntities) {
        auto* hotspot = touched ? touched->get<HotspotComponent>() : nullptr;
        if (!hotspot || hotspot->suspiciousness <= 0) continue;
        if (!largest) return hotspot->suspiciousness;
        found = std::max(found, hotspot->suspiciousness);
    }
    return found;
}

double equippedSuspiciousness(InventoryComponent* inventory) {
    return inventory ? inventory->getTotalSuspiciousnessOfEquippedItems() : 0;
}

}  // namespace

void SuspicionSystem::init() {
    ListIteratingSystemOf::init();
    aiSystem = &requireSystem<tarnwick::engine::ai::AISystem>();
    // The planner is bound to the AI system, so aiSystem must be set first. The list names the
    // events this system sends; a new one needs its entry here.
    planner.bind(*aiSystem, *this)
        .trigger(events::kStartedWitnessing)
        .trigger(events::kStoppedWitnessing)
        .trigger(events::kWitnessed)
        .trigger(events::kWitnessingHalfway)
        .trigger(events::kFoundSuspiciousSubject)
        .trigger(events::kTooManySuspiciousObjects);
}

// The planner is released while the AI system it was bound to is still set.
void SuspicionSystem::removeFromEngine(ecs::core::Engine& e) {
    planner.release();
    ListIteratingSystemOf::removeFromEngine(e);
    aiSystem = nullptr;
}

void SuspicionSystem::update(double time) {
    // A paused frame must not reach updateNode: it would reset delta to 0, and a witness already
    // fading would report again that it stopped witnessing.
    if (time > 0) ListIteratingSystemOf::update(time);
}

void SuspicionSystem::updateNode(EyewitnessNode* node, double time) {
    EyewitnessComponent& w = *node->eyewitness;
    if (!w.enabled()) return;
    // Saved before the reset, because fade and grow compare this update with the previous one.
    const double previousDelta = w.delta;
    w.delta = 0;
    suspiciousEntities.clear();
    Entity* witness = node->entity;
    for (const auto& entry : node->fov->visibleEntities) {
        Entity* seen = entry.record.entity.get();
        // An entity that has just raised the floor is not tested as a suspect in the same update;
        // that can happen from the next one on.
        if (!raiseFloor(w, witness, seen) && isSuspicious(w, witness, seen)) suspiciousEntities.push_back(seen);
    }
    if (suspiciousEntities.empty()) {
        fade(w, previousDelta, time);
        return;
    }
    // Kept after the suspect is out of sight, so that fade can still name it in the stop event.
    w.lastSuspect = runtime::Ref<Entity>(suspiciousEntities.front());
    // At full suspicion the level holds while something suspicious is in view, and no further
    // events are raised.
    if (w.get_currentLevel() >= 1) return;
    grow(w, witness, previousDelta, time);
    if (w.get_currentLevel() >= 1) witnessed(w, witness);
    // Growth must not leave the level under the floor set by suspicion increasers.
    w.set_currentLevel(std::max(w.get_currentLevel(), w.hardSuspicionAmount));
}

// Returns true only on the first sight of an increaser, since the target list remembers it. From
// level and floor 0, an amount of 0.3 gives floor 0.3, level 0.3 and delta 0.6. The floor is
// capped at 1, and reaching level 1 selects the stronger event.
bool SuspicionSystem::raiseFloor(EyewitnessComponent& w, Entity* witness, Entity* seen) {
    auto* inc = seen->get<SuspicionIncreaserComponent>();
    if (!inc || lists::has(w.hardSuspicionTargets.get(), inc)) return false;
    lists::pushBack(w.hardSuspicionTargets, runtime::Value(runtime::Ref<SuspicionIncreaserComponent>(inc)));
    w.hardSuspicionAmount = std::min(w.hardSuspicionAmount + inc->increaseAmount, 1.0);
    w.delta += w.hardSuspicionAmount;  // on top of the change the level's setter records
    w.set_currentLevel(std::max(w.get_currentLevel(), w.hardSuspicionAmount));
    raise(w.get_currentLevel() >= 1 ? events::kTooManySuspiciousObjects : events::kFoundSuspiciousSubject, witness,
          seen);
    return true;
}

bool SuspicionSystem::isSuspicious(EyewitnessComponent& w, Entity* witness, Entity* seen) {
    auto* suspect = seen->get<SuspectComponent>();
    // Someone this witness has already fully witnessed no longer counts, which lets the level fade
    // afterwards even with that suspect in view.
    if (!suspect || lists::has(w.suspects.get(), seen)) return false;
    auto* action = seen->get<SpecialActionComponent>();
    auto* inventory = seen->get<InventoryComponent>();
    const bool suspicious = (action && action->timeLeft > 0 && action->currentSuspiciousness > 0) ||
                            equippedSuspiciousness(inventory) > 0 || hotspotSuspiciousness(seen, false) > 0;
    if (!suspicious) return false;
    // The test keeps the witness in the list once, although this runs on every update.
    if (!lists::has(suspect->suspectedBy.get(), witness))
        lists::pushFront(suspect->suspectedBy, runtime::Value(runtime::Ref<Entity>(witness)));
    return true;
}

void SuspicionSystem::fade(EyewitnessComponent& w, double previousDelta, double time) {
    if (w.hardSuspicionAmount >= w.get_currentLevel()) {
        w.set_currentLevel(w.hardSuspicionAmount);
        return;
    }
    w.set_currentLevel(w.get_currentLevel() - w.shrinkRate * time);
    // To every AI entity: the planner delivers an event without receivers to all of them.
    if (previousDelta >= 0) aiSystem->trigger(events::kStoppedWitnessing, std::nullopt, w.lastSuspect.get());
    if (w.hardSuspicionAmount > w.get_currentLevel()) w.set_currentLevel(w.hardSuspicionAmount);
}

// Newest first: the reverse of the scan order.
void SuspicionSystem::grow(EyewitnessComponent& w, Entity* witness, double previousDelta, double time) {
    // Both flags are taken before the loop, so that the growth from one suspect does not change
    // how the next is judged.
    const bool atFloor = w.get_currentLevel() == w.hardSuspicionAmount;
    const bool belowHalfway = w.get_currentLevel() < cautiousHalfWayTrigger;
    for (auto it = suspiciousEntities.rbegin(); it != suspiciousEntities.rend(); ++it) {
        Entity* s = *it;
        w.set_currentLevel(w.get_currentLevel() + growthRate(w, witness, s) * time);
        // Starting takes precedence over passing halfway. The halfway event also needs slow
        // growth, under 0.6 per second: in a 0.1 s update, a gain of 0.05 qualifies and a gain of
        // 0.08 does not.
        if ((atFloor || previousDelta < 0) && w.delta > 0)
            raise(events::kStartedWitnessing, witness, s);
        else if (belowHalfway && w.get_currentLevel() >= cautiousHalfWayTrigger && w.delta < 0.6 * time)
            raise(events::kWitnessingHalfway, witness, s);
    }
}

// The level reached 1: every suspicious entity of the update is fully witnessed.
void SuspicionSystem::witnessed(EyewitnessComponent& w, Entity* witness) {
    // Sets the level to exactly 1 and corrects delta to match: growth from 0.9 to 1.1 leaves a
    // delta of 0.1 instead of 0.2.
    w.delta += 1 - w._currentLevel;
    w._currentLevel = 1;
    // Walking backwards while inserting at the front leaves the first entity of the scan at the
    // head of the list.
    for (auto it = suspiciousEntities.rbegin(); it != suspiciousEntities.rend(); ++it) {
        Entity* s = *it;
        // The component exists because isSuspicious admits only entities that have one.
        auto& suspect = *s->get<SuspectComponent>();
        if (!lists::has(suspect.eyewitnesses.get(), witness))
            lists::pushFront(suspect.eyewitnesses, runtime::Value(runtime::Ref<Entity>(witness)));
        if (!lists::has(w.suspects.get(), s)) lists::pushFront(w.suspects, runtime::Value(runtime::Ref<Entity>(s)));
        raise(events::kWitnessed, witness, s);
    }
}

double SuspicionSystem::growthRate(EyewitnessComponent& w, Entity* witness, Entity* suspect) {
    auto* action = suspect->get<SpecialActionComponent>();
    auto* inventory = suspect->get<InventoryComponent>();
    double rate = (action ? action->currentSuspiciousness : 0) * w.growthRate;
    rate += w.growthRate * equippedSuspiciousness(inventory);
    rate += std::max(w.growthRate * hotspotSuspiciousness(suspect, true), 0.0);
    rate *= getDistanceSuspiciousRate(witness, suspect);
    return rate * (inventory ? inventory->getDisguiseSuspiciousnessMultiplier() : 1.0);
}

// Distances from 1 to 3 inclusive give 1.0, so an offset of (3, 4), at distance 5, gets the far
// rate. The result is also kept in the distance member, which stays unchanged when a needed
// component is missing.
double SuspicionSystem::getDistanceSuspiciousRate(Entity* witness, Entity* suspect) {
    auto* from = witness ? witness->get<TransformComponent>() : nullptr;
    auto* to = suspect ? suspect->get<TransformComponent>() : nullptr;
    auto* w = witness ? witness->get<EyewitnessComponent>() : nullptr;
    if (!from || !to || !w) return 1.0;
    const geom::Vec2 d = to->get_position() - from->get_position();
    distance = std::sqrt(d.x * d.x + d.y * d.y);
    if (distance < 1) return w->closeDistanceSuspectRate;
    return distance > 3 ? w->farDistanceSuspectRate : 1.0;
}

// Names the witness as sole receiver, unlike the stop event in fade.
void SuspicionSystem::raise(const char* event, Entity* witness, Entity* triggering) {
    aiSystem->trigger(event, tarnwick::engine::ai::EntityRefs{runtime::Ref<Entity>(witness)}, triggering);
}

void SuspicionIncreaserSystem::nodeAdded(SuspicionIncreaserNode* node) {
    // A marker that is already there is kept.
    if (!node->entity->has<FieldOfViewMarkerComponent>())
        node->entity->add(tarnwick::engine::Component::create<FieldOfViewMarkerComponent>());
}

}  // namespace vesker::game
