// The plan-step nodes of the planner's own steps. Each is built with no entity and no
// position, carries what its step handler resolved when the plan was made, runs once and
// lets the next step start in the same frame (`continuousExecution`).
#pragma once

#include <optional>
#include <string>

#include "engine/ai/AINode.h"

namespace tarnwick::engine::ai {

class MaybeContinueAINode : public AINode {
    QUENDREL_CLASS(MaybeContinueAINode)
public:
    explicit MaybeContinueAINode(double p = 0);
    runtime::Value toStep() override;
    double probability;
};

class ModifyComponentAINode : public AINode {
    QUENDREL_CLASS(ModifyComponentAINode)
public:
    ModifyComponentAINode(std::string name = "", runtime::Value values = {});
    runtime::Value toStep() override;
    std::string componentName;
    const runtime::Class* componentClass;  // resolved by short name when the plan is made
    runtime::Value values;
};

class ClearSavedPlanAINode : public AINode {
    QUENDREL_CLASS(ClearSavedPlanAINode)
public:
    explicit ClearSavedPlanAINode(std::string n = "");
    runtime::Value toStep() override;
    std::string name;
};

class TraceAINode : public AINode {
    QUENDREL_CLASS(TraceAINode)
public:
    explicit TraceAINode(runtime::Value p = {});
    runtime::Value toStep() override;
    runtime::Value params;
};

class SetTargetAINode : public AINode {
    QUENDREL_CLASS(SetTargetAINode)
public:
    explicit SetTargetAINode(ecs::core::Entity* target = nullptr);
    runtime::Value toStep() override;
    runtime::Ref<ecs::core::Entity> targetEntity;
};

class RemoveChildEntitiesByTagAINode : public AINode {
    QUENDREL_CLASS(RemoveChildEntitiesByTagAINode)
public:
    explicit RemoveChildEntitiesByTagAINode(runtime::Value p = {});
    runtime::Value toStep() override;
    runtime::Value params;
};

class RemoveEntityAINode : public AINode {
    QUENDREL_CLASS(RemoveEntityAINode)
public:
    explicit RemoveEntityAINode(runtime::Value p = {});
    runtime::Value toStep() override;
    runtime::Value params;
};

class SpawnSpeakAINode : public AINode {
    QUENDREL_CLASS(SpawnSpeakAINode)
public:
    SpawnSpeakAINode(runtime::Value definition = {}, ecs::core::Entity* speaker = nullptr, bool allowSpamming = false);
    runtime::Value toStep() override;
    runtime::Value definition;
    runtime::Ref<ecs::core::Entity> speaker;
    bool allowSpamming;
};

class SpawnEntityDefinitionAINode : public AINode {
    QUENDREL_CLASS(SpawnEntityDefinitionAINode)
public:
    SpawnEntityDefinitionAINode(runtime::Value definition = {}, std::optional<geom::Vec2> spawnPosition = std::nullopt,
                                ecs::core::Entity* replaceEntity = nullptr);
    runtime::Value toStep() override;
    runtime::Value definition;
    std::optional<geom::Vec2> spawnPosition;
    runtime::Ref<ecs::core::Entity> replaceEntity;
};

class AttachEntityAINode : public AINode {
    QUENDREL_CLASS(AttachEntityAINode)
public:
    explicit AttachEntityAINode(ecs::core::Entity* e = nullptr);
    runtime::Value toStep() override;
    runtime::Ref<ecs::core::Entity> entityToAttach;
};

class AttachEntityDefinitionAINode : public AINode {
    QUENDREL_CLASS(AttachEntityDefinitionAINode)
public:
    explicit AttachEntityDefinitionAINode(runtime::Value definition = {});
    runtime::Value toStep() override;
    runtime::Value definition;
};

class SetFlagAINode : public AINode {
    QUENDREL_CLASS(SetFlagAINode)
public:
    SetFlagAINode(std::string name = "", bool global = false, double timer = 0);
    runtime::Value toStep() override;
    std::string flagName;
    bool global;
    double timer;  // above 0: a timed entity flag of that many seconds
};

class UnsetFlagAINode : public AINode {
    QUENDREL_CLASS(UnsetFlagAINode)
public:
    UnsetFlagAINode(std::string name = "", bool global = false, bool timer = false);
    runtime::Value toStep() override;
    std::string flagName;
    bool global;
    bool timer;  // true: remove the timed flag instead of clearing the plain one
};

}  // namespace tarnwick::engine::ai
