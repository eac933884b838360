/*
 * Decides in each unpaused frame whom every armed intimidator holds, and raises the levels of
 * those held. For each node, characters out of sight are let go first, then each visible one
 * passes through inReach and, if that succeeds, hold. The member currentlyIntimidates carries the
 * state of the character being handled between these steps, so it must be set before both calls.
 * Surrenders and shouts reach the planner through the AI system.
 */
#include "heist/game/IntimidatorSystem.h"

#include <algorithm>
#include <cmath>

#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/PlannerKit.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/SelectableComponent.h"
#include "engine/spriter/AnimationPriorityComponent.h"
#include "heist/components/AIPlanVisualizationComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/game/EntityLists.h"
#include "heist/game/Package.h"

namespace vesker::game {

using components::InventoryComponent;
using ecs::core::Entity;
using tarnwick::engine::Component;
using tarnwick::engine::ai::AIComponent;
using tarnwick::engine::core::TransformComponent;

QUENDREL_DEFINE_NODE(IntimidatorNode, transform, fov, inventory, intimidator)

QUENDREL_DEFINE_CLASS(IntimidatorSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<IntimidatorSystem>& b) {
                          QUENDREL_FIELDS(b, angleTo, currentlyIntimidates, firstIntimidationDone);
                          QUENDREL_METHODS(b, intimidate);
                          b.constructor([](runtime::Args) { return runtime::make<IntimidatorSystem>(); });
                      })

namespace {

constexpr double kShoutDelay = 1.5;

template <class C>
void addMissing(Entity& e, const runtime::Value& params) {
    // A component the character already has keeps its own data; the parameters count only when a
    // new one is created.
    if (!e.has<C>()) e.add(Component::create<C>(params));
}

// Both sides of the pairing together.
void takeCharacter(IntimidatorComponent& intimidator, Entity* holder, Entity* character) {
    lists::pushBack(intimidator.intimidates, runtime::Value(runtime::Ref<Entity>(character)));
    if (auto* m = character->get<IntimidatedComponent>())
        lists::pushBack(m->intimidators, runtime::Value(runtime::Ref<Entity>(holder)));
}

void letGoOf(IntimidatorComponent& intimidator, Entity* holder, Entity* character) {
    lists::removeFirst(intimidator.intimidates.get(), character);
    if (auto* m = character->get<IntimidatedComponent>()) lists::removeFirst(m->intimidators.get(), holder);
}

}  // namespace

void IntimidatorSystem::init() {
    ListIteratingSystemOf::init();
    aiSystem = &requireSystem<tarnwick::engine::ai::AISystem>();
    planner.bind(*aiSystem, *this)
        .trigger(events::kIntimidatesFirst)
        .trigger(events::kIntimidates)
        .trigger(events::kIntimidatesAgain);
}

void IntimidatorSystem::removeFromEngine(ecs::core::Engine& e) {
    // The planner link was bound to the AI system in init, so it is released before the base
    // leaves the engine and the pointer is cleared.
    planner.release();
    ListIteratingSystemOf::removeFromEngine(e);
    aiSystem = nullptr;
}

void IntimidatorSystem::update(double time) {
    if (time > 0) ListIteratingSystemOf::update(time);
}

void IntimidatorSystem::updateNode(IntimidatorNode* node, double time) {
    IntimidatorComponent& I = *node->intimidator;
    Entity* self = node->entity;
    // This looks at the list as the previous frame left it, so a character taken further down
    // brings the aiming pose one frame later.
    if (!lists::empty(I.intimidates.get()))
        if (auto* anim = self->get<tarnwick::engine::rendering::AnimationPriorityComponent>())
            anim->setWeaponHandling("aim");
    if (I.intimidateShoutDelay > 0) I.intimidateShoutDelay = std::max(0.0, I.intimidateShoutDelay - time);
    if (!node->inventory->hasItemOfAnyTypeEquipped(runtime::Value(I.equipmentTypes))) {
        releaseAll(I, self);
        return;
    }
    bool firstNow = false;
    // Lost from its own sight: a snapshot, since letting go changes the list.
    if (I.intimidates)
        for (const runtime::Value& held : std::vector<runtime::Value>(I.intimidates->items)) {
            Entity* c = held.as<Entity>();
            if (c && !node->fov->canSeeNotRelayed(c)) letGoOf(I, self, c);
        }
    for (const auto& entry : node->fov->visibleEntities) {
        // Relayed sightings do not count, in line with canSeeNotRelayed above. Without this, a
        // character let go for lack of direct sight could be taken again at once.
        if (entry.record.relayed) continue;
        Entity* c = entry.record.entity.get();
        auto* m = c->get<IntimidatedComponent>();
        if (!c->has<TransformComponent>() || !m || !m->enabled()) continue;
        // Read after the sight pass, which may just have removed this character from the list.
        currentlyIntimidates = lists::has(I.intimidates.get(), c);
        if (inReach(*node, c, *m)) hold(*node, c, *m, time, firstNow);
    }
    // This shout waits for the end of the loop because the choice of event depends on how many are
    // held by then. It does not look at the remaining shout delay, but restarts it.
    if (firstNow) shout(I, self, lists::size(I.intimidates.get()) == 1 ? events::kIntimidates : events::kIntimidatesFirst);
}

// The tests run in the order weapon, distance, angle, and stop at the first failure, so angleTo
// keeps an older value when an earlier test fails.
bool IntimidatorSystem::inReach(IntimidatorNode& node, Entity* c, IntimidatedComponent& m) {
    IntimidatorComponent& I = *node.intimidator;
    auto* inventory = c->get<InventoryComponent>();
    TransformComponent& to = *c->get<TransformComponent>();
    bool reach = !(inventory && inventory->hasItemOfAnyTypeEquipped(runtime::Value(m.equipmentTypes)));
    if (reach) {
        const geom::Vec2 d = to.get_position() - node.transform->get_position();
        reach = std::sqrt(d.x * d.x + d.y * d.y) <= I.range;
    }
    if (reach) {
        angleTo = node.transform->angleTo(to.get_position());
        // Both limits are inclusive. With a half-width of 45 degrees, about 0.785, a bearing of
        // 0.7 is inside and one of -0.8 is outside.
        reach = angleTo <= I._radAngle && angleTo >= -I._radAngle;
    }
    // Letting go happens here, so the caller only has to skip hold. The check leaves characters
    // that were not held untouched.
    if (!reach && currentlyIntimidates) letGoOf(I, node.entity, c);
    return reach;
}

void IntimidatorSystem::hold(IntimidatorNode& node, Entity* c, IntimidatedComponent& m, double time, bool& firstNow) {
    IntimidatorComponent& I = *node.intimidator;
    Entity* self = node.entity;
    if (!currentlyIntimidates) {
        takeCharacter(I, self, c);
        // The flag belongs to the system, not to one intimidator. While firstNow is true, hold
        // keeps back its own shouts for the rest of this node's loop.
        if (!firstIntimidationDone) firstIntimidationDone = firstNow = true;
        auto* ai = c->get<AIComponent>();
        // A character that already carries the flag keeps its target when another intimidator
        // takes it. A first surrender sets the flag further down, so its AI is still turned to the
        // holder here.
        if (ai && ai->targetEntity.get() != self && !ai->isFlagSet(kIntimidatedFlag)) {
            ai->targetEntity = runtime::Ref<Entity>(self);
            aiSystem->trigger(events::kGotTarget, tarnwick::engine::ai::EntityRefs{runtime::Ref<Entity>(c)}, self);
        }
    }
    // The first surrender is immediate and ignores power and willpower; the return keeps this
    // frame's power from being added on top.
    if (!m.hasBeenIntimidated) {
        m.hasBeenIntimidated = true;
        m.set_intimidationLevel(1.0);
        m.hasDroppedToZero = false;
        intimidate(c, &m);
        if (I.intimidateShoutDelay <= 0 && !firstNow) shout(I, self, events::kIntimidates);
        return;
    }
    // The holders' powers are summed, this one included, since takeCharacter has already entered
    // it. From level 0, one holder of power 0.15 cannot beat willpower 0.2, but two can with 0.3.
    // Above 0 the level is raised regardless of the sum. Each holder adds only its own share, as
    // the others add theirs in their own updates.
    double power = 0;
    if (m.intimidators)
        for (const runtime::Value& holder : m.intimidators->items)
            if (auto* e = holder.as<Entity>())
                if (auto* other = e->get<IntimidatorComponent>()) power += other->power;
    if (m.get_intimidationLevel() > 0 || power > m.willpower)
        m.set_intimidationLevel(std::min(1.0, m.get_intimidationLevel() + I.power * time));
    // After a drop to 0 the level must rise above the threshold before the character surrenders
    // again, so small rises near 0 do not bring the components back.
    if (m.hasDroppedToZero && m.get_intimidationLevel() > m.intimidationThreshold) {
        m.hasDroppedToZero = false;
        intimidate(c, &m);
        if (I.intimidateShoutDelay <= 0 && !firstNow) shout(I, self, events::kIntimidatesAgain);
    }
}

// The components added here are the ones IntimidatedSystem::stopIntimidate removes, so a change to
// one list needs the same change in the other.
void IntimidatorSystem::intimidate(Entity* entity, IntimidatedComponent* m) {
    if (!entity || !m || !m->enabled()) return;
    addMissing<control::UserCommandComponent>(*entity, m->userCommandParameters);
    addMissing<tarnwick::engine::control::ClickableComponent>(*entity, runtime::Value());
    addMissing<tarnwick::engine::control::SelectableComponent>(*entity, m->selectableParameters);
    addMissing<components::AIPlanVisualizationComponent>(*entity, m->aiPlanVisualizationParameters);
    if (auto* ai = entity->get<AIComponent>(); ai) aiSystem->setFlag(entity, *ai, kIntimidatedFlag);
}

void IntimidatorSystem::shout(IntimidatorComponent& I, Entity* self, const char* event) {
    aiSystem->trigger(event, tarnwick::engine::ai::EntityRefs{runtime::Ref<Entity>(self)});
    I.intimidateShoutDelay = kShoutDelay;
}

void IntimidatorSystem::releaseAll(IntimidatorComponent& I, Entity* self) {
    if (!I.intimidates) return;
    // The characters' lists are cleaned first, because clearing the intimidator's own list gives
    // up the references needed to find them.
    for (const runtime::Value& held : I.intimidates->items)
        if (auto* c = held.as<Entity>())
            if (auto* m = c->get<IntimidatedComponent>()) lists::removeFirst(m->intimidators.get(), self);
    I.intimidates->items.clear();
}

void IntimidatorSystem::nodeRemoved(IntimidatorNode* node) { releaseAll(*node->intimidator, node->entity); }

}  // namespace vesker::game
