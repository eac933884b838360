// Carried items and equipment (priority 6): builds each new carrier's starting items, equips
// and unequips items (the inventory's records, the visible equipped entity or the weld of a
// self-equipped item, the skeleton's prefix and character maps), reports equip changes to the
// AI ("otherEquipped", "otherUnequipped"), drops what a dying carrier holds, and keeps the
// level's loot total. It also owns the steps that drop, deploy, pack and put on or take off
// disguises; packing and disguises spend their time as special actions spliced in front.
//
// Sections of the implementation: InventorySystem.cpp (life, carriers, equipment, events,
// conditions), InventoryDrops.cpp (dropping, placing, deploying), InventoryPacking.cpp
// (packing and disguises).
#pragma once

#include <optional>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/PlannerLink.h"
#include "engine/ai/StepResult.h"
#include "engine/ai/fwd.h"
#include "engine/game/RulesSeams.h"
#include "engine/physics/fwd.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/mechanics/InventoryAINodes.h"

namespace vesker::systems {

namespace events {
inline constexpr const char* kOtherEquipped = "otherEquipped";
inline constexpr const char* kOtherUnequipped = "otherUnequipped";
}  // namespace events

struct InventoryNode : ecs::core::Node {
    components::InventoryComponent* inventory = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct ItemNode : ecs::core::Node {
    components::ItemComponent* item = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

// The params of the equipment conditions and triggers.
struct ItemTypeParams {
    std::optional<std::string> type;
    QUENDREL_PARAMS(type)
};

class InventorySystem final : public ecs::tools::ListIteratingSystemOf<InventoryNode, InventorySystem>,
                              public tarnwick::engine::game::ItemDropper {
    QUENDREL_CLASS(InventorySystem)
public:
    using Entity = ecs::core::Entity;
    using AIComponentNode = tarnwick::engine::ai::AIComponentNode;
    using StepAnswer = std::optional<tarnwick::engine::ai::StepResult>;
    using Inventory = components::InventoryComponent;

    int getSystemPriority() override { return 6; }
    void init() override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    void updateNode(InventoryNode* node, double dt) override;
    void nodeAdded(InventoryNode* node) override;
    void nodeRemoved(InventoryNode* node) override;

    void itemNodeAdded(ecs::core::Node* node);
    void addToTotalLoot(components::ItemComponent* item);
    // Unequips everything and drops the lootable items of the carrier (the death drop).
    void dropAllItems(Entity* carrier) override;
    void equip(Entity* item, Inventory* inventory, Entity* carrier);
    void unequip(Entity* item, Inventory* inventory, Entity* carrier);
    void equipDefaultItemForSlot(Inventory* inventory, std::optional<components::EquipmentSlot> slot, Entity* carrier);

    StepAnswer equipInventoryItemAction(const EquipInventoryItemStep& params, Entity* entity, Entity* context);
    bool handleEquipInventoryItemNode(EquipInventoryItemAINode& node, AIComponentNode& entry, double dt);
    StepAnswer removeEquippedInventoryItemAction(const RemoveEquippedInventoryItemStep& params, Entity* entity,
                                                 Entity* context);
    bool handleRemoveEquippedInventoryItemNode(RemoveEquippedInventoryItemAINode& node, AIComponentNode& entry, double dt);
    StepAnswer removeAllEquippedInventoryItemsAction(const runtime::Value& params, Entity* entity, Entity* context);
    bool handleRemoveAllEquippedInventoryItemsAction(RemoveAllEquippedInventoryItemsAINode& node, AIComponentNode& entry,
                                                     double dt);
    StepAnswer dropInventoryItemAction(const DropInventoryItemStep& params, Entity* entity, Entity* context);
    StepAnswer packItemAction(const PackStep& params, Entity* entity, Entity* context);
    StepAnswer disguiseAction(const DisguiseStep& params, Entity* entity, Entity* context);
    StepAnswer deployInventoryItemAction(const DeployInventoryItemStep& params, Entity* entity, Entity* context);
    bool handlePackItemNode(PackItemAINode& node, AIComponentNode& entry, double dt);
    bool handleDisguiseNode(DisguiseAINode& node, AIComponentNode& entry, double dt);
    bool handleDropInventoryItemNode(DropInventoryItemAINode& node, AIComponentNode& entry, double dt);
    bool handleDeployInventoryItemNode(DeployIventoryItemAINode& node, AIComponentNode& entry, double dt);

    // Takes the item out of the inventory and tosses it from the holder: a spread of `angle`
    // degrees around the holder's facing (the polar angle itself with `absoluteAngle`), a
    // speed drawn from [speed / 2, speed] (1 without one), from `distance` ahead.
    void dropInventoryItem(Entity* item, Inventory* inventory, Entity* holder, std::optional<double> angle = {},
                           std::optional<double> speed = {}, std::optional<double> distance = {},
                           bool absoluteAngle = false);
    // Puts the entity at the holder, `distance` along the direction (radians off the holder's
    // facing, or the polar angle with `absoluteAngle`), and sends it off at `speed`.
    void dropAndPlace(Entity* holder, Entity* entity, double speed, double direction, double distance = 0,
                      bool addToEngine = true, bool absoluteAngle = false);

    bool otherHasEquippedTriggerConditionHandler(const ItemTypeParams& params, Entity* entity, Entity* other);
    bool otherUnequippedTriggerHandler(const ItemTypeParams& params, Entity* entity, Entity* other,
                                       const runtime::Value& payload);
    bool otherEquippedTriggerHandler(const ItemTypeParams& params, Entity* entity, Entity* other,
                                     const runtime::Value& payload);
    bool targetHasEquippedCondition(const ItemTypeParams& params, Entity* entity);

    tarnwick::engine::ai::AISystem* aiSystem = nullptr;
    tarnwick::engine::physics::PhysicsSystem* physicsSystem = nullptr;
    std::shared_ptr<ecs::core::NodeList> itemNodes;
    int totalLoot = 0;

private:
    // The item's equipped entity, built once from its definition or the item itself.
    void ensureEquippedEntity(Entity* item, components::ItemComponent& it);
    void weld(Entity* item, components::ItemComponent& it, Entity* carrier);
    void attach(Entity* equipped, Entity* carrier);
    // Spends `duration` seconds as the named special action spliced in front of the step;
    // false when nothing was spliced (traced), and the step goes on as after the action.
    bool waitFor(const char* action, double duration, std::optional<geom::Vec2> at, AIComponentNode& entry);

    tarnwick::engine::ai::PlannerLink planner;
};

}  // namespace vesker::systems
