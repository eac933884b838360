// Sight (package tarnwick.engine.physics), priority 10: which targets each observer sees.
//
// Observers (FieldOfViewComponent and transform) are tested once every 10 frames, a tenth of
// them each frame, one position later each frame. A test walks every target
// (FieldOfViewMarkerComponent and transform) through range, cone (not within the near radius),
// light and last one ray in the physics world with the observer's filter; the first that
// fails loses the target. Gains and losses are idempotent: each stores or removes a record,
// dispatches the component's signal, queues the sight events for the planner and passes on to
// the observer's relay receivers (chains and cycles of relays end at an observer that already
// holds, or no longer holds, the record).
//
// The sight vocabulary of the planner (conditions, triggers, the relay steps and their node)
// is bound through the planner kit in `init` when the engine has an AI system.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/AINode.h"
#include "engine/ai/PlannerLink.h"
#include "engine/ai/StepResult.h"
#include "engine/ai/fwd.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/SightComponents.h"
#include "engine/physics/fwd.h"
#include "runtime/Content.h"

namespace tarnwick::engine::game {

namespace events {
// To the observer, the seen entity triggering; the gains carry {relayed}.
inline constexpr const char* kOtherBecameVisible = "otherBecameVisible";
inline constexpr const char* kTargetBecameVisible = "targetBecameVisible";  // the seen entity is the AI target
inline constexpr const char* kOtherBecameInvisible = "otherBecameInvisible";
inline constexpr const char* kTargetBecameInVisible = "targetBecameInVisible";
// To the seen entity, the observer triggering.
inline constexpr const char* kOtherGainedSight = "otherGainedSight";
inline constexpr const char* kOtherLostSight = "otherLostSight";
}  // namespace events

struct FieldOfViewNode : ecs::core::Node {
    FieldOfViewComponent* fov = nullptr;
    core::TransformComponent* transform = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct FieldOfViewMarkerNode : ecs::core::Node {
    FieldOfViewMarkerComponent* marker = nullptr;
    core::TransformComponent* transform = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

// The params of the sight conditions and event filters.
struct SightParams {
    bool ignoreRelayed = false;  // relayed sight counts as not seen
    QUENDREL_PARAMS(ignoreRelayed)
};
// The params of "startReceivingFOV" and "stopReceivingFOV": the observers of `group` relay
// to `seeingEntity` (else the entity planning). No group matches no observer.
struct RelayParams {
    std::optional<std::string> group;
    runtime::Ref<ecs::core::Entity> seeingEntity;
    QUENDREL_PARAMS(group, seeingEntity)
};
struct StartReceivingFOVStep : RelayParams {
    static constexpr const char* stepName = "startReceivingFOV";
};
struct StopReceivingFOVStep : RelayParams {
    static constexpr const char* stepName = "stopReceivingFOV";
};

// The relay step: starts (state true) or stops the relays of a group's observers to `entity`.
class SetRelayStateAINode : public ai::AINode {
    QUENDREL_CLASS(SetRelayStateAINode)
public:
    SetRelayStateAINode(std::optional<std::string> group, bool state, ecs::core::Entity* receiver);
    runtime::Value toStep() override;

    std::optional<std::string> group;
    bool state = false;
};

class FieldOfViewSystem : public ecs::tools::ListIteratingSystemOf<FieldOfViewNode> {
    QUENDREL_CLASS(FieldOfViewSystem)
public:
    using Entity = ecs::core::Entity;
    using Value = runtime::Value;

    FieldOfViewSystem();

    void init() override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    int getSystemPriority() override { return 10; }
    void updateNode(FieldOfViewNode* node, double dt) override;
    void nodeAdded(FieldOfViewNode* node) override;
    void nodeRemoved(FieldOfViewNode* node) override;

    virtual void markerNodeAdded(ecs::core::Node* node);
    virtual void markerNodeRemoved(ecs::core::Node* node);
    // The only writers of a visibleEntities; both do nothing for an observer without a
    // FieldOfViewComponent, and nothing when there is nothing to change.
    virtual void gainedVisibility(Entity* observer, Entity* target, bool relayed);
    virtual void lostVisibility(Entity* observer, Entity* target);
    virtual FieldOfViewMarkerNode* findMarkerNode(Entity* entity);
    // The receiver gains (relayed) or loses everything the source sees.
    virtual void gainedFOVRelay(Entity* receiver, Entity* source);
    virtual void lostFOVRelay(Entity* receiver, Entity* source);

    // The planner's vocabulary.
    bool canSeeOtherHandler(const SightParams& p, Entity* entity, Entity* other);
    bool otherCanSeeHandler(const SightParams& p, Entity* entity, Entity* other);
    bool canSeeTargetHandler(const SightParams& p, Entity* entity);
    bool canNotSeeTargetHandler(const SightParams& p, Entity* entity);
    bool otherBecameVisibleHandler(const SightParams& p, Entity* entity, Entity* triggering, const Value& payload);
    std::optional<ai::StepResult> startReceivingFOV(const StartReceivingFOVStep& p, Entity* entity, Entity* extra);
    std::optional<ai::StepResult> stopReceivingFOV(const StopReceivingFOVStep& p, Entity* entity, Entity* extra);
    bool setRelayStateAINodeHandler(SetRelayStateAINode& node, ai::AIComponentNode& executor, double dt);

    ai::AISystem* aiSystem = nullptr;
    physics::PhysicsSystem* physicsSystem = nullptr;
    std::shared_ptr<ecs::core::NodeList> markerNodeList;

private:
    // The eye's world position and forward axis, read once per observer.
    struct Eye {
        geom::Vec2 position;
        geom::Vec2 forward;
    };
    bool inView(const FieldOfViewComponent& fov, const Eye& eye, const FieldOfViewMarkerNode& target);
    void raise(const char* name, Entity* receiver, Entity* triggering, Value payload = {});
    void raiseTargetEvent(const char* name, Entity* observer, Entity* seen);
    void loseAll(Entity* observer, FieldOfViewComponent& fov);
    Entity* presentEntity(int id) const;  // a relay receiver in the engine, or null

    ai::PlannerLink planner;
};

}  // namespace tarnwick::engine::game
