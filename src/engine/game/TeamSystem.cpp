/*
 * Answers two team questions for the AI planner, on demand and not per frame, as the constructor
 * clears the node update function. init binds both conditions to this object and removeFromEngine
 * releases them.
 */
#include "engine/game/TeamSystem.h"

#include "ecs/core/Engine.h"
#include "engine/ai/PlannerKit.h"
#include "engine/game/Package.h"

namespace tarnwick::engine::game {

QUENDREL_DEFINE_NODE(TeamMemberNode, teamComponent)

QUENDREL_DEFINE_CLASS(TeamSystem, &ecs::tools::ListIteratingSystem::staticClass(), [](runtime::ClassBuilder<TeamSystem>& b) {
    b.constructor([](runtime::Args) { return runtime::make<TeamSystem>(); });
})

TeamSystem::TeamSystem() { nodeUpdateFunction = {}; }

void TeamSystem::init() {
    ListIteratingSystemOf::init();
    // The AI system has to be in the engine by now; without it no condition is bound, and nothing
    // here tries again later.
    auto* ais = engine->getSystem<ai::AISystem>();
    if (!ais) return;
    planner.bind(*ais, *this)
        .triggerCondition("otherBelongsToTeam", &TeamSystem::otherBelongsToTeam)
        .triggerCondition("otherDoesNotBelongToTeam", &TeamSystem::otherDoesNotBelongToTeam);
}

void TeamSystem::removeFromEngine(ecs::core::Engine& e) {
    // Released before the base class detaches, so the planner holds no conditions of a system that
    // has left.
    planner.release();
    ListIteratingSystemOf::removeFromEngine(e);
}

bool TeamSystem::otherBelongsToTeam(const std::optional<TeamParams>& params, Entity*, Entity* other) {
    if (!params || !params->name || params->name->empty() || !other) return false;
    auto* team = other->get<TeamComponent>();
    return team && team->name == *params->name;
}

bool TeamSystem::otherDoesNotBelongToTeam(const std::optional<TeamParams>& params, Entity* entity, Entity* other) {
    return !otherBelongsToTeam(params, entity, other);
}

}  // namespace tarnwick::engine::game
