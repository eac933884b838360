// The test level's share of the player's orders: the heist step its orders plan, as a
// stand-in that finishes at once and notes what was done ("loot safe"); the door steps are
// the entrance system's own.
#pragma once

#include <string>
#include <vector>

#include "ecs/core/System.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AINode.h"
#include "engine/ai/PlannerLink.h"
#include "engine/ai/StepResult.h"

namespace app_testing {

// A step of the stand-ins: finished when reached.
class FinishingAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(FinishingAINode)
public:
    FinishingAINode(std::string step = {}, runtime::Value target = {}) : step(std::move(step)), target(std::move(target)) {}
    std::string step;
    runtime::Value target;  // the entity acted on
};

class HeistStepStandIns : public ecs::core::System {
    QUENDREL_CLASS(HeistStepStandIns)
public:
    void init() override;
    void removeFromEngine(ecs::core::Engine& engine) override;

    std::vector<std::string> done;  // "<step> <target's name>", in the order carried out

private:
    std::optional<tarnwick::engine::ai::StepResult> loot(const runtime::Value& params, ecs::core::Entity* e,
                                                          ecs::core::Entity* t);
    bool finish(FinishingAINode& node, tarnwick::engine::ai::AIComponentNode& entry, double dt);

    tarnwick::engine::ai::PlannerLink planner_;
};

}  // namespace app_testing
