// How a character takes things (priority 10). Plan steps: "loot" empties a container into the
// character's inventory after a timed "steal"; "pickup" takes an item lying in the world;
// "moveStuff" moves every lootable item of one inventory into another, counts the money and
// shows it over the receiver. Each frame, characters that ask for it (or are under direct
// control) pick up every pickable item they touch. Health givers heal whoever takes them.
//
// The loot and pickup nodes splice their follow-ups into the character's plan on their first
// visit: the "steal" special action in front (position 0), the equip, move, replace and spawn
// steps behind (position 1, so they end reversed: moveStuff, replace, spawn). A node whose
// target is gone or emptied takes its follow-ups out of the plan again.
//
// Sections of the implementation: LootingSystem.cpp (life, approach, loot and moveStuff,
// records, health), LootingPickup.cpp (pickup, touch pickup, searches, plan clean-up).
#pragma once

#include <optional>
#include <string>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AINode.h"
#include "engine/ai/PlannerLink.h"
#include "engine/ai/StepResult.h"
#include "engine/ai/fwd.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/fwd.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/LootableComponent.h"

namespace vesker::systems {

namespace events {
inline constexpr const char* kLoot = "loot";
inline constexpr const char* kInventoryFull = "inventoryFull";
}  // namespace events

struct LootStep {
    static constexpr const char* stepName = "loot";
    runtime::Ref<ecs::core::Entity> target;
    std::optional<std::string> name;  // an entity's name, when no target is given
    QUENDREL_PARAMS(target, name)
};
struct PickupStep {
    static constexpr const char* stepName = "pickup";
    runtime::Ref<ecs::core::Entity> target;
    std::optional<std::string> name;
    std::optional<std::string> type;  // the first item of the type within 2 units
    QUENDREL_PARAMS(target, name, type)
};
struct MoveStuffStep {
    static constexpr const char* stepName = "moveStuff";
    runtime::Ref<ecs::core::Entity> from;
    runtime::Ref<ecs::core::Entity> to;
    QUENDREL_PARAMS(from, to)
};

class LootAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(LootAINode)
public:
    explicit LootAINode(ecs::core::Entity* target = nullptr);
    runtime::Value toStep() override;  // {"name": "loot", "params": {"target"}}
    void rememberGeneratedAction(tarnwick::engine::ai::AINode* node);
    // Takes the generated follow-ups out of the plan (every occurrence) and forgets them and
    // the target; the node is not used again.
    void disposeAndRemoveFromPlan(tarnwick::engine::ai::Plan* plan);

    bool actionsGenerated = false;
    runtime::Ref<runtime::Array> actions;  // the follow-up nodes put into the plan, in order
    runtime::Ref<ecs::core::Entity> target;
};

class PickupAINode : public LootAINode {
    QUENDREL_CLASS(PickupAINode)
public:
    using LootAINode::LootAINode;
    runtime::Value toStep() override;  // {"name": "pickup", "params": {"target"}}
};

class MoveStuffAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(MoveStuffAINode)
public:
    MoveStuffAINode(ecs::core::Entity* from = nullptr, ecs::core::Entity* to = nullptr) : from(from), to(to) {}
    runtime::Value toStep() override;
    runtime::Ref<ecs::core::Entity> from;
    runtime::Ref<ecs::core::Entity> to;
};

struct LootableNode : ecs::core::Node {
    components::LootableComponent* lootable = nullptr;
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct LooterNode : ecs::core::Node {
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    tarnwick::engine::ai::AIComponent* ai = nullptr;
    components::InventoryComponent* inventory = nullptr;
    tarnwick::engine::physics::ColliderComponent* collider = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class LootingSystem final : public ecs::tools::ListIteratingSystemOf<LootableNode, LootingSystem> {
    QUENDREL_CLASS(LootingSystem)
public:
    using Entity = ecs::core::Entity;
    using AIComponentNode = tarnwick::engine::ai::AIComponentNode;
    using StepAnswer = std::optional<tarnwick::engine::ai::StepResult>;

    void removeFromEngine(ecs::core::Engine& engine) override;
    // The touch pickup; the frame time is not used.
    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 10; }

    StepAnswer lootAction(const LootStep& params, Entity* entity, Entity* context);
    StepAnswer pickupAction(const PickupStep& params, Entity* entity, Entity* context);
    bool findSomethingToLoot(LootAINode& node, AIComponentNode& entry);
    bool findSomethingToPickup(LootAINode& node, AIComponentNode& entry);
    bool handleLootAINode(LootAINode& node, AIComponentNode& entry, double time);
    bool handlePickupAINode(PickupAINode& node, AIComponentNode& entry, double time);
    StepAnswer moveStuffAction(const MoveStuffStep& params, Entity* entity, Entity* context);
    bool handleMoveStuffAINode(MoveStuffAINode& node, AIComponentNode& entry, double time);
    void updateLooterNode(LooterNode* node);
    bool handleHealthGivers(Entity* character, Entity* item);
    void autoPickupTouchedItems(LooterNode* node);
    bool autoPickupEntity(Entity* entity, LooterNode* node);
    // Puts the item, or its inventory record, into the inventory; the world entity stays in the
    // world (the caller removes it). False when it has no item, its record's definition names
    // nothing (traced), or the inventory refuses it.
    bool addItem(components::InventoryComponent* inventory, Entity* item);

    std::shared_ptr<ecs::core::NodeList> looterNodes;
    tarnwick::engine::physics::PhysicsSystem* physicsSystem = nullptr;
    tarnwick::engine::ai::AISystem* aiSystem = nullptr;

private:
    // Walks up to the target and turns to face it; true once it faces it (or cannot move).
    bool approachAndFace(Entity* character, Entity* target, double time);
    // A core step of the planner by its name, its nodes spliced at `at` and remembered.
    void spliceStep(const char* step, const runtime::Value& params, Entity* character, tarnwick::engine::ai::Plan* plan,
                    int at, LootAINode* remember);
    // The inventory system's equip step for the item's name, spliced at `at`.
    void spliceEquip(const std::string& itemName, Entity* character, tarnwick::engine::ai::Plan* plan, int at,
                     LootAINode* remember);
    void spliceSpawn(const runtime::Value& definition, std::optional<geom::Vec2> at, Entity* character,
                     tarnwick::engine::ai::Plan* plan, int position, LootAINode* remember);
    void showMoney(Entity* to, int money);
    Entity* firstWithin(Entity* character, double radius, bool (*accepts)(Entity*));

    tarnwick::engine::ai::PlannerLink planner;
};

}  // namespace vesker::systems
