// Doors at work (priority 8, before physics). When a door entity enters the engine the system
// splits it into a small tree: the gate (the swinging leaf, a child carrying the door's body,
// sprite, health, order data and outer collider) with its inner door, a hinge, a soft closing
// spring, two hold-open springs, a lock weld and a blocker for while it is locked, two extra
// waypoints across the opening and the locked-door icon. It registers the door vocabulary with
// the planner: the door waypoint type, the door node handler, the steps "pickLock", "unlock"
// and "lock" with their nodes, and the events "doorIsLocked" and "doorIsLockedSuprised".
//
// Each frame it counts down the goers' locked-door cool-downs, lets a goer that ran into a
// locked door react, and notices gates that have left the engine (destroyed doors, which then
// let everyone through). A door's cost to the planner depends on who plans: 0 open or
// destroyed, 15 locked with the key, 20 locked and pickable by a lock picker, -1 otherwise.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ecs/core/NodeList.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AISystem.h"
#include "engine/ai/PlannerLink.h"
#include "heist/navigation/DoorSteps.h"
#include "heist/navigation/EntranceComponent.h"

namespace vesker::navigation {

namespace events {
inline constexpr const char* kDoorIsLocked = "doorIsLocked";
inline constexpr const char* kDoorIsLockedSuprised = "doorIsLockedSuprised";
}  // namespace events

class EntranceSystem final : public ecs::tools::ListIteratingSystemOf<EntranceGoerNode, EntranceSystem> {
    QUENDREL_CLASS(EntranceSystem)
public:
    using Entity = ecs::core::Entity;
    using AINode = tarnwick::engine::ai::AINode;
    using AIComponentNode = tarnwick::engine::ai::AIComponentNode;
    using StepAnswer = std::optional<tarnwick::engine::ai::StepResult>;

    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 8; }
    void updateNode(EntranceGoerNode* node, double time) override;

    // --- Spawning -------------------------------------------------------------------------
    void entranceNodeAdded(EntranceNode* node);
    void entranceNodeRemoved(EntranceNode* node);
    // Takes the door's joints out of the space and forgets them, and its blocker out of the
    // engine; the gate and the other children leave with the door.
    void cleanUpEntranceNode(EntranceNode* node);
    void addExtraWaypoint(Entity* entity, double x, double y);
    static void showDoorLockedIcon(Entity* door);
    static void hideDoorLockedIcon(Entity* door);
    static void playDoorSound(Entity* entity, const std::string& clipName);
    EntranceNode* getEntranceNode(EntranceComponent* entrance);
    // An entity of the definition at the entity's place, in the engine.
    runtime::Ref<Entity> spawn(Entity* entity, const runtime::Value& definition);

    // --- Path finding ---------------------------------------------------------------------
    std::optional<double> goingThroughEntranceCost(Entity* entity, AINode* from, AINode* to);
    static int entranceCost(Entity* entity, const EntranceComponent& entrance);
    bool entranceAINodeHandler(EntranceAINode& node, AIComponentNode& character, double time);
    // The plan holds an unlock, lock or pick-lock step (by exact class).
    static bool isAnyOfTheAINodesEntranceRelated(const tarnwick::engine::ai::Plan* plan);
    // The locked-door reaction; `ranOnLockedDoor`: the goer ran into the door (else the door
    // is the executing step, which stays in the plan).
    void handleDoorLocked(Entity* goer, Entity* door, bool ranOnLockedDoor);

    // --- Locks ----------------------------------------------------------------------------
    StepAnswer pickLock(const EntranceStep& params, Entity* entity, Entity* extra);
    bool handlePickLockNode(PickLockAINode& node, AIComponentNode& character, double time);
    StepAnswer unlock(const EntranceStep& params, Entity* entity, Entity* extra);
    bool handleUnlockAINode(UnlockAINode& node, AIComponentNode& character, double time);
    void unlockEntrance(EntranceComponent& door, Entity* entity);
    void lockEntrance(EntranceComponent& door, Entity* soundEntity);
    StepAnswer lock(const EntranceStep& params, Entity* entity, Entity* extra);
    bool handleLockNode(LockAINode& node, AIComponentNode& character, double time);

    // The character carries the key of the door's lock, which is locked, not jammed and not
    // destroyed.
    static bool canUnlockDoor(Entity* character, Entity* door);
    // The same for an unlocked door (open or not).
    static bool canLockDoor(Entity* character, Entity* door);
    // The character has skills and a "lockpick" item, and the door is locked, not jammed, not
    // destroyed, and its key is "grayKey".
    static bool canPickLock(Entity* character, Entity* door);

    tarnwick::engine::ai::AISystem* ais = nullptr;
    LockFiddling* specialActionSystem = nullptr;
    std::shared_ptr<ecs::core::NodeList> entranceNodeList;  // from init to removeFromEngine

private:
    void onEntranceAdded(ecs::core::Node* node);
    void onEntranceRemoved(ecs::core::Node* node);
    void onEntityRemoved(Entity* entity);
    // The goer touches the door: the locked-door reaction when its plan calls for one. Kept
    // out of the per-goer loop, which seldom comes here.
    [[gnu::noinline]] void ranInto(EntranceGoerNode& node, Entity* door, const EntranceComponent& entrance);
    void build(EntranceNode& node);
    void buildJoints(EntranceComponent& e, tarnwick::engine::physics::kit::Body& gate, double meter);
    // The special-action phase of a lock step: true once it has put "fiddleWithLock" in front.
    bool fiddle(LockStepAINode& node, AIComponentNode& character, double duration);
    // Applies `change` to the door and to the other doors of its non-empty group.
    template <class F>
    void eachOfGroup(EntranceComponent& door, Entity* entity, F change);

    tarnwick::engine::ai::PlannerLink planner;
    bool entityLeft = false;  // since the last look for gates gone
};

// Registers the door classes: the components, nodes, steps, systems and the orientation.
void registerDoorClasses();

}  // namespace vesker::navigation
