// Timed special actions: a character performs a named action where it stands (picking a lock,
// calling the police, stealing, packing, putting on a disguise) for a number of seconds, with
// its suspiciousness on the performer's SpecialActionComponent while it runs.
//
// The step "specialAction" plans a SpecialActionAINode from the performer's action table;
// other systems call `conductSpecialAction` directly and splice the node into a plan. The node
// handler runs at the planner's pace (every second frame, twice the frame time): the first
// call starts the action (events "startedSpecialAction", "otherStartedSpecialAction"), later
// calls count it down, and the call that finds it run out completes it ("completedSpecialAction",
// "otherCompletedSpecialAction"; a crew member's "call" earns "SNITCH"). The system's own
// update (priority 6, after the planner) keeps the action's animation requested while the
// plan's head is the action, and clears an action whose plan moved on, without events.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AINode.h"
#include "engine/ai/PlannerLink.h"
#include "engine/ai/StepResult.h"
#include "engine/ai/fwd.h"
#include "engine/core/TransformComponent.h"
#include "engine/spriter/SpriterComponent.h"
#include "heist/components/SpecialActionComponent.h"
#include "heist/navigation/DoorSteps.h"

namespace vesker::systems {

namespace events {
inline constexpr const char* kStartedSpecialAction = "startedSpecialAction";
inline constexpr const char* kOtherStartedSpecialAction = "otherStartedSpecialAction";
inline constexpr const char* kCompletedSpecialAction = "completedSpecialAction";
inline constexpr const char* kOtherCompletedSpecialAction = "otherCompletedSpecialAction";
}  // namespace events

// The params of "specialAction"; a node writes back its name and duration only.
struct SpecialActionStep {
    static constexpr const char* stepName = "specialAction";
    std::string name;
    std::optional<double> duration;  // overrides the definition's
    std::optional<geom::Vec2> progressPosition;
    QUENDREL_PARAMS(name, duration, progressPosition)
};

// The params of the conditions and triggers.
struct SpecialActionMatch {
    std::optional<std::string> name;
    std::optional<double> minSuspiciousness;
    QUENDREL_PARAMS(name, minSuspiciousness)
};

class SpecialActionAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(SpecialActionAINode)
public:
    SpecialActionAINode(std::string name = {}, double duration = 0, runtime::Value action = {},
                        std::optional<geom::Vec2> progressPosition = std::nullopt);
    runtime::Value toStep() override;

    runtime::Value action;  // the performer's definition at planning; null without a SpecialActionComponent
    std::string name;
    double duration = 0;                                          // seconds
    runtime::Ref<tarnwick::engine::spriter::SpriterComponent> spriter;  // never assigned
    std::optional<geom::Vec2> progressPosition;
    std::string animation;  // the first of the definition's "anims", requested while it runs; empty for none
};

struct SpecialActionNode : ecs::core::Node {
    tarnwick::engine::ai::AIComponent* ai = nullptr;
    components::SpecialActionComponent* specialAction = nullptr;
    tarnwick::engine::spriter::SpriterComponent* spriter = nullptr;
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class SpecialActionSystem final : public ecs::tools::ListIteratingSystemOf<SpecialActionNode, SpecialActionSystem>,
                                  public navigation::LockFiddling {
    QUENDREL_CLASS(SpecialActionSystem)
public:
    using Entity = ecs::core::Entity;
    using StepAnswer = std::optional<tarnwick::engine::ai::StepResult>;

    void removeFromEngine(ecs::core::Engine& engine) override;
    void init() override;
    int getSystemPriority() override { return 6; }
    void updateNode(SpecialActionNode* node, double dt) override;

    bool specialActionMatches(const SpecialActionMatch& params, Entity* entity);
    bool isPerformingSpecialActionConditionHandler(const SpecialActionMatch& params, Entity* entity);
    bool isPerformingSpecialActionTriggerConditionHandler(const SpecialActionMatch& params, Entity* entity, Entity* other);
    bool otherIsPerformingSpecialActionTriggerConditionHandler(const SpecialActionMatch& params, Entity* entity,
                                                               Entity* other);
    bool startedSpecialActionTriggerHandler(const SpecialActionMatch& params, Entity* entity, Entity* other,
                                            const runtime::Value& payload);
    bool otherStartedSpecialActionTriggerHandler(const SpecialActionMatch& params, Entity* entity, Entity* other,
                                                 const runtime::Value& payload);
    bool completedSpecialActionTriggerHandler(const SpecialActionMatch& params, Entity* entity, Entity* other,
                                              const runtime::Value& payload);
    bool otherCompletedSpecialActionTriggerHandler(const SpecialActionMatch& params, Entity* entity, Entity* other,
                                                   const runtime::Value& payload);
    // The one special-action node for the entity, or no solution when its table lacks the name.
    StepAnswer conductSpecialAction(const SpecialActionStep& params, Entity* entity, Entity* context);
    // The door lock steps' "fiddleWithLock".
    StepAnswer fiddleWithLock(double duration, geom::Vec2 where, Entity* entity) override;
    bool specialActionAINodeHandler(SpecialActionAINode& node, tarnwick::engine::ai::AIComponentNode& entry, double dt);
    void stopLingeringSpecialAction(SpecialActionNode* node);

    tarnwick::engine::ai::AISystem* aiSystem = nullptr;
    components::SpecialActionComponent* specialActionComponent = nullptr;  // of the last match test

private:
    double plannedDuration(const runtime::Value& definition, const SpecialActionStep& params, Entity* entity);
    void start(SpecialActionAINode& node, Entity* performer, components::SpecialActionComponent& comp);
    void complete(SpecialActionAINode& node, Entity* performer, components::SpecialActionComponent& comp);
    void raisePair(const char* own, const char* other, Entity* performer);
    // Asks the progress display to redraw, when the level has one.
    void redrawProgress();

    tarnwick::engine::ai::PlannerLink planner;
};

// Plans the special action for the performer (`entry.entity`) and inserts its node at `at` of
// the performer's plan, remembered in `remember` when given. False when nothing was inserted:
// the level has no SpecialActionSystem, the performer no plan, or the performer cannot perform
// the action; each traced with `who`, the performer and the action.
bool spliceSpecialAction(ecs::core::Engine* engine, const SpecialActionStep& step,
                         tarnwick::engine::ai::AIComponentNode& entry, int at, const std::string& who,
                         runtime::Array* remember = nullptr);

// Seconds drawn uniformly in [lo, hi) from the one random source.
double randomBetween(double lo, double hi);

}  // namespace vesker::systems
