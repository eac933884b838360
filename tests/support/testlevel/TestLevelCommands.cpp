/*
 * Answers the planner's "loot" step with a node that carries the order's target, and completes
 * that node by adding a line to done.
 */
#include "TestLevelCommands.h"

#include "ecs/core/Engine.h"
#include "engine/ai/PlannerKit.h"
#include "runtime/Content.h"

namespace app_testing {

namespace ai = tarnwick::engine::ai;

void HeistStepStandIns::init() {
    auto* ais = engine->getSystem<ai::AISystem>();
    // With no AI system in the engine nothing is bound, and done stays empty.
    if (!ais) return;
    using S = HeistStepStandIns;
    planner_.bind(*ais, *this).step("loot", &S::loot).node(&S::finish);
}

void HeistStepStandIns::removeFromEngine(ecs::core::Engine& e) {
    // init bound the link to this object, so it is let go before the base class takes the system
    // out.
    planner_.release();
    System::removeFromEngine(e);
}

std::optional<ai::StepResult> HeistStepStandIns::loot(const runtime::Value& params, ecs::core::Entity*,
                                                      ecs::core::Entity*) {
    return ai::AISystem::stepResultForNode(
        runtime::Ref<ai::AINode>(runtime::make<FinishingAINode>("loot", runtime::content::get(params, "target"))), false);
}

bool HeistStepStandIns::finish(FinishingAINode& node, ai::AIComponentNode&, double) {
    auto* target = node.target.as<ecs::core::Entity>();
    // A target entity named safe gives "loot safe"; a target that is no entity, or has no name,
    // gives "loot ?".
    done.push_back(node.step + " " + (target && target->name ? *target->name : "?"));
    return true;
}

}  // namespace app_testing

QUENDREL_DEFINE_CLASS(app_testing::FinishingAINode, "app_testing.FinishingAINode",
                      &tarnwick::engine::ai::AINode::staticClass(), [](auto&) {})
QUENDREL_DEFINE_CLASS(app_testing::HeistStepStandIns, "app_testing.HeistStepStandIns",
                      &ecs::core::System::staticClass(), [](auto&) {})
