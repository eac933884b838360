// How armed characters fight (priority 6, after the planner and before physics). The plan step
// "useWeaponOnTarget" has no node handler: the planner leaves it first in its plan, and each
// frame this system scans every armed character's plan for it (behind at most 50 steps the skip
// filter lets it pass), closes in on the AI target (seeking, or following it along the
// waypoint graph), aims (facing it, waiting out the aim time and the cool-down) and fires; it
// drops the step when the attack cannot go on (target gone, dead, unseen, unreachable, no
// weapon). "pickTargetFromVisible" makes the nearest visible entity that passes the step's
// filters the AI target. A shot spends ammunition and spawns projectiles, muzzle effects and
// shells at the weapon entity, or deals a melee hit at once; then it tells the target
// ("attack"), plays an attack animation on the shooter and the firing sound.
//
// Sections of the implementation: WeaponSystem.cpp (life, plan scan, reach, conditions, target
// picking), WeaponFiring.cpp (the shot, spawning and ammunition).
#pragma once

#include <functional>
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
#include "engine/audio/fwd.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/SightComponents.h"
#include "engine/navigation/fwd.h"
#include "engine/physics/fwd.h"
#include "engine/physics/kit/Kit.h"
#include "engine/spriter/fwd.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/WeaponComponent.h"
#include "heist/mechanics/DirectControlFiring.h"

namespace vesker::systems {

namespace events {
inline constexpr const char* kTargetBecameWithinWeaponRange = "targetBecameWithinWeaponRange";
inline constexpr const char* kAttack = "attack";
inline constexpr const char* kGotTarget = "gotTarget";
}  // namespace events

// Choose the nearest entity the character sees with its own eyes that passes the filters.
// Component names that name no registered component class are dropped; a step without a
// params object has no filters.
class PickTargetFromVisibleAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(PickTargetFromVisibleAINode)
public:
    explicit PickTargetFromVisibleAINode(const runtime::Value& params = {});
    runtime::Value toStep() override;  // {"name": "pickTargetFromVisible"}: the filters are not written back

    runtime::Ref<runtime::Array> doesNotHaveComponents;  // of component classes
    runtime::Ref<runtime::Array> hasComponents;          // of component classes
    std::string belongsToTeam;                           // empty reads null
    std::string doesNotBelongToTeam;                     // empty reads null
};

struct WeaponUserNode : ecs::core::Node {
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    tarnwick::engine::ai::AIComponent* ai = nullptr;
    components::InventoryComponent* inventory = nullptr;
    tarnwick::engine::game::FieldOfViewComponent* fov = nullptr;
    tarnwick::engine::steering::SteeringComponent* steering = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct WeaponNode : ecs::core::Node {
    components::WeaponComponent* weapon = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class WeaponSystem final : public ecs::tools::ListIteratingSystemOf<WeaponUserNode, WeaponSystem>,
                           public WeaponFiring {
    QUENDREL_CLASS(WeaponSystem)
public:
    using Entity = ecs::core::Entity;
    using AINode = tarnwick::engine::ai::AINode;
    using AIComponentNode = tarnwick::engine::ai::AIComponentNode;
    using StepAnswer = std::optional<tarnwick::engine::ai::StepResult>;
    using SkipFilter = std::function<bool(AINode*)>;
    using Filter = tarnwick::engine::physics::kit::InteractionFilter;

    static constexpr const char* WEAPON = "weapon";
    static constexpr const char* MELEE = "melee";
    static constexpr const char* DRILL = "drill";
    static constexpr int maxPassedSteps = 50;
    // Weapon reach tests shapes that bullets hit: doors, obstacles, walls and characters.
    static const Filter closeEnoughHitTestFilter;

    // The line test's group and mask for walking straight to the target; without a filter a
    // step may be passed when its exact class is one of `defaultSkippableNodes`.
    explicit WeaponSystem(int collisionGroup = 0, int collisionMask = 0, SkipFilter skip = {});

    void removeFromEngine(ecs::core::Engine& engine) override;
    // Nothing at all while the frame time is 0; else every weapon's cool-down runs down, then
    // every armed character is updated.
    void update(double time) override;
    void init() override;
    void updateNode(WeaponUserNode* node, double time) override;

    // --- The shot (WeaponFiring.cpp) ------------------------------------------------------
    bool depleteAmmo(Entity* entity, components::WeaponComponent* weapon, components::InventoryComponent* inventory);
    void fireWeapon(Entity* weaponEntity, Entity* shooter, components::WeaponComponent* weapon,
                    components::InventoryComponent* inventory, tarnwick::engine::ai::AIComponent* ai,
                    tarnwick::engine::spriter::SpriterComponent* spriter,
                    tarnwick::engine::audio::AudioSourceComponent* audio, double time = 0) override;
    // An entity of the definition (or definition name) where the source transform is, facing
    // as it faces (upright: world rotation 0), turned further by `angle`; not in the engine.
    // Null, traced with the definition, when the definition names nothing.
    runtime::Ref<Entity> createEntity(const runtime::Value& definition, Entity* source,
                                      components::WeaponComponent* weapon,
                                      tarnwick::engine::core::TransformComponent* sourceTransform,
                                      bool upright = false, double angle = 0, bool poolable = false);

    // --- Steps and conditions --------------------------------------------------------------
    StepAnswer useWeaponOnTargetAction(const runtime::Value& params, Entity* entity, Entity* context);
    bool targetWithinWeaponRange(const runtime::Value& params, Entity* entity);
    bool canEngageTarget(const runtime::Value& params, Entity* entity);
    StepAnswer pickTargetFromVisibleAction(const runtime::Value& params, Entity* entity, Entity* context);
    bool handlePickTargetFromVisibleNode(PickTargetFromVisibleAINode& node, AIComponentNode& entry, double time);
    // The equipped entity, armed, of the first equipped "weapon" item, else "melee", else
    // "drill"; the first type found decides even when its entity is not armed.
    Entity* getWeaponEntity(components::InventoryComponent* inventory) override;
    // Within `distance` of the target's centre (strictly), or the point at `distance` toward it
    // inside one of its body's shapes that bullets hit. Game units.
    bool closeEnough(const geom::Vec2& position, Entity* target, double distance);

    tarnwick::engine::ai::AISystem* ais = nullptr;
    tarnwick::engine::physics::PhysicsSystem* physicsSystem = nullptr;
    tarnwick::engine::navigation::PathFollowerSystem* pathFollowerSystem = nullptr;
    std::shared_ptr<ecs::core::NodeList> weaponList;
    SkipFilter allowSkipping;
    std::vector<const runtime::Class*> defaultSkippableNodes;
    Filter canWalkTowardsFilter;

private:
    // The index of the weapon step in the plan and whether it is first, or none when the scan
    // stops before it.
    std::optional<std::pair<std::size_t, bool>> findWeaponStep(tarnwick::engine::ai::Plan& plan);
    void noticeRange(WeaponUserNode& node, Entity* target);
    // The character with nothing before its attack walks straight to the target, or follows it
    // along the waypoint graph (in front of the weapon step); false when there is no way.
    bool closeIn(WeaponUserNode& node, Entity* target, const components::WeaponComponent& weapon);
    void aimAndFire(WeaponUserNode& node, Entity* weaponEntity, Entity* target, components::WeaponComponent& weapon,
                    std::size_t at, double time);
    void spawnProjectile(Entity* weaponEntity, Entity* shooter, components::WeaponComponent& weapon,
                         tarnwick::engine::core::TransformComponent* muzzle, int index);
    void playAttackAnimation(Entity* shooter, const components::WeaponComponent& weapon, double time);

    bool isDefaultSkippable(const runtime::Class* cls) const;

    tarnwick::engine::ai::PlannerLink planner;
    bool usesDefaultFilter_ = true;  // no filter was given: the scan compares classes itself
};

}  // namespace vesker::systems
