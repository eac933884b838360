/*
 * Counts knocked-out characters down and puts them back into play. The inherited update reaches
 * updateNode for the listed bodies, which either shortens the countdown and requests a redraw or
 * hands over to wake. The rings are drawn after that pass, so they show the durations of the same
 * frame. init must run first, because wake raises its event through aiSystem.
 */
#include "heist/game/UnconsciousSystem.h"

#include <cmath>

#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/services/GameServices.h"
#include "heist/game/Package.h"
#include "heist/rules/HealthComponent.h"

namespace vesker::game {

using ecs::core::Entity;
using runtime::Ref;
using tarnwick::engine::core::TransformComponent;

QUENDREL_DEFINE_NODE(UnconsciousNode, body, transform, sprite)

QUENDREL_DEFINE_CLASS(UnconsciousSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<UnconsciousSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<UnconsciousSystem>(); });
                      })

void UnconsciousSystem::init() {
    ListIteratingSystemOf::init();
    aiSystem = &requireSystem<tarnwick::engine::ai::AISystem>();
    aiSystem->registerTriggerHandler("wakeUp");
    // Without a rendering context there are no rings, but bodies still count down and wake.
    if (auto* context = game->get_context())
        visualization = std::make_unique<UnconsciousVisualization>(*context);
}

void UnconsciousSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    if (visualization) visualization->destroy();
    visualization.reset();
    // The list comes from the engine passed in, so this loop does not depend on the system's own
    // nodeList after the base class has let go.
    for (UnconsciousNode* node : ecs::core::NodesOf<UnconsciousNode>(e.getNodeList<UnconsciousNode>())) {
        Ref<Entity>& kept = node->body->aliveCharacter;
        if (kept && kept->alive) e.removeEntity(kept.get(), true);
        kept = nullptr;
    }
    aiSystem = nullptr;
}

void UnconsciousSystem::update(double dt) {
    ListIteratingSystemOf::update(dt);
    if (!visualization || !visualization->needsUpdate || !nodeList) return;
    auto& cameras = requireSystem<tarnwick::engine::rendering::CameraSystem>();
    if (cameras.current) visualization->render(*nodeList, *cameras.current);
}

void UnconsciousSystem::updateNode(UnconsciousNode* node, double dt) {
    auto& b = *node->body;
    Entity* c = b.aliveCharacter.get();
    if (c && c->alive) engine->removeEntity(c, true);
    if (!c) return;
    if (b.unconsciousDuration > 0) {
        // Keeps the longest duration seen as the full ring: a body set to 10 s stores 10, and
        // raising it to 15 later stores 15.
        if (b.unconsciousDuration > b.unconsciousStart) b.unconsciousStart = b.unconsciousDuration;
        b.unconsciousDuration -= dt;
        if (visualization) visualization->needsUpdate = true;
        // The frame that reaches zero also ends here, so waking comes one update later.
        return;
    }
    wake(*node);
}

// Each step needs its component; a character lacking one skips that step.
void UnconsciousSystem::wake(UnconsciousNode& node) {
    auto& b = *node.body;
    // This copy keeps the character referenced while its body, the previous holder, is removed
    // below.
    const Ref<Entity> c = b.aliveCharacter;
    if (auto* t = c->get<TransformComponent>()) t->set_position(node.transform->get_position());
    if (auto* ai = c->get<tarnwick::engine::ai::AIComponent>()) ai->reset();
    if (auto* h = c->get<rules::HealthComponent>())
        h->set_currentHealth(std::floor(h->maxHealth * 0.5 + 0.5));
    engine->addEntity(c.get());
    engine->removeEntity(node.entity, true);
    aiSystem->trigger("wakeUp", tarnwick::engine::ai::EntityRefs{c}, nullptr, {});
    b.unconsciousStart = 0;
}

void registerUnconsciousClasses() { (void)UnconsciousSystem::staticClass(); }

}  // namespace vesker::game
