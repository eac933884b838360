// The plan-step nodes of the planner's own steps. Each is built with no entity and no
// position, carries what its step handler resolved when the plan was made, runs once and
// lets the next step start in the same frame (`continuousExecution`).
#pragma once

#include <optional>
#include <string>

#include "engine/ai/AINode.h"
#include "engine/ai/StepParams.h"

namespace tarnwick::engine::ai {

// --- The params of the core steps -------------------------------------------------------

struct SetFlagStep {
    static constexpr const char* stepName = "setFlag";
    std::string name;
    bool global = false;
    double timer = 0;  // above 0: a timed entity flag of that many seconds
    QUENDREL_PARAMS(name, global, timer)
};
struct UnsetFlagStep {
    static constexpr const char* stepName = "unsetFlag";
    std::string name;
    bool global = false;
    bool timer = false;  // true: the timed flag
    QUENDREL_PARAMS(name, global, timer)
};
struct ClearSavedPlanStep {
    static constexpr const char* stepName = "clearSavedPlan";
    std::string name;  // a state's
    QUENDREL_PARAMS(name)
};
struct ModifyComponentStep {
    static constexpr const char* stepName = "modifyComponent";
    std::string component;  // a registered component's short class name
    runtime::Value values;  // a record: field name to new value
    QUENDREL_PARAMS(component, values)
};
struct MaybeContinueStep {
    static constexpr const char* stepName = "maybeContinue";
    double probability = 0;  // the chance to go on with the plan
    QUENDREL_PARAMS(probability)
};
struct SetAsTargetStep {
    static constexpr const char* stepName = "setAsTarget";
    runtime::Ref<ecs::core::Entity> targetEntity;  // else the triggering entity
    QUENDREL_PARAMS(targetEntity)
};
struct AttachEntityStep {
    static constexpr const char* stepName = "attachEntity";
    runtime::Ref<ecs::core::Entity> entityToAttach;
    QUENDREL_PARAMS(entityToAttach)
};
struct AttachEntityDefinitionStep {
    static constexpr const char* stepName = "attachEntityDefinition";
    runtime::Value definition;  // a definition's name, or the definition itself
    QUENDREL_PARAMS(definition)
};
// The nodes of the two spawning steps carry the definition picked and write it back as it
// is, so these params are read only.
struct SpawnSpeakStep {
    static constexpr const char* stepName = "spawnSpeak";
    runtime::Value definitions;  // definition names, one picked at random
    bool allowSpamming = false;
    QUENDREL_PARAMS(definitions, allowSpamming)
};
struct SpawnEntityDefinitionStep {
    static constexpr const char* stepName = "spawnEntityDefinition";
    runtime::Value definitions;  // definition names, one picked at random
    runtime::Ref<ecs::core::Entity> replaceEntity;
    std::optional<geom::Vec2> spawnPosition;
    QUENDREL_PARAMS(definitions, replaceEntity, spawnPosition)
};

// --- Node classes -----------------------------------------------------------------------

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
