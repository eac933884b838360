// The hotspots of a level and the characters that use them (goers), priority 11.
//
// Hotspots (entities with a HotspotComponent, a transform and a collider) are waypoints of the
// decision graph and are filed by `group`, each group ordered by name ignoring case: the
// order of a queue or a patrol route. A disabled hotspot stays filed, but its graph node
// cannot be entered, no goer chooses it and presence ignores it.
//
// Every second frame each goer's presence is brought up to date from its collider's contacts:
// standing at a hotspot is physics contact, never a distance. Entering and leaving raise the
// AI events "enteredHotspot" / "leftHotspot" (the goer) and "otherEnteredHotspot" /
// "otherLeftHotspot" (every AI entity), the HotspotComponent as payload; an objective of the
// game on the hotspot's entity (HotspotObjective.h) is told of the entry. Then the goer's plan
// is watched for the hotspot it heads to: an approach entry ("almostAtHotspot") starts its
// follow-up state once the goer is near enough, and a hotspot someone else took makes the
// goer give up its plan.
//
// The AI vocabulary (steps, conditions, trigger conditions, triggers, node handlers) is
// registered with the AI system in `init`; the walk to a hotspot is in GotoHotspot.cpp.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AISystem.h"
#include "engine/navigation/HotspotGoerComponent.h"
#include "engine/navigation/PathFollowerComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/steering/SteeringComponent.h"

namespace tarnwick::engine::navigation {

namespace events {
// Raised by the hotspot system, the HotspotComponent as payload: to the goer, and to every AI
// entity with the goer as triggering entity.
inline constexpr const char* kEnteredHotspot = "enteredHotspot";
inline constexpr const char* kLeftHotspot = "leftHotspot";
inline constexpr const char* kOtherEnteredHotspot = "otherEnteredHotspot";
inline constexpr const char* kOtherLeftHotspot = "otherLeftHotspot";
}  // namespace events

// Which hotspots: all the fields given must match (a missing or empty text matches all).
struct HotspotQuery {
    runtime::Value id;  // an entity id; any other value matches none
    std::string category;
    std::string group;
    std::string name;
    QUENDREL_PARAMS(id, category, group, name)
};
struct GotoHotspotStep : HotspotQuery {
    static constexpr const char* stepName = "gotoHotspot";
    bool hasToBeEmpty = false;
    std::string behavior;  // "queue", "patrol", "patrolBackAndForth", "random" or none
    QUENDREL_PARAMS(id, category, group, name, hasToBeEmpty, behavior)
};

struct HotspotNode : ai::WaypointNodeBase {
    core::TransformComponent* transform = nullptr;
    HotspotComponent* waypoint = nullptr;
    physics::ColliderComponent* collider = nullptr;
    ai::AIWaypointComponent* waypointComponent() const override { return waypoint; }
    core::TransformComponent* transformComponent() const override { return transform; }
    static const ecs::core::NodeClass& nodeClass();
};

// A goer as the hotspot system sees it.
struct AIDudeNode : ecs::core::Node {
    ai::AIComponent* ai = nullptr;
    core::TransformComponent* transform = nullptr;
    physics::ColliderComponent* collider = nullptr;
    PathFollowerComponent* follower = nullptr;
    HotspotGoerComponent* hsGoer = nullptr;
    steering::SteeringComponent* steering = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

// The step of "enableHotspot" (state true) and "disableHotspot" (false); `params` selects
// the hotspots.
class SetHotspotStateAINode : public ai::AINode {
    QUENDREL_CLASS(SetHotspotStateAINode)
public:
    SetHotspotStateAINode(runtime::Value params, bool state) : params(std::move(params)), state(state) {}
    runtime::Value toStep() override;

    runtime::Value params;
    bool state = false;
};

// The step of "almostAtHotspot": {"distance", "state"}; the hotspot system starts the state
// when the goer comes closer than the distance to the hotspot ahead of the entry.
class AlmostAtHotspotAINode : public ai::AINode {
    QUENDREL_CLASS(AlmostAtHotspotAINode)
public:
    explicit AlmostAtHotspotAINode(runtime::Value params) : params(std::move(params)) {}
    runtime::Value toStep() override;

    runtime::Value params;
};

class HotspotSystem : public ecs::tools::ListIteratingSystemOf<AIDudeNode> {
    QUENDREL_CLASS(HotspotSystem)
public:
    using Entity = ecs::core::Entity;
    using Value = runtime::Value;
    using HotspotNodes = std::vector<HotspotNode*>;

    HotspotSystem();

    void removeFromEngine(ecs::core::Engine& engine) override;
    void init() override;
    int getSystemPriority() override { return 11; }
    // Presence, then the watch over the plan (nothing when dt is 0).
    void updateNode(AIDudeNode* goer, double dt) override;

    // The hotspots matching the query, in list order; empty when none does.
    virtual HotspotNodes getMatchingHotspots(const HotspotQuery& query, bool onlyEnabled);
    // The same for a query record ("id", "category", "group", "name").
    HotspotNodes getMatchingHotspots(const Value& params, bool onlyEnabled);
    virtual std::optional<ai::StepResult> gotoHotspot(const GotoHotspotStep& params, Entity* entity, Entity* triggering);
    virtual std::optional<ai::StepResult> almostAtHotspot(const Value& params, Entity* entity, Entity* triggering);
    virtual std::optional<ai::StepResult> enableHotspot(const Value& params, Entity* entity, Entity* triggering);
    virtual std::optional<ai::StepResult> disableHotspot(const Value& params, Entity* entity, Entity* triggering);
    virtual bool setHotspotStateAINodeHandler(ai::AINode& node, ai::AIComponentNode& aiNode, double dt);
    // True when anything but `entity` touches the hotspot.
    virtual bool occupiedBySomeoneElse(const HotspotNode& hotspot, Entity* entity);
    virtual bool atHotspot(const Value& params, Entity* entity);
    // The full step (with its effects on the goer), then whether a path leads from the
    // waypoint nearest to the entity to one of the step's hotspots.
    virtual bool canGotoHotspot(const GotoHotspotStep& params, Entity* entity);
    virtual bool canNotGotoHotspot(const GotoHotspotStep& params, Entity* entity);
    virtual bool notAtHotspot(const Value& params, Entity* entity);
    // Any of "categories", "groups" or "names" holding the hotspot's value.
    virtual bool hotspotMatches(const HotspotComponent& hotspot, const Value& params);
    virtual bool atHotspotTriggerConditionHandler(const Value& params, Entity* entity, Entity* other);
    virtual bool notAtHotspotTriggerConditionHandler(const Value& params, Entity* entity, Entity* other);
    virtual bool otherAtHotspotTriggerConditionHandler(const Value& params, Entity* entity, Entity* other);
    virtual bool otherNotAtHotspotTriggerConditionHandler(const Value& params, Entity* entity, Entity* other);
    virtual bool enteredHotspotTriggerHandler(const Value& params, Entity* entity, Entity* other, const Value& payload);
    virtual bool otherEnteredHotspotTriggerHandler(const Value& params, Entity* entity, Entity* other,
                                                   const Value& payload);
    virtual bool leftHotspotTriggerHandler(const Value& params, Entity* entity, Entity* other, const Value& payload);
    virtual bool otherLeftHotspotTriggerHandler(const Value& params, Entity* entity, Entity* other,
                                                const Value& payload);
    virtual void updateHotspotList(AIDudeNode& goer);
    // While the plan stands at a hotspot node: walks there (or past, when a plain waypoint
    // follows) and, standing in it, turns to its facing and arrives.
    virtual bool hotspotAINodeHandler(ai::AINode& node, ai::AIComponentNode& aiNode, double dt);
    virtual bool almostAtHotspotAINodeHandler(ai::AINode& node, ai::AIComponentNode& aiNode, double dt);
    virtual void hotspotNodeAdded(ecs::core::Node* hotspot);
    virtual void hotspotNodeRemoved(ecs::core::Node* hotspot);
    // -1 (not enterable) for a graph node without an enabled hotspot, else 1.
    static std::optional<double> hotSpotDynamicCost(Entity* entity, ai::AINode* from, ai::AINode* to);
    // Names compared lower-cased: -1, 0 or 1.
    static int sortHotspotGroup(const HotspotNode& a, const HotspotNode& b);

    ai::AISystem* ais = nullptr;
    ai::PlannerLink planner;  // from init to removeFromEngine
    std::shared_ptr<ecs::core::NodeList> hotspotList;
    std::unordered_map<std::string, HotspotNodes> hsGroups;
    ai::AINode* firstHotspot = nullptr;

private:
    // Stops the goer and empties its plan so that it picks a state again.
    void abandon(AIDudeNode& goer);
    bool goerAt(Entity* goer, const Value& params);
    HotspotNodes& groupOf(const HotspotComponent& hotspot) { return hsGroups[hotspot.group]; }
};

}  // namespace tarnwick::engine::navigation
