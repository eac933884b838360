/*
 * Lowers the level of each intimidated character and undoes its surrender when the level runs out.
 * The decay in updateNode and the clean-up in nodeRemoved both end in stopIntimidate, which needs
 * the AI system that init looks up. The hasDroppedToZero flag is shared with IntimidatorSystem,
 * which clears it when the character surrenders.
 */
#include "heist/game/IntimidatedSystem.h"

#include "ecs/core/Engine.h"
#include "engine/ai/AISystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/SelectableComponent.h"
#include "engine/spriter/AnimationPriorityComponent.h"
#include "heist/components/AIPlanVisualizationComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/game/EntityLists.h"
#include "heist/game/IntimidatorSystem.h"
#include "heist/game/Package.h"

namespace vesker::game {

using ecs::core::Entity;
using tarnwick::engine::ai::AIComponent;

QUENDREL_DEFINE_NODE(IntimidatedNode, intimidated, ai)

QUENDREL_DEFINE_CLASS(IntimidatedSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<IntimidatedSystem>& b) {
                          QUENDREL_METHODS(b, stopIntimidate);
                          b.constructor([](runtime::Args) { return runtime::make<IntimidatedSystem>(); });
                      })

void IntimidatedSystem::init() {
    ListIteratingSystemOf::init();
    aiSystem = &requireSystem<tarnwick::engine::ai::AISystem>();
}

void IntimidatedSystem::removeFromEngine(ecs::core::Engine& e) {
    // The base goes first, while aiSystem is still set, because a nodeRemoved run from there
    // reaches it through stopIntimidate.
    ListIteratingSystemOf::removeFromEngine(e);
    aiSystem = nullptr;
}

void IntimidatedSystem::update(double time) {
    if (time > 0) ListIteratingSystemOf::update(time);
}

void IntimidatedSystem::updateNode(IntimidatedNode* node, double time) {
    IntimidatedComponent& m = *node->intimidated;
    // Restarting here lets delta gather this frame's decay and the raises that the intimidator
    // system adds afterwards.
    m.delta = 0;
    if (!m.enabled() || m.get_intimidationLevel() <= 0) return;
    m.set_intimidationLevel(m.get_intimidationLevel() - m.willpower * time);
    if (m.get_intimidationLevel() > 0) {
        if (auto* anim = node->entity->get<tarnwick::engine::rendering::AnimationPriorityComponent>())
            anim->setIdleAction("handsUp");
        return;
    }
    // A holder can lift the level a little without a new surrender; the flag is then still true,
    // and falling back to 0 undoes nothing a second time.
    if (!m.hasDroppedToZero) stopIntimidate(node->entity, node->ai);
    m.hasDroppedToZero = true;
    // Level 0.05 with willpower 0.2 over 0.5 s becomes -0.05. Writing 0 through the setter also
    // corrects delta, from -0.1 to the real loss of -0.05.
    m.set_intimidationLevel(0);
}

void IntimidatedSystem::stopIntimidate(Entity* entity, AIComponent* ai) {
    if (!entity) return;
    entity->remove<tarnwick::engine::control::ClickableComponent>();
    entity->remove<tarnwick::engine::control::SelectableComponent>();
    entity->remove<control::UserCommandComponent>();
    entity->remove<components::AIPlanVisualizationComponent>();
    if (!ai) return;
    ai->replaceStatePlan(nullptr, "userCommands");
    aiSystem->unsetFlag(entity, *ai, kIntimidatedFlag);
}

void IntimidatedSystem::nodeRemoved(IntimidatedNode* node) {
    IntimidatedComponent& m = *node->intimidated;
    Entity* self = node->entity;
    // The loop edits the holders' lists, not the one it walks; the character's own list is emptied
    // only at the end.
    if (m.intimidators)
        for (const runtime::Value& holder : m.intimidators->items)
            if (auto* e = holder.as<Entity>())
                if (auto* I = e->get<IntimidatorComponent>()) lists::removeFirst(I->intimidates.get(), self);
    stopIntimidate(self, node->ai);
    m.set_intimidationLevel(0);
    m.hasDroppedToZero = true;
    if (m.intimidators) m.intimidators->items.clear();
}

}  // namespace vesker::game
