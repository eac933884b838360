// What an order is made of: the command system's view of a commandable character
// (`UserCommandNode`), one action a character could carry out (`PossibleAction`), the marker
// of a queued order (`ActionVisualization`) and the order itself in the AI plan
// (`UserCommandAINode`, written out as the step "userCommand").
//
// Lifetimes: an action holds its target entity; a snapping order follows it by reading the
// target's world position while the target is in an engine, and keeps the last position read
// once it has left. Nothing here points into a transform.
#pragma once

#include <string>

#include "ecs/core/Entity.h"
#include "ecs/core/Node.h"
#include "engine/ai/AINode.h"
#include "engine/ai/fwd.h"
#include "engine/control/fwd.h"
#include "engine/core/fwd.h"
#include "engine/physics/fwd.h"
#include "geom/Vec2.h"
#include "heist/components/fwd.h"
#include "runtime/Bind.h"

namespace vesker::control {

// A commandable character: every entity with these five components.
struct UserCommandNode : ecs::core::Node {
    tarnwick::engine::ai::AIComponent* ai = nullptr;
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    UserCommandComponent* userCommand = nullptr;
    tarnwick::engine::physics::ColliderComponent* collider = nullptr;
    tarnwick::engine::control::SelectableComponent* selectable = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

// One action a character could carry out: where (world coordinates), on what (the target, may
// be null) and which (an action record, ActionDefinition.h). By name: `position` ({x, y}),
// `target`, `definition`.
class PossibleAction : public runtime::Object {
    QUENDREL_CLASS(PossibleAction)
public:
    PossibleAction() = default;
    PossibleAction(const geom::Vec2& position, ecs::core::Entity* target, runtime::Value definition);

    // The action's position: the target's current world position while the action follows a
    // target that is in an engine, else the position kept.
    const geom::Vec2& currentPosition();
    // From now on the position is the target's (snapping orders).
    void followTarget();
    // A fixed position; the action stops following its target.
    void place(const geom::Vec2& p);
    bool followsTarget() const { return follows_; }
    std::string toString() const override;

    // What the frame reads of the definition, read once when it is set (the record's
    // "priority", a missing one -infinity, and its flags of ActionDefinition.h).
    void setDefinition(runtime::Value d);
    double priority() const { return priority_; }
    bool has(unsigned flag) const { return (flags_ & flag) != 0; }
    // The target's world position, or nullopt without a target transform.
    std::optional<geom::Vec2> targetPosition() const;

    runtime::Ref<ecs::core::Entity> target;
    runtime::Value definition;  // written through setDefinition

private:
    geom::Vec2 position_;
    bool follows_ = false;
    double priority_ = 0;
    unsigned flags_ = 0;
    runtime::Ref<tarnwick::engine::core::TransformComponent> targetTransform_;
};

// The params of the step "userCommand": the order's action (a PossibleAction, or a record with
// `definition` and optionally `target` and `position`), its equipment and behaviour texts.
struct UserCommandStep {
    static constexpr const char* stepName = "userCommand";
    runtime::Value action;
    runtime::Value equip;
    runtime::Value behave;
    QUENDREL_PARAMS(action, equip, behave)
};

// One queued order in a character's "userCommands" plan; expanded into the action's steps by
// the command system's node handler when the AI reaches it. Its position is the action's.
class UserCommandAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(UserCommandAINode)
public:
    UserCommandAINode(ecs::core::Entity* entity, runtime::Ref<PossibleAction> action,
                      tarnwick::engine::ai::AINode* closestWaypoint, std::string equip = {}, std::string behave = {});
    std::optional<geom::Vec2> getPosition() override;
    std::string toString() const override;  // "UC: " and the action's name
    runtime::Value toStep() override;       // "userCommand" {action, equip, behave}

    runtime::Ref<PossibleAction> action;
    std::string equip;   // carried for toStep; empty reads null
    std::string behave;  // carried for toStep; empty reads null
    runtime::Ref<tarnwick::engine::ai::AINode> closestWaypoint;  // where the action is worked from, or null
};

// The marker of one queued order, chained per character in queue order from
// `UserCommandComponent.nextActionVisualization`. By name: `next`, `aiNode`, `position` (the
// order's, following a snapping target), `indicator`.
class ActionVisualization : public runtime::Object {
    QUENDREL_CLASS(ActionVisualization)
public:
    ActionVisualization() = default;
    ActionVisualization(runtime::Ref<tarnwick::engine::ai::AINode> order, runtime::Ref<PossibleAction> action,
                        runtime::Ref<ecs::core::Entity> indicator);
    geom::Vec2 position();

    runtime::Value next;  // the following ActionVisualization, or null
    runtime::Ref<tarnwick::engine::ai::AINode> aiNode;
    runtime::Ref<PossibleAction> action;
    runtime::Ref<ecs::core::Entity> indicator;
};

}  // namespace vesker::control
