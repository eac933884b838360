// The plan steps of the inventory system: equipping and unequipping, dropping and deploying,
// packing and disguises. Each node is built without an entity (it acts for the entity whose
// plan holds it); its params record is the step's, and `toStep` writes it back.
#pragma once

#include <string>

#include "ecs/core/Entity.h"
#include "engine/ai/AINode.h"
#include "engine/ai/StepParams.h"

namespace vesker::systems {

struct EquipInventoryItemStep {
    static constexpr const char* stepName = "equipInventoryItem";
    std::string type;
    std::string name;
    runtime::Ref<ecs::core::Entity> itemEntity;
    QUENDREL_PARAMS(type, name, itemEntity)
};
struct RemoveEquippedInventoryItemStep {
    static constexpr const char* stepName = "removeEquippedInventoryItem";
    std::string type;
    std::string name;
    QUENDREL_PARAMS(type, name)
};
inline constexpr const char* kRemoveAllEquippedInventoryItems = "removeAllEquippedInventoryItems";  // no params
struct DropInventoryItemStep {
    static constexpr const char* stepName = "dropInventoryItem";
    int itemEntityID = 0;
    runtime::Value dropItemsWithinAngle;   // degrees, or null for the inventory's
    runtime::Value dropItemsWithinRadius;  // speed, or null for the inventory's
    QUENDREL_PARAMS(itemEntityID, dropItemsWithinAngle, dropItemsWithinRadius)
};
struct DeployInventoryItemStep {
    static constexpr const char* stepName = "deployInventoryItem";
    std::string name;
    QUENDREL_PARAMS(name)
};
struct PackStep {
    static constexpr const char* stepName = "pack";
    runtime::Ref<ecs::core::Entity> target;
    QUENDREL_PARAMS(target)
};
struct DisguiseStep {
    static constexpr const char* stepName = "disguise";
    runtime::Ref<ecs::core::Entity> targetDisguise;
    runtime::Ref<ecs::core::Entity> disguiser;
    QUENDREL_PARAMS(targetDisguise, disguiser)
};

class EquipInventoryItemAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(EquipInventoryItemAINode)
public:
    EquipInventoryItemAINode(std::string type = {}, std::string name = {}, ecs::core::Entity* itemEntity = nullptr);
    runtime::Value toStep() override;
    std::string type;
    std::string name;
    runtime::Ref<ecs::core::Entity> itemEntity;
};

class RemoveEquippedInventoryItemAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(RemoveEquippedInventoryItemAINode)
public:
    RemoveEquippedInventoryItemAINode(std::string type = {}, std::string name = {});
    runtime::Value toStep() override;
    std::string type;
    std::string name;
};

class RemoveAllEquippedInventoryItemsAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(RemoveAllEquippedInventoryItemsAINode)
public:
    RemoveAllEquippedInventoryItemsAINode();
    runtime::Value toStep() override;  // {"name"}, no params
};

class DropInventoryItemAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(DropInventoryItemAINode)
public:
    DropInventoryItemAINode(int itemEntityID = 0, runtime::Value angle = {}, runtime::Value radius = {});
    // Empty params: the item's id means nothing once the plan is rebuilt.
    runtime::Value toStep() override;
    int itemEntityID = 0;
    runtime::Value dropItemsWithinAngle;
    runtime::Value dropItemsWithinRadius;
};

class DeployIventoryItemAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(DeployIventoryItemAINode)
public:
    explicit DeployIventoryItemAINode(std::string name = {});
    runtime::Value toStep() override;
    std::string name;
};

class PackItemAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(PackItemAINode)
public:
    explicit PackItemAINode(ecs::core::Entity* packedEntity = nullptr);
    runtime::Value toStep() override;
    runtime::Ref<ecs::core::Entity> packedEntity;
    bool durationStarted = false;  // its special action was queued
};

class DisguiseAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(DisguiseAINode)
public:
    DisguiseAINode(ecs::core::Entity* targetDisguise = nullptr, ecs::core::Entity* disguiser = nullptr);
    runtime::Value toStep() override;
    bool durationStarted = false;
    runtime::Ref<ecs::core::Entity> targetDisguise;
    runtime::Ref<ecs::core::Entity> disguiser;
};

}  // namespace vesker::systems
